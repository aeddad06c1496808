// The download cache through the hub's loads against the content server: per kind and mode the files and
// the index "caches_info.xml" after each step; only content that loads is stored, a cached file that no
// longer loads is dropped, each cached picture has its own texture, extensions cannot leave the folder, an
// unreadable index is moved aside and replaced, and only http(s) addresses are downloaded.
#include <filesystem>
#include <fstream>
#include <tuple>

#include "WorldFixture.h"
#include "foundation/GlobalStatic.h"
#include "platform/io/Files.h"
#include "platform/io/XmlDocument.h"
#include "platform/io/bundle/ContentBundle.h"

namespace worldtest {
namespace {

namespace fs = std::filesystem;
using Bundle = std::shared_ptr<platform::io::ContentBundle>;
using Texture = std::shared_ptr<platform::render::Texture2D>;
using Kind = ResourceLoader::CacheSaveType;

// One index entry: name, timestamp, size, width, height.
using Item = std::tuple<std::string, std::string, std::string, std::string, std::string>;
struct Index {
  std::string total;
  std::vector<Item> items;
  bool operator==(const Index&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Index& index) {
  os << "total " << index.total << ":";
  for (const auto& [n, t, s, w, h] : index.items)
    os << " (" << n << " " << t << " " << s << " " << w << " " << h << ")";
  return os;
}

class CacheTest : public WorldTest {
 protected:
  std::string Root() const { return GlobalStatic::AssetCachesDir(); }
  // The index file as saved (the loader saves it at the end of the frame of a change).
  Index SavedIndex() {
    Frames(1);
    Index index;
    auto text = platform::io::Files::ReadText(Root() + "/caches_info.xml");
    if (!text) return index;
    auto doc = platform::io::XmlDocument::Parse(*text);
    index.total = doc.root().attribute("size").value();
    for (auto item = doc.root().first_child(); item; item = item.next_sibling())
      index.items.emplace_back(item.attribute("name").value(), item.attribute("timestamp").value(),
                               item.attribute("size").value(), item.attribute("width").value(),
                               item.attribute("height").value());
    return index;
  }
  static std::string Key(const std::string& url) { return GlobalStatic::StrToMD5(url); }

  // Loads a bundle and waits for its callback; answers (calls, bundle).
  std::pair<int, Bundle> LoadBundle(const std::string& url, const std::string& uploadTime) {
    auto calls = std::make_shared<int>(0);
    auto got = std::make_shared<Bundle>();
    Hub().LoadSrcFromAB(url, uploadTime, [calls, got](Bundle b) {
      ++*calls;
      *got = b;
    });
    RunUntil([&] { return *calls > 0; }, 2000);
    return {*calls, *got};
  }
  Texture LoadPicture(const std::string& url) {
    auto got = std::make_shared<Texture>();
    Hub().LoadPicture(url, [got](Texture t) { *got = t; });
    RunUntil([&] { return *got != nullptr || !Loader().IsloadingResource(); }, 2000);
    Frames(2);
    return *got;
  }
  std::string LoadAudio(const std::string& url) {
    auto got = std::make_shared<std::string>();
    Hub().LoadAudio(url, [got](const std::string& p) { *got = p; });
    RunUntil([&] { return !got->empty() || !Loader().IsloadingResource(); }, 2000);
    return *got;
  }
};

TEST_F(CacheTest, CacheKeyAndFileNames) {
  EXPECT_EQ(GlobalStatic::StrToMD5("abc"), "3cd24fb0d6963f7d");
  EXPECT_EQ(ResourceLoader::CacheFileName(Kind::Bundle, "abc"), "3cd24fb0d6963f7d");
  const std::pair<const char*, const char*> extensions[] = {{"http://h/a.mp3", "mp3"},
                                                            {"http://h/v.MP4", "MP4"},
                                                            {"http://h/noext", ""},
                                                            {"http://h/a./../../escape", ""},
                                                            {"http://h/a.mp3?x=1", ""},
                                                            {"http://h/a.toolong12", ""},
                                                            {"http://h/a.", ""},
                                                            {"http://h/a.m-3", ""},
                                                            {"abc", ""},
                                                            {"http://h/a.12345678", "12345678"}};
  for (const auto& [url, ext] : extensions)
    EXPECT_EQ(ResourceLoader::GetUrlType(url), ext) << "only 1 to 8 letters or digits are kept: " << url;
  EXPECT_EQ(ResourceLoader::CacheFileName(Kind::Audio, "http://h/a.mp3"), Key("http://h/a.mp3") + ".mp3");
  EXPECT_EQ(ResourceLoader::CacheFileName(Kind::Audio, "http://h/x./../../../evil"),
            Key("http://h/x./../../../evil"));
  Hub();
  EXPECT_FALSE(Loader().CheckCache(static_cast<Kind>(7), "http://h/a", "1000")) << "a kind without a folder";
  EXPECT_EQ(Loader().GetSaveCachePath(static_cast<Kind>(7)), "");
  EXPECT_FALSE(fs::exists(Root() + "/caches_info.xml")) << "nothing is touched";
}

TEST_F(CacheTest, BundleInCloudModeFreshForItsUploadTimeOnly) {
  const std::string bytes = BundleBytes("one");
  server_.Put("b/one.bundle", bytes);
  const std::string url = server_.Url("b/one.bundle");
  const std::string size = std::to_string(bytes.size());

  auto [calls, bundle] = LoadBundle(url, "T1");
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->name(), "one");
  EXPECT_TRUE(fs::exists(Root() + "AssetBundle/" + Key(url)));
  EXPECT_EQ(SavedIndex(), (Index{size, {{Key(url), "T1", size, "0", "0"}}}));

  // Fresh: answered before the call returns, no request, no queue entry.
  int before = server_.RequestCount("b/one.bundle");
  Bundle cached;
  Hub().LoadSrcFromAB(url, "T1", [&](Bundle b) { cached = b; });
  EXPECT_TRUE(cached) << "a cached bundle is handed over before LoadSrcFromAB returns";
  EXPECT_EQ(Loader().src_all_count, 0);
  EXPECT_FLOAT_EQ(ResourceManager::m_ResLoadingAniTimer, 0.5f);
  EXPECT_EQ(server_.RequestCount("b/one.bundle"), before);

  // Another upload time: stale, deleted, downloaded again; the entry is updated in place.
  const std::string bytes2 = BundleBytes("one", "a longer payload for the second version");
  server_.Put("b/one.bundle", bytes2);
  auto [calls2, bundle2] = LoadBundle(url, "T2");
  ASSERT_TRUE(bundle2);
  EXPECT_TRUE(Logged("the cache is out of date,delete it: " + url));
  EXPECT_EQ(server_.RequestCount("b/one.bundle"), before + 1);
  const std::string size2 = std::to_string(bytes2.size());
  EXPECT_EQ(SavedIndex(), (Index{size2, {{Key(url), "T2", size2, "0", "0"}}}))
      << "the total changes by the difference of the sizes";
}

TEST_F(CacheTest, BundleInLocalModeUsesTheManifestTimestamp) {
  LocalMode();
  ResourceManager::abTimeStampDic = {{"b/two.bundle", "m1"}};
  const std::string bytes = BundleBytes("two");
  server_.Put("b/two.bundle", bytes);
  const std::string size = std::to_string(bytes.size());
  auto [calls, bundle] = LoadBundle("b/two.bundle", "ignored");
  ASSERT_TRUE(bundle) << "the full URL is RESOURCES_URL + the path";
  EXPECT_EQ(SavedIndex(), (Index{size, {{Key("b/two.bundle"), "m1", size, "0", "0"}}}));
  Bundle cached;
  Hub().LoadSrcFromAB("b/two.bundle", "whatever", [&](Bundle b) { cached = b; });
  EXPECT_TRUE(cached) << "fresh against the manifest whatever the caller passes";
  ResourceManager::abTimeStampDic = {{"b/two.bundle", "m2"}};
  auto [calls2, again] = LoadBundle("b/two.bundle", "ignored");
  EXPECT_TRUE(again);
  EXPECT_EQ(server_.RequestCount("b/two.bundle"), 2u) << "a new manifest version downloads again";
  EXPECT_EQ(SavedIndex(), (Index{size, {{Key("b/two.bundle"), "m2", size, "0", "0"}}}));
}

TEST_F(CacheTest, OnlyBundlesThatLoadAreStoredAndBrokenOnesAreDropped) {
  server_.Put("b/bad.bundle", "<html>proxy error page</html>");
  const std::string url = server_.Url("b/bad.bundle");
  auto [calls, bundle] = LoadBundle(url, "T");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(bundle) << "bytes that are no bundle give none";
  EXPECT_FALSE(fs::exists(Root() + "AssetBundle/" + Key(url))) << "and are not stored";
  EXPECT_EQ(SavedIndex().items.size(), 0u);

  const std::string good = BundleBytes("fixed");
  server_.Put("b/bad.bundle", good);
  auto [calls2, fixed] = LoadBundle(url, "T");
  ASSERT_TRUE(fixed) << "the next request downloads again";
  EXPECT_EQ(server_.RequestCount("b/bad.bundle"), 2u);

  // The cached file is damaged on disk: it is deleted with its entry, and the next request downloads.
  std::ofstream(Root() + "AssetBundle/" + Key(url), std::ios::binary | std::ios::trunc) << "garbage";
  Bundle none;
  int brokenCalls = 0;
  Hub().LoadSrcFromAB(url, "T", [&](Bundle b) {
    ++brokenCalls;
    none = b;
  });
  EXPECT_EQ(brokenCalls, 1);
  EXPECT_FALSE(none);
  EXPECT_FALSE(fs::exists(Root() + "AssetBundle/" + Key(url)))
      << "a cached file that does not load is deleted";
  EXPECT_EQ(SavedIndex().items.size(), 0u) << "with its index entry";
  auto [calls3, reloaded] = LoadBundle(url, "T");
  EXPECT_TRUE(reloaded);
  EXPECT_EQ(server_.RequestCount("b/bad.bundle"), 3u);
}

TEST_F(CacheTest, EachCachedPictureHasItsOwnTexture) {
  server_.Put("p/red.png", PngBytes(4, 2, {1, 0, 0, 1}));
  server_.Put("p/blue.png", PngBytes(3, 3, {0, 0, 1, 1}));
  server_.Put("p/bad.png", "not a picture");
  const std::string red = server_.Url("p/red.png");
  const std::string blue = server_.Url("p/blue.png");

  Texture downloaded = LoadPicture(red);
  ASSERT_TRUE(downloaded);
  EXPECT_EQ(downloaded->width(), 4);
  const std::string redSize = std::to_string(PngBytes(4, 2, {1, 0, 0, 1}).size());
  EXPECT_EQ(SavedIndex(), (Index{redSize, {{Key(red), "1000", redSize, "4", "2"}}}));
  ASSERT_TRUE(LoadPicture(blue));

  Texture r;
  Texture b;
  Hub().LoadPicture(red, [&](Texture t) { r = t; });
  Hub().LoadPicture(blue, [&](Texture t) { b = t; });
  ASSERT_TRUE(r && b) << "cached pictures are handed over at once";
  EXPECT_NE(r.get(), b.get()) << "each cached picture gets a texture of its own";
  EXPECT_EQ(r->width(), 4);
  EXPECT_EQ(b->width(), 3);
  EXPECT_GT(r->GetPixel(0, 0).r, 0.9f) << "the first picture keeps its pixels";
  EXPECT_GT(b->GetPixel(0, 0).b, 0.9f);

  // A picture whose content changes under the same URL stays cached.
  server_.Put("p/red.png", PngBytes(8, 8, {0, 1, 0, 1}));
  Texture still;
  Hub().LoadPicture(red, [&](Texture t) { still = t; });
  ASSERT_TRUE(still);
  EXPECT_EQ(still->width(), 4);

  EXPECT_FALSE(LoadPicture(server_.Url("p/bad.png"))) << "an answer that is no picture calls nobody";
  EXPECT_EQ(SavedIndex().items.size(), 2u) << "and is not stored";

  Hub().ClearCaches();
  EXPECT_FALSE(fs::exists(Root())) << "the cache root goes";
  Texture fresh = LoadPicture(red);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->width(), 8) << "after clearing, the picture loads again";
}

TEST_F(CacheTest, AudioPerModeAndExtensionsStayInTheFolder) {
  server_.Put("a/song.mp3", "ID3-audio-bytes");
  const std::string url = server_.Url("a/song.mp3");
  const std::string path = LoadAudio(url);
  EXPECT_EQ(path, Root() + "Audio/" + Key(url) + ".mp3");
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(SavedIndex(), (Index{"15", {{Key(url) + ".mp3", "1000", "15", "0", "0"}}}));
  EXPECT_EQ(LoadAudio(url), path);
  EXPECT_EQ(server_.RequestCount("a/song.mp3"), 1u) << "cloud mode: fresh with 1000";

  server_.Put("a/x.mp3", "bytes");
  const std::string evil = server_.Url("a/x.mp3?../../../evil");
  const std::string evilPath = LoadAudio(evil);
  EXPECT_EQ(evilPath, Root() + "Audio/" + Key(evil)) << "an extension with / or .. is dropped";

  LocalMode();
  server_.Put("a/local.mp3", "ID3-local");
  const std::string local = server_.Url("a/local.mp3");
  EXPECT_FALSE(LoadAudio(local).empty());
  Frames(2);
  EXPECT_FALSE(LoadAudio(local).empty());
  EXPECT_EQ(server_.RequestCount("a/local.mp3"), 2u)
      << "local mode: no manifest timestamp for the audio URL, downloaded each time";
}

TEST_F(CacheTest, UnreadableIndexIsMovedAsideAndReplaced) {
  fs::create_directories(Root());
  const std::string broken = R"(<?xml version="1.0"?><data size="10"><item name="abc" timesta)";
  std::ofstream(Root() + "/caches_info.xml") << broken;
  server_.Put("b/one.bundle", BundleBytes("one"));
  const std::string url = server_.Url("b/one.bundle");
  auto [calls, bundle] = LoadBundle(url, "T");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(platform::io::Files::ReadText(Root() + "caches_info.xml.broken"), broken)
      << "the unreadable index is kept aside";
  EXPECT_TRUE(std::any_of(debug_.begin(), debug_.end(), [](const std::string& m) {
    return m.rfind("ReadXML error:", 0) == 0;
  })) << "and logged";
  const Index index = SavedIndex();
  ASSERT_EQ(index.items.size(), 1u) << "a new index records what is stored from now on";
  Bundle cached;
  Hub().LoadSrcFromAB(url, "T", [&](Bundle b) { cached = b; });
  EXPECT_TRUE(cached) << "the cache works again in the same run";
}

TEST_F(CacheTest, StoringAgainUpdatesTheEntryInPlace) {
  Hub();
  const std::string folder = Loader().GetSaveCachePath(Kind::Bundle);
  const std::vector<std::uint8_t> ten(10, 1), four(4, 2), seven(7, 3);
  Loader().AddToCache(ten, "first", folder, "a", "u1", "0", "0");
  Loader().AddToCache(four, "second", folder, "b", "u2", "0", "0");
  EXPECT_EQ(SavedIndex(), (Index{"14", {{"first", "a", "10", "0", "0"}, {"second", "b", "4", "0", "0"}}}));
  Loader().AddToCache(seven, "first", folder, "c", "u1", "5", "6");
  EXPECT_EQ(SavedIndex(), (Index{"11", {{"first", "c", "7", "5", "6"}, {"second", "b", "4", "0", "0"}}}));
  EXPECT_EQ(Loader().ReadXML("second", "nothing"), "");
  EXPECT_EQ(Loader().ReadXML("third", "timestamp"), std::nullopt);
}

TEST_F(CacheTest, IndexIsSavedOncePerFrameAndWhenTheLoaderEnds) {
  Hub();
  const std::string folder = Loader().GetSaveCachePath(Kind::Bundle);
  const std::vector<std::uint8_t> bytes(3, 1);
  Loader().AddToCache(bytes, "one", folder, "a", "u1", "0", "0");
  Loader().AddToCache(bytes, "two", folder, "a", "u2", "0", "0");
  EXPECT_FALSE(fs::exists(Root() + "/caches_info.xml")) << "stores of one frame are saved together";
  EXPECT_EQ(SavedIndex().items.size(), 2u) << "at the end of the frame";
  Loader().AddToCache(bytes, "three", folder, "a", "u3", "0", "0");
  platform::engine::EngineObject::DestroyImmediate(&Hub().gameObject());
  auto text = platform::io::Files::ReadText(Root() + "/caches_info.xml");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("three"), std::string::npos) << "a store not yet saved is saved when the loader ends";
  for (const auto& entry : fs::directory_iterator(Root()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
        << "no temporary file is left behind: " << entry.path();
}

TEST_F(CacheTest, OnlyHttpAddressesAreDownloaded) {
  const auto secret = engine_.resources().persistentDataPath() / "secret.bundle";
  { std::ofstream(secret, std::ios::binary) << BundleBytes("secret"); }
  auto [calls, bundle] = LoadBundle("file://" + secret.string(), "T");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(bundle) << "a file:// address from a resource list is not fetched";
  EXPECT_EQ(boxes_.size(), 1u) << "the failed bundle asks for the message box";
  EXPECT_FALSE(LoadPicture("ftp://127.0.0.1/p.png"));
  EXPECT_EQ(SavedIndex().items.size(), 0u);

  // The local test folder of RESOURCES_URL is the one exception.
  LocalMode();
  ResourceManager::m_TestResourcesDownload = true;
  fs::create_directories(engine_.resources().persistentDataPath() / "vobj");
  {
    std::ofstream(engine_.resources().persistentDataPath() / "vobj" / "t.bundle", std::ios::binary)
        << BundleBytes("t");
  }
  auto [calls2, local] = LoadBundle("t.bundle", "T");
  EXPECT_TRUE(local) << "the local test folder is read";
}

}  // namespace
}  // namespace worldtest
