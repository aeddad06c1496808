// Resources: lookup by path without extension, kinds and extension order, load-all, JSON, templates,
// streaming assets URLs and the persistent data folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Resources.h"

using namespace platform::engine;
namespace fs = std::filesystem;

namespace {

// Gives each test a new temporary folder as resource root, filled with a known tree, and a
// Resources that reports to a log the test can subscribe to. log is declared before res because
// res is built with its address and must be destroyed first.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in the buffer it is given, so the pattern is a writable string,
    // and it becomes root only once the folder exists.
    std::string pattern = (fs::temp_directory_path() / "vessa-res-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    // Each file's text names its own path, so a load test can tell which of several candidates was
    // read.
    for (const char* f :
         {"Config/config.json", "Config/config.txt", "Config/Sub/deep.json", "Config/only.xml", "Data/raw",
          "Data/raw.txt", "Images/logo.png", "Images/logo.txt", "Images/photo.JPG", "Misc/a.b.json",
          "Misc/blob.bin", "Misc/.hidden", "Misc/icon.png.meta", "top.json"})
      Write(f, std::string("content of ") + f);
    // Replaces the text from the loop. zeta comes before alpha and b before a, so a parser that
    // sorts keys would be noticed.
    Write("Config/config.json", R"({"zeta": 1, "alpha": {"b": 2, "a": 3}})");
    Write("Broken/bad.json", "{ nope");
    res.SetRoot(root);
  }
  void TearDown() override { fs::remove_all(root); }
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary) << text;
  }
  std::string Found(std::string_view path, ResourceKind kind) {
    auto f = res.Find(path, kind);
    return f ? f->lexically_relative(root).generic_string() : "<none>";
  }

  fs::path root;
  EngineLog log;
  Resources res{&log};
};

}  // namespace

TEST_F(ResourcesTest, PathWithoutExtensionFindsTheKindsPreferredFile) {
  struct Case {
    const char* path;
    ResourceKind kind;
    const char* expected;
  };
  // The same path under several kinds shows that the kind picks the file: Images/logo exists as
  // .png and .txt, and Image takes the first, Bytes the second. Misc/blob.bin is found as Bytes
  // but not as Text.
  const Case cases[] = {
      {"Config/config", ResourceKind::Json, "Config/config.json"},
      {"Config/config", ResourceKind::Text, "Config/config.txt"},  // .txt before .json for text
      {"Config/config", ResourceKind::Any, "Config/config.txt"},
      {"Config/only", ResourceKind::Text, "Config/only.xml"},
      {"Config/only", ResourceKind::Json, "<none>"},
      {"Config/Sub/deep", ResourceKind::Json, "Config/Sub/deep.json"},
      {"Data/raw", ResourceKind::Text, "Data/raw"},  // a file named exactly the path wins
      {"Images/logo", ResourceKind::Image, "Images/logo.png"},
      {"Images/logo", ResourceKind::Bytes, "Images/logo.txt"},    // text extensions before pictures
      {"Images/photo", ResourceKind::Image, "Images/photo.JPG"},  // extensions compare case-insensitively
      {"Misc/a.b", ResourceKind::Json, "Misc/a.b.json"},
      {"Misc/a", ResourceKind::Any, "<none>"},              // "a.b.json" is resource "a.b"
      {"Misc/blob", ResourceKind::Bytes, "Misc/blob.bin"},  // any extension for bytes
      {"Misc/blob", ResourceKind::Text, "<none>"},
      {"Misc/icon.png", ResourceKind::Any, "<none>"},  // side files are not resources
      {"top", ResourceKind::Json, "top.json"},
      {"Config/missing", ResourceKind::Any, "<none>"},
      {"Nowhere/x", ResourceKind::Any, "<none>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Found(c.path, c.kind), c.expected)
        << "lookup of \"" << c.path << "\" as kind " << static_cast<int>(c.kind);
}

TEST_F(ResourcesTest, PathsThatCouldLeaveTheRootFindNothing) {
  // This file really exists one level above root, so a miss shows that the path was refused and
  // not merely that nothing was there.
  Write("../outside.json", "{}");
  // Several of these, such as Config/./config, would lead to an existing file if the system
  // resolved them, so the form of the path alone must rule them out.
  for (const char* bad :
       {"../outside", "/etc/passwd", "Config//config", "Config/./config", "", "Config/", "Config\\config"})
    EXPECT_FALSE(res.Find(bad).has_value()) << "\"" << bad << "\" must not resolve";
  // The file lies outside root, so TearDown would leave it behind.
  fs::remove(root.parent_path() / "outside.json");
}

TEST_F(ResourcesTest, LoadsTextBytesAndOrderedJson) {
  EXPECT_EQ(res.LoadText("Data/raw").value_or(""), "content of Data/raw");
  auto bytes = res.LoadBytes("Misc/blob");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "content of Misc/blob.bin");
  EXPECT_TRUE(res.LoadImageBytes("Images/logo").has_value());

  auto json = res.LoadJson("Config/config");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->dump(), R"({"zeta":1,"alpha":{"b":2,"a":3}})") << "JSON keeps the file's key order";

  std::vector<std::string> errors;
  // Subscribed after the good loads, so the counts below start from zero and cover just the two
  // broken files.
  log.Subscribe([&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Error) errors.push_back(m);
  });
  EXPECT_FALSE(res.LoadJson("Broken/bad").has_value()) << "unparsable JSON gives no value";
  ASSERT_EQ(errors.size(), 1u) << "unparsable JSON is logged as an error";
  EXPECT_NE(errors[0].find("Broken/bad"), std::string::npos) << "the error names the resource";
  // The brackets balance, so the text is well-formed JSON and depth alone can refuse it: 20,000
  // levels against a limit of 256.
  Write("Broken/deep.json", std::string(20'000, '[') + std::string(20'000, ']'));
  EXPECT_FALSE(res.LoadJson("Broken/deep").has_value()) << "JSON nested past the depth limit gives no value";
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("nested deeper than 256 levels"), std::string::npos) << errors[1];
  EXPECT_FALSE(res.LoadText("Config/missing").has_value());
}

TEST_F(ResourcesTest, LoadAllListsAFolderRecursivelyOnePerResource) {
  auto paths = [](const std::vector<Resources::Item>& items) {
    std::vector<std::string> out;
    for (const auto& i : items)
      out.push_back(i.path + "=" + i.file.filename().string());
    return out;
  };
  // Config holds four files but three resources, as config.json and config.txt share a path. Sub
  // sorts before config because upper-case letters compare lower than lower-case ones.
  EXPECT_EQ(paths(res.LoadAll("Config")),
            (std::vector<std::string>{"Config/Sub/deep=deep.json", "Config/config=config.txt",
                                      "Config/only=only.xml"}))
      << "load-all: recursive, sorted by path, one file per resource chosen like Find";
  // A trailing slash is accepted here, although Find refuses it. Asking for Json switches config
  // to its .json file and drops only.xml.
  EXPECT_EQ(paths(res.LoadAll("Config/", ResourceKind::Json)),
            (std::vector<std::string>{"Config/Sub/deep=deep.json", "Config/config=config.json"}))
      << "load-all filters by kind";
  EXPECT_EQ(paths(res.LoadAll("Misc")), (std::vector<std::string>{"Misc/a.b=a.b.json", "Misc/blob=blob.bin"}))
      << "hidden and side files are skipped";
  // Five files in the tree end in .json, so seven means that Json also takes two resources that
  // have no .json file.
  EXPECT_EQ(res.LoadAll("", ResourceKind::Json).size(), 7u) << "an empty folder means the whole root";
  EXPECT_TRUE(res.LoadAll("Nowhere").empty());
  EXPECT_TRUE(res.LoadAll("../").empty());
}

TEST_F(ResourcesTest, TemplatesComeFromTheRegisteredLookup) {
  EXPECT_EQ(res.LoadTemplate("Prefabs/UI/UILobby"), nullptr) << "no lookup: no template";
  auto* fakeRoot = reinterpret_cast<SceneObject*>(&res);  // stands for a registry-owned object; never used
  std::vector<std::string> asked;
  res.SetTemplateLookup([&](std::string_view path) -> SceneObject* {
    asked.emplace_back(path);
    return path == "Prefabs/UI/UILobby" ? fakeRoot : nullptr;
  });
  EXPECT_EQ(res.LoadTemplate("Prefabs/UI/UILobby"), fakeRoot);
  EXPECT_EQ(res.LoadTemplate("Model/LuckDraw"), nullptr);
  // Two entries for two calls: the lookup gets the path unchanged, once for each load, and the
  // call made before it was registered left no trace.
  EXPECT_EQ(asked, (std::vector<std::string>{"Prefabs/UI/UILobby", "Model/LuckDraw"}));
}

TEST(ResourcesFolders, StreamingAssetsUrlsAndPersistentData) {
  Resources res;
  EXPECT_EQ(res.root(), fs::path(VESSA_SOURCE_DIR) / "assets" / "Resources");
  EXPECT_EQ(
      res.streamingAssetsUrl(),
      "file://" +
          (fs::path(VESSA_SOURCE_DIR) / "assets" / "StreamingAssets").lexically_normal().generic_string());
  res.SetStreamingAssetsPath("/opt/my assets/Stream");
  EXPECT_EQ(res.streamingAssetsUrl(), "file:///opt/my%20assets/Stream") << "URLs are percent-encoded";
  EXPECT_EQ(res.StreamingAssetUrl("video/intro 1.mp4"), "file:///opt/my%20assets/Stream/video/intro%201.mp4");

  fs::path temp;
  {
    // The inner scope destroys other before the check that its folder is gone, while temp outlives
    // it to name that folder.
    Resources other;
    temp = other.persistentDataPath();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(fs::is_directory(temp)) << "an unset data folder is a fresh temporary folder";
    EXPECT_EQ(other.persistentDataPath(), temp) << "the data folder stays the same";
    EXPECT_NE(res.persistentDataPath(), temp) << "each Resources has its own temporary data folder";
  }
  EXPECT_FALSE(fs::exists(temp)) << "the temporary data folder goes with its owner";
  // res has already handed out a temporary folder above, and a path set later still takes over.
  res.SetPersistentDataPath("/some/data");
  EXPECT_EQ(res.persistentDataPath(), fs::path("/some/data"));
}

// The data folder, as the phone's engine gives it, is absolute: a relative one (a user's --data) is taken
// from the folder the app started in, so that paths and file:// addresses built from it by joining name
// that folder wherever they are read ("file://" + "rel/data" would name a host "rel").
TEST(ResourcesFolders, ARelativeDataFolderIsKeptAsTheAbsoluteFolderItNames) {
  // Expected paths are built from the current folder, so the test does not depend on where it is
  // started.
  const fs::path here = fs::current_path();
  const struct {
    const char* given;
    fs::path kept;
  } cases[] = {
      {"rel/data", here / "rel" / "data"},
      {"./rel/../data/", here / "data"},
      {"data", here / "data"},
      {"/some/where/../data/", "/some/data"},
  };
  for (const auto& c : cases) {
    Resources res;
    res.SetPersistentDataPath(c.given);
    const fs::path kept = res.persistentDataPath();
    EXPECT_TRUE(kept.is_absolute()) << c.given << ": the data folder is absolute, got " << kept;
    // Path equality compares element by element, and a trailing slash counts as an extra empty
    // element, so "/some/where/../data/" must be kept as "/some/data", with the dots folded and
    // the slash dropped.
    EXPECT_EQ(kept, c.kept) << c.given << ": the data folder is the one named from the start folder";
    EXPECT_EQ(kept.string().back() == '/', false) << c.given << ": joined as folder + \"/name\"";
  }
}

TEST(ResourcesFolders, TheEnginesResourcesReportToTheEngineLog) {
  // No log is passed by hand here: the Engine must have connected its own Resources to its own
  // log.
  Engine engine;
  std::vector<std::string> errors;
  engine.log().Subscribe([&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Error) errors.push_back(m);
  });
  std::string pattern = (fs::temp_directory_path() / "vessa-res-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  std::ofstream(root / "bad.json") << "{ nope";
  engine.resources().SetRoot(root);
  EXPECT_FALSE(engine.resources().LoadJson("bad"));
  // Removed before the ASSERT, which would leave the test early and the folder behind.
  fs::remove_all(root);
  ASSERT_EQ(errors.size(), 1u) << "a resource problem reaches the engine's log, where the app listens";
  EXPECT_NE(errors[0].find("bad"), std::string::npos);
}
