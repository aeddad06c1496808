// The vessa-bundle tool as its users run it: build a bundle from a description and files, list it, and
// fail with a reason (and a non-zero status) on a broken description.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "platform/io/Files.h"
#include "platform/io/PngCodec.h"
#include "platform/io/bundle/ContentBundle.h"

namespace platform::io {
namespace {

#ifdef VESSA_BUNDLE_TOOL

// Runs the real command-line tool in a child process and judges it by its exit status, its
// captured output and the files it leaves. Each test gets a fresh temporary folder that holds the
// inputs, the bundles and the two capture files. `Run` overwrites the captures every time, so
// `Output` has to be read before the next run. The tests are compiled only when VESSA_BUNDLE_TOOL
// supplies the tool's path.
class BundleTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    // Ids are reused, so a folder left by an earlier run is removed first.
    folder = std::filesystem::temp_directory_path() / ("vessa-bundle-tool-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Runs the tool with `arguments`, its standard output and error going to files; answers its exit status.
  int Run(const std::string& arguments) {
    // Single quotes keep paths with spaces in one piece for the shell. `arguments` is inserted
    // unquoted, so callers quote their own paths.
    const std::string command = std::string("'") + VESSA_BUNDLE_TOOL + "' " + arguments + " >'" +
                                (folder / "out.txt").string() + "' 2>'" + (folder / "err.txt").string() + "'";
    int status = std::system(command.c_str());
    // `std::system` returns a wait status, not the exit code: an exit with 1 usually arrives as
    // 256 and is unpacked here. A child ended by a signal gives -1, which matches no expected
    // status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A file that cannot be read gives an empty string, so a comparison fails instead of the test
  // crashing.
  std::string Output(const char* name) { return Files::ReadText(folder / name).value_or(""); }

  std::filesystem::path folder;
};

TEST_F(BundleTool, BuildsAndListsABundle) {
  // 4 x 2 pixels with 3 channels need 24 bytes.
  ImageBuffer image{4, 2, 3, std::vector<std::uint8_t>(24, 90)};
  ASSERT_TRUE(Files::WriteAtomically(folder / "sign.png", *PngCodec::Encode(image)));
  ASSERT_TRUE(Files::WriteAtomically(
      folder / "tree.json", std::string_view(R"({"name": "Sign", "children": [{"name": "Post"}]})")));
  // The files are named relative to the description, and the child process is not moved into the
  // folder. The material also refers to SignTex before that texture is listed, so the order of
  // entries must not matter for references.
  ASSERT_TRUE(Files::WriteAtomically(folder / "site.json", std::string_view(R"({
    "bundle": "site_a",
    "assets": [
      {"type": "object", "file": "tree.json"},
      {"type": "mesh", "name": "Tri", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "submeshes": [[0,1,2]]},
      {"type": "material", "name": "Paint", "shader": "Standard", "properties": {"_MainTex": {"texture": "SignTex"}}},
      {"type": "texture", "name": "SignTex", "file": "sign.png"},
      {"type": "bytes", "name": "readme", "text": "hello"}
    ]})")));
  ASSERT_EQ(
      Run("build '" + (folder / "site.json").string() + "' '" + (folder / "site.bundle").string() + "'"), 0)
      << Output("err.txt");
  auto bundle = ContentBundle::LoadFromFile(folder / "site.bundle");
  ASSERT_TRUE(bundle) << "the tool writes a bundle the reader takes";
  EXPECT_EQ(bundle->name(), "site_a");
  ASSERT_TRUE(bundle->LoadAsset<BundleObjectNode>("Sign"));
  EXPECT_EQ(bundle->LoadAsset<BundleObjectNode>("Sign")->children.at(0).name, "Post");
  EXPECT_EQ(bundle->LoadAsset<BundleTexture>("SignTex")->height, 2);

  ASSERT_EQ(Run("list '" + (folder / "site.bundle").string() + "'"), 0) << Output("err.txt");
  // The listing follows the order of the description. The object entry has no name of its own, so
  // "Sign" comes from the root of tree.json.
  EXPECT_EQ(Output("out.txt"),
            "bundle site_a\nobject Sign\nmesh Tri\nmaterial Paint\ntexture SignTex\nbytes readme\n");
}

TEST_F(BundleTool, FailuresSayWhyAndExitNonZero) {
  ASSERT_TRUE(Files::WriteAtomically(
      folder / "bad.json",
      std::string_view(R"({"assets": [{"type": "texture", "name": "t", "file": "missing.png"}]})")));
  // Status 1 marks input the tool could not process, and 2, checked below, marks a command it does
  // not know.
  EXPECT_EQ(Run("build '" + (folder / "bad.json").string() + "' '" + (folder / "x.bundle").string() + "'"),
            1);
  EXPECT_NE(Output("err.txt").find("missing.png"), std::string::npos) << Output("err.txt");
  EXPECT_FALSE(std::filesystem::exists(folder / "x.bundle")) << "a failed build writes no bundle";
  EXPECT_EQ(Run("list '" + (folder / "bad.json").string() + "'"), 1) << "a description is no bundle";
  EXPECT_EQ(Run("frobnicate"), 2) << "wrong usage";
}

#endif

}  // namespace
}  // namespace platform::io
