// The download cache through the hub's loads against the content server: per kind and mode the files and
// the index "caches_info.xml" after each step; only content that loads is stored (bundles that open,
// pictures that decode, audio the media layer recognises), a cached file that no longer loads or disagrees
// with its entry is dropped and downloaded again, each cached picture has its own texture, file names are
// cache keys and extensions cannot leave the folder, an index that cannot be trusted is moved aside and
// replaced, temporary files of killed writes are swept, and only http(s) addresses and files inside the
// local test folder are downloaded.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include "WorldFixture.h"
#include "foundation/GlobalStatic.h"
#include "platform/io/Files.h"
#include "platform/io/XmlDocument.h"
#include "platform/io/bundle/ContentBundle.h"
#include "tests/platform/io/ClaimedPictureSize.h"
#include "tests/platform/io/PngOfOneColour.h"

namespace worldtest {
namespace {

namespace fs = std::filesystem;
using Bundle = std::shared_ptr<platform::io::ContentBundle>;
using Texture = std::shared_ptr<platform::render::Texture2D>;
using Kind = ResourceLoader::CacheSaveType;

// One index entry: name, timestamp, size, width, height.
using Item = std::tuple<std::string, std::string, std::string, std::string, std::string>;
// The attributes are kept as text, so a comparison sees exactly what was saved: "0" and an empty
// value differ. A default Index, with an empty total and no items, also stands for an index file
// that does not exist.
struct Index {
  std::string total;
  std::vector<Item> items;
  bool operator==(const Index&) const = default;
};
// Lets a failed EXPECT_EQ on two indexes print both in readable form, one bracket per entry.
std::ostream& operator<<(std::ostream& os, const Index& index) {
  os << "total " << index.total << ":";
  for (const auto& [n, t, s, w, h] : index.items)
    os << " (" << n << " " << t << " " << s << " " << w << " " << h << ")";
  return os;
}

// The load helpers below turn the hub's callbacks into return values by running frames until an
// answer or a limit. They differ in how they detect a failure, because a failed bundle load calls
// back with none while a failed picture or audio load does not call back.
class CacheTest : public WorldFixture {
 protected:
  // The folder ends in a slash, which paths such as Root() + "Image" rely on. The places that add
  // another slash name the same file.
  std::string Root() const { return GlobalStatic::AssetCachesDir(); }
  // The index file as saved (the loader saves it at the end of the frame of a change).
  Index SavedIndex() {
    // One frame has to end before the file is read, otherwise changes made since the last frame
    // would not be in it yet.
    Frames(1);
    Index index;
    auto text = platform::io::Files::ReadText(Root() + "/caches_info.xml");
    // No file gives the default Index, so a check for zero items holds both for an empty index and
    // for one that was never written.
    if (!text) return index;
    auto doc = platform::io::XmlDocument::Parse(*text);
    index.total = doc.root().attribute("size").value();
    // Entries are collected in document order, so comparing two indexes also checks that an update
    // left its entry in place.
    for (auto item = doc.root().first_child(); item; item = item.next_sibling())
      index.items.emplace_back(item.attribute("name").value(), item.attribute("timestamp").value(),
                               item.attribute("size").value(), item.attribute("width").value(),
                               item.attribute("height").value());
    return index;
  }
  // The key is taken from the address exactly as the load was given it: the full URL in cloud
  // mode, the bare path in local mode.
  static std::string Key(const std::string& url) { return GlobalStatic::StrToMD5(url); }

  // Loads a bundle and waits for its callback; answers (calls, bundle).
  std::pair<int, Bundle> LoadBundle(const std::string& url, const std::string& uploadTime) {
    // The counter and the bundle are shared with the callback, not captured by reference, because
    // the wait can reach its limit first and a late callback would then write to locals that are
    // gone. The counter is needed beside the bundle since none is a valid answer.
    auto calls = std::make_shared<int>(0);
    auto got = std::make_shared<Bundle>();
    Hub().LoadSrcFromAB(url, uploadTime, [calls, got](Bundle b) {
      ++*calls;
      *got = b;
    });
    RunUntil([&] { return *calls > 0; }, 2000);
    return {*calls, *got};
  }
  // Waits for a picture and answers none on failure. A refused picture calls nobody, so the wait
  // also ends once the loader has nothing left to load; waiting for the callback alone would run
  // to the limit every time a picture is refused.
  Texture LoadPicture(const std::string& url) {
    auto got = std::make_shared<Texture>();
    Hub().LoadPicture(url, [got](Texture t) { *got = t; });
    RunUntil([&] { return *got != nullptr || !Loader().IsloadingResource(); }, 2000);
    // The result is read after two more frames, so a callback that arrives just after the loader
    // went idle still counts.
    Frames(2);
    return *got;
  }
  // Answers the path of the cached file, or an empty string when the callback did not come. As
  // with pictures, an idle loader ends the wait.
  std::string LoadAudio(const std::string& url) {
    auto got = std::make_shared<std::string>();
    Hub().LoadAudio(url, [got](const std::string& p) { *got = p; });
    RunUntil([&] { return !got->empty() || !Loader().IsloadingResource(); }, 2000);
    return *got;
  }
};

TEST_F(CacheTest, CacheKeyAndFileNames) {
  // The key is the middle 16 of the 32 hex digits of the MD5 digest: for "abc" the digest is
  // 900150983cd24fb0d6963f7d28e17f72, and 8 digits are cut from either end.
  EXPECT_EQ(GlobalStatic::StrToMD5("abc"), "3cd24fb0d6963f7d");
  EXPECT_EQ(ResourceLoader::CacheFileName(Kind::Bundle, "abc"), "3cd24fb0d6963f7d");
  // The extension is what follows the last dot, and it is dropped whole if it does not fit, not
  // shortened. For "a./../../escape" that is "/escape", refused for its slash; "toolong12" has 9
  // characters, one too many; "mp3?x=1" is short enough but holds a question mark and an equals
  // sign.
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
  // Audio files carry their extension after the key. When the extension is refused, the name is
  // the bare key with no trailing dot, as the next check shows.
  EXPECT_EQ(ResourceLoader::CacheFileName(Kind::Audio, "http://h/a.mp3"), Key("http://h/a.mp3") + ".mp3");
  EXPECT_EQ(ResourceLoader::CacheFileName(Kind::Audio, "http://h/x./../../../evil"),
            Key("http://h/x./../../../evil"));
  // Called for its effect alone: no load has run yet in this test, and the checks below go to the
  // loader directly.
  Hub();
  // The value 7 stands for a kind that has no cache folder. The answer has to be "not cached" and
  // an empty path, without an index being created on the way.
  EXPECT_FALSE(Loader().CheckCache(static_cast<Kind>(7), "http://h/a", "1000")) << "a kind without a folder";
  EXPECT_EQ(Loader().GetSaveCachePath(static_cast<Kind>(7)), "");
  EXPECT_FALSE(fs::exists(Root() + "/caches_info.xml")) << "nothing is touched";
}

// Follows one bundle through a first download, a fresh hit and a stale hit. In cloud mode the
// upload time passed by the caller is what is stored as the timestamp and compared on the next
// request.
TEST_F(CacheTest, BundleInCloudModeFreshForItsUploadTimeOnly) {
  const std::string bytes = BundleBytes("one");
  server_.Put("b/one.bundle", bytes);
  const std::string url = server_.Url("b/one.bundle");
  const std::string size = std::to_string(bytes.size());

  auto [calls, bundle] = LoadBundle(url, "T1");
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->name(), "one");
  // Through Files, which waits for the store still being written in the background.
  EXPECT_TRUE(platform::io::Files::IsRegularFile(Root() + "AssetBundle/" + Key(url)));
  // With a single entry the total equals that entry's size. Bundles have no dimensions, so width
  // and height are recorded as "0".
  EXPECT_EQ(SavedIndex(), (Index{size, {{Key(url), "T1", size, "0", "0"}}}));

  // Fresh: answered before the call returns, no request, no queue entry.
  int before = server_.RequestCount("b/one.bundle");
  // Capturing a local by reference is enough here, because the callback is expected to run inside
  // the call. No frame is run between the call and the check, so a deferred answer would fail.
  Bundle cached;
  Hub().LoadSrcFromAB(url, "T1", [&](Bundle b) { cached = b; });
  EXPECT_TRUE(cached) << "a cached bundle is handed over before LoadSrcFromAB returns";
  EXPECT_EQ(Loader().src_all_count, 0);
  EXPECT_FLOAT_EQ(ResourceManager::m_ResLoadingAniTimer, 0.5f);
  EXPECT_EQ(server_.RequestCount("b/one.bundle"), before);

  // Another upload time: stale, deleted, downloaded again; the entry is updated in place.
  const std::string bytes2 = BundleBytes("one", "a longer payload for the second version");
  // The second version has a different length, so the new size in the index can be told from the
  // old one.
  server_.Put("b/one.bundle", bytes2);
  auto [calls2, bundle2] = LoadBundle(url, "T2");
  ASSERT_TRUE(bundle2);
  EXPECT_TRUE(Logged("the cache is out of date,delete it: " + url));
  EXPECT_EQ(server_.RequestCount("b/one.bundle"), before + 1);
  const std::string size2 = std::to_string(bytes2.size());
  // The total goes from size to size - size + size2. If the old size were not taken off, the total
  // would be size + size2 with still one entry.
  EXPECT_EQ(SavedIndex(), (Index{size2, {{Key(url), "T2", size2, "0", "0"}}}))
      << "the total changes by the difference of the sizes";
}

// In local mode freshness comes from the manifest's timestamps in abTimeStampDic. The upload time
// the caller passes must have no influence, so the calls pass words that would show up in the
// index if it did.
TEST_F(CacheTest, BundleInLocalModeUsesTheManifestTimestamp) {
  LocalMode();
  ResourceManager::abTimeStampDic = {{"b/two.bundle", "m1"}};
  const std::string bytes = BundleBytes("two");
  server_.Put("b/two.bundle", bytes);
  const std::string size = std::to_string(bytes.size());
  auto [calls, bundle] = LoadBundle("b/two.bundle", "ignored");
  ASSERT_TRUE(bundle) << "the full URL is RESOURCES_URL + the path";
  // The key is made from the relative path, not from the full URL that was requested, and the
  // timestamp is the manifest's "m1", not "ignored".
  EXPECT_EQ(SavedIndex(), (Index{size, {{Key("b/two.bundle"), "m1", size, "0", "0"}}}));
  Bundle cached;
  Hub().LoadSrcFromAB("b/two.bundle", "whatever", [&](Bundle b) { cached = b; });
  EXPECT_TRUE(cached) << "fresh against the manifest whatever the caller passes";
  // The bytes on the server stay the same and just the manifest changes. The stored "m1" no longer
  // equals "m2", which alone makes the file stale.
  ResourceManager::abTimeStampDic = {{"b/two.bundle", "m2"}};
  auto [calls2, again] = LoadBundle("b/two.bundle", "ignored");
  EXPECT_TRUE(again);
  EXPECT_EQ(server_.RequestCount("b/two.bundle"), 2u) << "a new manifest version downloads again";
  EXPECT_EQ(SavedIndex(), (Index{size, {{Key("b/two.bundle"), "m2", size, "0", "0"}}}));
}

// Covers both ways a bad bundle can turn up: as the server's answer, which must not reach the
// disk, and as a damaged file already in the cache, which must not block later loads.
TEST_F(CacheTest, OnlyBundlesThatLoadAreStoredAndBrokenOnesAreDropped) {
  server_.Put("b/bad.bundle", "<html>proxy error page</html>");
  const std::string url = server_.Url("b/bad.bundle");
  // The callback still comes, once, with none. A bundle load reports failure this way, so callers
  // waiting for it are not left hanging.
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

  // The cached file is damaged on disk: it is deleted with its entry, and the next request downloads. The
  // damage comes once the store is on disk (bundles are written in the background).
  platform::io::Files::FinishBackgroundWrites();
  // The temporary stream is flushed and closed at the end of this statement, so the damage is on
  // disk before the next load. The index entry is untouched and still fresh for "T", which means
  // the load goes to the file and finds it unreadable.
  std::ofstream(Root() + "AssetBundle/" + Key(url), std::ios::binary | std::ios::trunc) << "garbage";
  Bundle none;
  // Counted without running a frame: a damaged cached bundle answers none within the call itself,
  // and it does not go on to the download. That is left to the next request.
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
  // The third request overall: the error page, the repaired bundle, and this one. The damaged load
  // in between made none.
  auto [calls3, reloaded] = LoadBundle(url, "T");
  EXPECT_TRUE(reloaded);
  EXPECT_EQ(server_.RequestCount("b/bad.bundle"), 3u);
}

// The two pictures differ in size and colour, so the width tells which picture arrived and the
// pixels tell whether one decode overwrote the other.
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
  // Pictures in cloud mode are stamped with the fixed "1000" because LoadPicture takes no upload
  // time. The decoded width and height go into the entry and are compared when the file is next
  // served.
  EXPECT_EQ(SavedIndex(), (Index{redSize, {{Key(red), "1000", redSize, "4", "2"}}}));
  ASSERT_TRUE(LoadPicture(blue));

  Texture r;
  Texture b;
  const std::size_t redRequests = server_.RequestCount("p/red.png");
  // Both requests are made before any frame runs, so the two cached pictures are in progress
  // together. This is the case in which a shared texture would show the second picture twice.
  Hub().LoadPicture(red, [&](Texture t) { r = t; });
  Hub().LoadPicture(blue, [&](Texture t) { b = t; });
  EXPECT_FALSE(r || b) << "cached pictures are decoded off the main thread, handed over in a later frame";
  RunUntil([&] { return r && b; }, 200);
  ASSERT_TRUE(r && b) << "cached pictures are handed over within a few frames";
  EXPECT_EQ(server_.RequestCount("p/red.png"), redRequests) << "from the cache, without a download";
  EXPECT_NE(r.get(), b.get()) << "each cached picture gets a texture of its own";
  EXPECT_EQ(r->width(), 4);
  EXPECT_EQ(b->width(), 3);
  // Read after both pictures have arrived: red must still be in the first texture although blue
  // was decoded alongside it.
  EXPECT_GT(r->GetPixel(0, 0).r, 0.9f) << "the first picture keeps its pixels";
  EXPECT_GT(b->GetPixel(0, 0).b, 0.9f);

  // A picture whose content changes under the same URL stays cached.
  server_.Put("p/red.png", PngBytes(8, 8, {0, 1, 0, 1}));
  Texture still;
  Hub().LoadPicture(red, [&](Texture t) { still = t; });
  RunUntil([&] { return still != nullptr; }, 200);
  ASSERT_TRUE(still);
  EXPECT_EQ(still->width(), 4);

  EXPECT_FALSE(LoadPicture(server_.Url("p/bad.png"))) << "an answer that is no picture calls nobody";
  // The two entries are red and blue. The refused picture added none.
  EXPECT_EQ(SavedIndex().items.size(), 2u) << "and is not stored";

  // Clearing removes the whole root folder, index included. The load after it must create the
  // folder again and fetch the 8 x 8 picture, which proves that neither the file nor its entry
  // survived.
  Hub().ClearCaches();
  EXPECT_FALSE(fs::exists(Root())) << "the cache root goes";
  Texture fresh = LoadPicture(red);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->width(), 8) << "after clearing, the picture loads again";
}

// A downloaded picture whose header claims 16384 x 16384, or a valid one of that size in 150 kB,
// committed a gigabyte before it was refused or held 1.6 GB once decoded. Each is refused from its header
// with the reason in the log, is not stored, and the next picture loads as always.
TEST_F(CacheTest, APictureLargerThanTheLargestTextureIsRefusedWithItsReasonAndNotStored) {
  const std::string small = PngBytes(4, 4, {1, 0, 0, 1});
  // Starts from a working 4 x 4 picture and changes the size it claims, so the rest of the file is
  // that of a real picture.
  const std::vector<std::uint8_t> claims =
      tests::ClaimedPictureSize(std::vector<std::uint8_t>(small.begin(), small.end()), true, 16384, 16384);
  const std::vector<std::uint8_t> bomb = tests::PngOfOneColour(16384, 16384);
  server_.Put("p/claims.png", std::string(claims.begin(), claims.end()));
  server_.Put("p/bomb.png", std::string(bomb.begin(), bomb.end()));
  server_.Put("p/fine.png", small);
  // The limit is a pixel count, not a side length: 16384 x 16384 is 268435456 pixels, eight times
  // the 33554432 of 8192 x 4096. The text is matched in full, so rewording the message means
  // changing this line too.
  const std::string reason = "the picture's header claims 16384 x 16384 pixels, more than the " +
                             std::to_string(8192 * 4096) + " of the largest texture";
  for (const char* path : {"p/claims.png", "p/bomb.png"}) {
    SCOPED_TRACE(path);
    const std::string url = server_.Url(path);
    EXPECT_FALSE(LoadPicture(url)) << "a picture larger than a texture may be calls nobody";
    EXPECT_TRUE(Logged("Picture not decoded: " + reason)) << "the reader logs why";
    // The server did answer with code 200, so the failure lies in the content. The reader's reason
    // is passed on into the download's own error line.
    EXPECT_TRUE(Logged("Download Error:  Url:" + url + "  Error:the answer is no picture: " + reason +
                       "  responseCode:200"))
        << "the download's failure says why";
    EXPECT_FALSE(fs::exists(Root() + "Image/" + Key(url))) << "a refused picture is not stored";
  }
  // The refusals must not leave the loader stuck or refusing later pictures.
  Texture fine = LoadPicture(server_.Url("p/fine.png"));
  ASSERT_TRUE(fine) << "the next picture loads";
  EXPECT_EQ(fine->width(), 4);
}

// A cached picture file with its index entry, read in a later run.
struct CachedPicture {
  const char* what;
  bool damaged;  // the file holds no picture
  // Text, not numbers, so that a row can hold values the loader has to reject when reading, such
  // as "four" or nothing.
  const char* width;
  const char* height;
  bool served;  // answered from the cache; otherwise downloaded again
};

// Builds the cache folder and index by hand, as an earlier run would have left them, then loads
// each picture. A row is either served from disk or falls through to exactly one download.
TEST_F(CacheTest, CachedPicturesThatDoNotMatchTheirEntryAreDownloadedAgain) {
  const CachedPicture rows[] = {
      {"a matching entry", false, "4", "2", true},
      {"a damaged file", true, "4", "2", false},
      {"a stored size far beyond the picture", false, "20000", "20000", false},
      {"a stored height that differs", false, "4", "3", false},
      {"a stored width that differs", false, "5", "2", false},
      {"a stored size that is no number", false, "four", "2", false},
      {"a stored size that is missing", false, "", "", false},
  };
  // The cached picture is 4 wide and the one on the server is 3 wide, so the width of the result
  // tells where it came from.
  const std::string cachedBytes = PngBytes(4, 2, {1, 0, 0, 1});
  const std::string served = PngBytes(3, 3, {0, 0, 1, 1});
  // The index of an earlier run, written before the loader reads it.
  fs::create_directories(Root() + "Image");
  // The total of 0 and the entry sizes of 1 do not match the files. The matching row is served all
  // the same, so what counts for a cached picture is its width and height, not its recorded byte
  // size.
  std::string index = R"(<?xml version="1.0"?><data size="0">)";
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const std::string path = "p/" + std::to_string(i) + ".png";
    server_.Put(path, served);
    // The key must be made from the server's full URL, as the load will do, or the prepared file
    // would not be found.
    const std::string key = Key(server_.Url(path));
    std::ofstream(Root() + "Image/" + key, std::ios::binary) << (rows[i].damaged ? "garbage" : cachedBytes);
    index += R"(<item name=")" + key + R"(" timestamp="1000" size="1" width=")" + rows[i].width +
             R"(" height=")" + rows[i].height + R"("/>)";
  }
  std::ofstream(Root() + "caches_info.xml") << index << "</data>";

  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const CachedPicture& row = rows[i];
    SCOPED_TRACE(row.what);
    const std::string path = "p/" + std::to_string(i) + ".png";
    const std::string url = server_.Url(path);
    auto calls = std::make_shared<int>(0);
    auto got = std::make_shared<Texture>();
    Hub().LoadPicture(url, [calls, got](Texture t) {
      ++*calls;
      *got = t;
    });
    EXPECT_EQ(*calls, 0) << "a cached picture is decoded off the main thread, never during the request";
    if (row.served) {
      RunUntil([&] { return *calls > 0; }, 200);
      // Runs on after the first callback, so that a second one would be counted.
      Frames(2);
      EXPECT_EQ(*calls, 1) << "a cached picture that matches its entry is handed over once";
      EXPECT_TRUE(*got && (*got)->width() == 4) << "the cached picture";
      EXPECT_EQ(server_.RequestCount(path), 0u);
      continue;
    }
    // The refused file and the download belong to one request. Handing over none for the refusal
    // first and the picture afterwards would make two calls.
    RunUntil([&] { return *calls > 0; }, 2000);
    Frames(2);
    EXPECT_EQ(*calls, 1) << "a refused cached picture must fall through to the download, called back once";
    EXPECT_TRUE(*got && (*got)->width() == 3) << "the downloaded picture";
    EXPECT_EQ(server_.RequestCount(path), 1u);
    // The store must replace the bad dimensions. Had the old "20000" or "four" stayed in the
    // entry, the good file would be refused again on the next load.
    EXPECT_EQ(Loader().ReadXML(Key(url), "width"), "3") << "the entry records the decoded size";
    EXPECT_EQ(Loader().ReadXML(Key(url), "height"), "3");
    Texture again;
    Hub().LoadPicture(url, [&](Texture t) { again = t; });
    RunUntil([&] { return again != nullptr; }, 200);
    EXPECT_TRUE(again && again->width() == 3) << "the picture stored again is served from the cache";
    EXPECT_EQ(server_.RequestCount(path), 1u) << "without another download";
  }
}

// A cached file of an earlier run that must not be served, in a data folder whose storage refuses removals
// (read-only): the failed removal is reported and the load goes on to the download, so every load still ends
// with one callback.
struct UndeletableFile {
  const char* what;
  Kind kind;
  // The loads ask for "T" for bundles and "1000" for pictures, so "T-old" and "999" are stale. A
  // null pointer leaves the file on disk without an index entry.
  const char* entry;  // the index entry's timestamp; nullptr: the file has no entry
  bool damaged;       // the file holds no bundle or picture
  // Bundles and pictures differ here: a damaged cached bundle answers none and waits for the next
  // request, while a damaged cached picture goes on to the download within the same request.
  bool firstIsNone;   // a bundle that does not load answers none first; the next request downloads
};

// Each row leaves a file the loader wants to delete while deletion is refused. If the failure
// stopped the load, the callback would not come and the wait would run out.
TEST_F(CacheTest, AStaleOrUnindexedFileWhoseRemovalFailsIsDownloadedAnyway) {
  const UndeletableFile rows[] = {
      {"a stale bundle", Kind::Bundle, "T-old", false, false},
      {"an unindexed bundle", Kind::Bundle, nullptr, false, false},
      {"a damaged bundle", Kind::Bundle, "T", true, true},
      {"a stale picture", Kind::Picture, "999", false, false},
      {"an unindexed picture", Kind::Picture, nullptr, false, false},
      {"a damaged picture", Kind::Picture, "1000", true, false},
  };
  const std::string cachedPicture = PngBytes(4, 2, {1, 0, 0, 1});
  const std::string servedPicture = PngBytes(3, 3, {0, 0, 1, 1});
  fs::create_directories(Root() + "Image");
  fs::create_directories(Root() + "AssetBundle");
  std::string index = R"(<?xml version="1.0"?><data size="0">)";
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const UndeletableFile& row = rows[i];
    const bool bundle = row.kind == Kind::Bundle;
    const std::string path = (bundle ? "b/" : "p/") + std::to_string(i) + (bundle ? ".bundle" : ".png");
    server_.Put(path, bundle ? BundleBytes("fresh" + std::to_string(i)) : servedPicture);
    const std::string key = Key(server_.Url(path));
    std::ofstream(Root() + (bundle ? "AssetBundle/" : "Image/") + key, std::ios::binary)
        << (row.damaged ? "garbage"
            : bundle    ? BundleBytes("cached")
                        : cachedPicture);
    // Rows without an entry just leave the file lying in the folder. The others get the dimensions
    // of the cached picture, so a picture row is not refused for its size but for the reason it
    // names.
    if (row.entry)
      index += R"(<item name=")" + key + R"(" timestamp=")" + row.entry + R"(" size="1" width=")" +
               (bundle ? "0" : "4") + R"(" height=")" + (bundle ? "0" : "2") + R"("/>)";
  }
  std::ofstream(Root() + "caches_info.xml") << index << "</data>";
  // Switched on after the files and the index are in place and before the first load, so it
  // affects what the loader does with them.
  GlobalStatic::RefuseRemovalsForTest(true);

  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const UndeletableFile& row = rows[i];
    SCOPED_TRACE(row.what);
    const bool bundle = row.kind == Kind::Bundle;
    const std::string path = (bundle ? "b/" : "p/") + std::to_string(i) + (bundle ? ".bundle" : ".png");
    const std::string url = server_.Url(path);
    // The log is emptied per row, so that the messages checked below cannot come from an earlier
    // row.
    debug_.clear();
    int calls = 0;
    if (bundle) {
      Bundle got;
      Hub().LoadSrcFromAB(url, "T", [&](Bundle b) {
        ++calls;
        got = b;
      });
      RunUntil([&] { return calls > 0; }, 2000);
      Frames(2);
      ASSERT_EQ(calls, 1) << "a load whose cached file cannot be removed still ends in one callback";
      if (row.firstIsNone) {
        EXPECT_FALSE(got) << "a cached bundle that does not load answers none";
        // The count and the bundle are both replaced by those of the second request, so the check
        // that follows is again for one callback and not for a sum of two.
        std::tie(calls, got) = LoadBundle(url, "T");
        ASSERT_EQ(calls, 1) << "the next request ends in one callback too";
      }
      ASSERT_TRUE(got) << "the bundle is downloaded";
      // The cached files hold a bundle named "cached" or garbage, while the server's are "fresh0",
      // "fresh1" and so on. The name shows that the file left behind by the failed removal was not
      // picked up again.
      EXPECT_EQ(got->name(), "fresh" + std::to_string(i)) << "the downloaded bundle, not the cached one";
    } else {
      Texture got;
      Hub().LoadPicture(url, [&](Texture t) {
        ++calls;
        got = t;
      });
      RunUntil([&] { return calls > 0; }, 2000);
      Frames(2);
      ASSERT_EQ(calls, 1) << "a load whose cached file cannot be removed still ends in one callback";
      EXPECT_TRUE(got && got->width() == 3) << "the downloaded picture";
    }
    // Holds for the damaged bundle as well, although it was requested twice: its first request was
    // answered from the cache without going to the server.
    EXPECT_EQ(server_.RequestCount(path), 1u) << "downloaded once";
    EXPECT_TRUE(std::any_of(debug_.begin(), debug_.end(), [](const std::string& m) {
      return m.rfind("deleteFile error:", 0) == 0;
    })) << "the refused removal is reported";
    if (row.damaged) {
      EXPECT_FALSE(LoggedStartingWith("ResourceLoader cached file does not load, deleted: " + url))
          << "a file the storage kept is never said to be deleted";
      // The reason in the brackets depends on the storage, so the message is matched by the text
      // before it and the text after it.
      EXPECT_TRUE(LoggedStartingWith("ResourceLoader cached file does not load and could not be deleted (",
                                     "); its entry is dropped: " + url + " "))
          << "the log says the file stays";
    }
  }
  GlobalStatic::RefuseRemovalsForTest(false);
}

// One audio answer and whether it is stored.
struct AudioAnswer {
  const char* path;
  // A std::string and not a C string, because the sample bodies contain zero bytes that must reach
  // the server.
  std::string body;
  bool stored;
};

// The content decides, and it must also agree with the extension if there is one. Rows that are
// refused are then served real audio, to show that nothing of the bad answer was kept.
TEST_F(CacheTest, OnlyAudioTheMediaLayerRecognisesIsStored) {
  // The length of 10 is given because the literal contains zero bytes; without it the string would
  // end after the first four characters. An ID3 tag header comes first, then the start of an MPEG
  // audio frame.
  const std::string mpeg =
      std::string("ID3\x03\0\0\0\0\0\0", 10) + "\xFF\xFB\x90\x64" + std::string(64, '\0');
  // Twelve bytes: the RIFF mark, a four-byte length and the WAVE mark. The length argument keeps
  // the zero bytes.
  const std::string wav = std::string("RIFF\x24\0\0\0WAVE", 12);
  const std::string ogg = "OggS" + std::string(40, '\0');
  // "misnamed.wav" is valid MPEG audio under the wrong extension and is refused, while "noext"
  // makes no claim about its kind and its Ogg data is accepted.
  const AudioAnswer rows[] = {
      {"a/page.mp3", "<html><body>502 Bad Gateway</body></html>", false},
      {"a/empty.mp3", "", false},
      {"a/misnamed.wav", mpeg, false},
      {"a/song.mp3", mpeg, true},
      {"a/tone.wav", wav, true},
      {"a/voice.ogg", ogg, true},
      {"a/noext", ogg, true},
  };
  for (const AudioAnswer& row : rows) {
    SCOPED_TRACE(row.path);
    server_.Put(row.path, row.body);
    const std::string url = server_.Url(row.path);
    const std::string name = ResourceLoader::CacheFileName(Kind::Audio, url);
    const std::string path = LoadAudio(url);
    if (row.stored) {
      EXPECT_EQ(path, Root() + "Audio/" + name);
      // The stored file must equal the answer byte for byte, zero bytes included.
      EXPECT_EQ(platform::io::Files::ReadText(path), row.body);
      EXPECT_EQ(Loader().ReadXML(name, "timestamp"), "1000");
      continue;
    }
    EXPECT_EQ(path, "") << "an answer that is no audio of its kind calls nobody";
    EXPECT_FALSE(fs::exists(Root() + "Audio/" + name)) << "and is not stored";
    EXPECT_EQ(Loader().ReadXML(name, "timestamp"), std::nullopt);
    EXPECT_TRUE(LoggedStartingWith("Download Error:  Url:" + url));
    // Once the server answers with audio, the next request downloads and stores it.
    server_.Put(row.path, std::string(row.path).ends_with(".wav") ? wav : mpeg);
    EXPECT_EQ(LoadAudio(url), Root() + "Audio/" + name) << "an error page is not served from the cache";
    // One request for the refused answer and one for the good one.
    EXPECT_EQ(server_.RequestCount(row.path), 2u);
  }
}

TEST_F(CacheTest, AudioPerModeAndExtensionsStayInTheFolder) {
  server_.Put("a/song.mp3", "ID3-audio-bytes");
  const std::string url = server_.Url("a/song.mp3");
  const std::string path = LoadAudio(url);
  EXPECT_EQ(path, Root() + "Audio/" + Key(url) + ".mp3");
  EXPECT_TRUE(fs::exists(path));
  // "ID3-audio-bytes" is 15 bytes long. The entry's name includes the extension, so it equals the
  // file name in the folder.
  EXPECT_EQ(SavedIndex(), (Index{"15", {{Key(url) + ".mp3", "1000", "15", "0", "0"}}}));
  EXPECT_EQ(LoadAudio(url), path);
  EXPECT_EQ(server_.RequestCount("a/song.mp3"), 1u) << "cloud mode: fresh with 1000";

  server_.Put("a/x.mp3", "ID3-bytes");
  // What follows the last dot of this address is "/evil", which is no extension, so the file is
  // named by the bare key. The dots and slashes of the query go into the hash and do not appear in
  // the path.
  const std::string evil = server_.Url("a/x.mp3?../../../evil");
  const std::string evilPath = LoadAudio(evil);
  EXPECT_EQ(evilPath, Root() + "Audio/" + Key(evil)) << "an extension with / or .. is dropped";

  // The manifest has no timestamp for this address, so the stored file does not count as fresh and
  // each of the two loads below goes to the server.
  LocalMode();
  server_.Put("a/local.mp3", "ID3-local");
  const std::string local = server_.Url("a/local.mp3");
  EXPECT_FALSE(LoadAudio(local).empty());
  Frames(2);
  EXPECT_FALSE(LoadAudio(local).empty());
  EXPECT_EQ(server_.RequestCount("a/local.mp3"), 2u)
      << "local mode: no manifest timestamp for the audio URL, downloaded each time";
}

// An index file that cannot be trusted, and the debug-log text that reports it.
struct BrokenIndex {
  const char* what;
  const char* text;
  // The start of the expected log line. It also tells at which point the index was given up: while
  // reading it or while writing to it.
  const char* report;
};
// Makes the test framework name the case by its description when it prints the parameter.
std::ostream& operator<<(std::ostream& os, const BrokenIndex& row) {
  return os << row.what;
}

class BrokenIndexTest : public CacheTest, public ::testing::WithParamInterface<BrokenIndex> {};

// The broken file is in place before the first load, which has to succeed anyway. Afterwards three
// things must hold: the old text is kept under a ".broken" name, the reason is logged, and a new
// index works without a restart.
TEST_P(BrokenIndexTest, IsMovedAsideAndReplaced) {
  const BrokenIndex& row = GetParam();
  fs::create_directories(Root());
  std::ofstream(Root() + "/caches_info.xml") << row.text;
  const std::string bytes = BundleBytes("one");
  server_.Put("b/one.bundle", bytes);
  const std::string url = server_.Url("b/one.bundle");
  auto [calls, bundle] = LoadBundle(url, "T");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(platform::io::Files::ReadText(Root() + "caches_info.xml.broken"), row.text)
      << "an index that cannot be trusted is kept aside";
  EXPECT_TRUE(std::any_of(debug_.begin(), debug_.end(),
                          [&](const std::string& m) { return m.rfind(row.report, 0) == 0; }))
      << "and reported with " << row.report;
  const std::string size = std::to_string(bytes.size());
  // The new total is just the size of this bundle. Nothing is carried over from the broken index,
  // not even the very large total of the overflow case.
  EXPECT_EQ(SavedIndex(), (Index{size, {{Key(url), "T", size, "0", "0"}}}))
      << "a new index records what is stored from now on";
  Bundle cached;
  Hub().LoadSrcFromAB(url, "T", [&](Bundle b) { cached = b; });
  EXPECT_TRUE(cached) << "the cache works again in the same run";
  // One download in all, so the second load was answered through the new index.
  EXPECT_EQ(server_.RequestCount("b/one.bundle"), 1u);
}

// The last case differs from the others: 9223372036854775807 is the largest signed 64-bit number,
// so it is read without error and fails when the first store adds its size. That is why it expects
// "writeXML error:". The total of 99999999999999999999 already fails on reading.
INSTANTIATE_TEST_SUITE_P(
    CacheTest, BrokenIndexTest,
    ::testing::Values(
        BrokenIndex{"truncated XML", R"(<?xml version="1.0"?><data size="10"><item name="abc" timesta)",
                    "ReadXML error:"},
        BrokenIndex{"another document element", R"(<cache size="0"/>)", "ReadXML error:"},
        BrokenIndex{"a total that is no number", R"(<data size="ten"/>)", "ReadXML error:"},
        BrokenIndex{"a negative total", R"(<data size="-3"/>)", "ReadXML error:"},
        BrokenIndex{"a total beyond 64 bits", R"(<data size="99999999999999999999"/>)", "ReadXML error:"},
        BrokenIndex{"an entry size that is no number",
                    R"(<data size="10"><item name="3cd24fb0d6963f7d" timestamp="T" size="" width="0" )"
                    R"(height="0"/></data>)",
                    "ReadXML error:"},
        BrokenIndex{"a total that the next store overflows", R"(<data size="9223372036854775807"/>)",
                    "writeXML error:"}),
    [](const ::testing::TestParamInfo<BrokenIndex>& info) {
      // Test names may hold just letters, digits and underscores, so "a negative total" becomes
      // "a_negative_total". The descriptions must stay different from each other after this, since
      // the names have to be unique.
      std::string name = info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
      return name;
    });

TEST_F(CacheTest, TemporaryFilesOfKilledWritesAreSweptWhenTheIndexIsFirstRead) {
  const std::string key = Key("http://h/a.mp3");
  // A temporary name is the final file name followed by ".tmp-", a number, a dash and another
  // number. There is one in the root for the index and one in each folder for cached content.
  const std::vector<std::string> temporary = {
      "caches_info.xml.tmp-4242-0", "AssetBundle/" + key + ".tmp-4242-1", "Image/" + key + ".tmp-1-17",
      "Audio/" + key + ".mp3.tmp-99-0", "Video/" + key + ".mp4.tmp-7-3"};
  // Near misses that must survive: a finished audio file, a name without a cache key, a suffix
  // with "x" where a number belongs, and a proper temporary name in a folder that holds no cached
  // content.
  const std::vector<std::string> kept = {"Audio/" + key + ".mp3", "Image/notes.tmp",
                                         "Image/" + key + ".tmp-x-1", "Log/run.txt.tmp-4242-2"};
  for (const auto& file : temporary) {
    fs::create_directories(fs::path(Root() + file).parent_path());
    std::ofstream(Root() + file) << "partial";
  }
  for (const auto& file : kept) {
    fs::create_directories(fs::path(Root() + file).parent_path());
    std::ofstream(Root() + file) << "whole";
  }
  // Creating the hub does not read the index, so the files are still there for the next check. The
  // ReadXML call after it is what triggers both the read and the sweep.
  Hub();
  EXPECT_TRUE(fs::exists(Root() + temporary[0])) << "nothing is swept before the index is read";
  EXPECT_EQ(Loader().ReadXML(key, "timestamp"), std::nullopt);
  for (const auto& file : temporary)
    EXPECT_FALSE(fs::exists(Root() + file)) << "a temporary file of a killed write is removed: " << file;
  for (const auto& file : kept)
    EXPECT_TRUE(fs::exists(Root() + file)) << "other files stay: " << file;
}

// Calls AddToCache directly with made-up bytes, so the index can be checked without bundles or a
// server. The sizes 10, 4 and 7 make every total distinct.
TEST_F(CacheTest, StoringAgainUpdatesTheEntryInPlace) {
  Hub();
  const std::string folder = Loader().GetSaveCachePath(Kind::Bundle);
  const std::string first = Key("u1");
  const std::string second = Key("u2");
  const std::vector<std::uint8_t> ten(10, 1), four(4, 2), seven(7, 3);
  Loader().AddToCache(ten, first, folder, "a", "u1", "0", "0");
  Loader().AddToCache(four, second, folder, "b", "u2", "0", "0");
  EXPECT_EQ(SavedIndex(), (Index{"14", {{first, "a", "10", "0", "0"}, {second, "b", "4", "0", "0"}}}));
  // The first entry goes from 10 bytes to 7, so the total is 14 - 10 + 7 = 11. The entry keeps its
  // place before the second one and takes the new timestamp, width and height.
  Loader().AddToCache(seven, first, folder, "c", "u1", "5", "6");
  EXPECT_EQ(SavedIndex(), (Index{"11", {{first, "c", "7", "5", "6"}, {second, "b", "4", "0", "0"}}}));
  // Two kinds of absence are kept apart: an entry that lacks the attribute gives an empty string,
  // and a name without an entry gives no value at all.
  EXPECT_EQ(Loader().ReadXML(second, "nothing"), "");
  EXPECT_EQ(Loader().ReadXML(Key("u3"), "timestamp"), std::nullopt);
}

TEST_F(CacheTest, AnEntryReadWithoutSomeAttributesRecordsThemWhenStoredAgain) {
  // An index entry lacking its timestamp kept lacking it after a store: the stored file never counted as
  // fresh and was downloaded again on every use.
  const struct {
    const char* what;
    std::string url;
    const char* attributes;  // of the entry as found, besides its name and size
  } rows[] = {
      {"no timestamp", "u1", R"(width="0" height="0")"},
      {"no width and height", "u2", R"(timestamp="old")"},
      {"only name and size", "u3", ""},
  };
  fs::create_directories(Root());
  {
    // The stream lives in its own block so that the file is closed, and so complete, before the
    // loader reads it. The total of 9 is the three entries at 3 bytes each.
    std::ofstream index(Root() + "caches_info.xml");
    index << R"(<data size="9">)";
    for (const auto& row : rows)
      index << R"(<item name=")" << Key(row.url) << R"(" size="3" )" << row.attributes << "/>";
    index << "</data>";
  }
  Hub();
  const std::vector<std::uint8_t> seven(7, 3);
  // Each of the three stores replaces 3 bytes by 7, so the total runs 9, 13, 17, 21.
  Index expected{"21", {}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Loader().AddToCache(seven, Key(row.url), Loader().GetSaveCachePath(Kind::Bundle), "T", row.url, "5", "6");
    EXPECT_EQ(Loader().ReadXML(Key(row.url), "timestamp"), "T") << "a store records its timestamp";
    // CheckCache takes the address and works out the key itself, while ReadXML is given the key.
    // Had the missing timestamp not been added, this check would fail although the file had just
    // been written.
    EXPECT_TRUE(Loader().CheckCache(Kind::Bundle, row.url, "T")) << "the stored file counts as fresh";
    expected.items.emplace_back(Key(row.url), "T", "7", "5", "6");
  }
  EXPECT_EQ(SavedIndex(), expected) << "every attribute of each entry is recorded";
}

TEST_F(CacheTest, OnlyCacheKeysNameCachedFiles) {
  Hub();
  const std::string folder = Loader().GetSaveCachePath(Kind::Audio);
  const std::string key = Key("http://h/a.mp3");
  // The valid form is 16 lower-case hex digits, alone or with a dot and 1 to 8 characters. The
  // refused rows miss it by little: upper case, 15 digits, 17 digits, an empty extension, one of 9
  // characters, or a path behind a valid start.
  const std::pair<std::string, bool> names[] = {{key, true},
                                                {key + ".mp3", true},
                                                {key + ".12345678", true},
                                                {"../escape", false},
                                                {"../../escape.mp3", false},
                                                {key + "/../../escape", false},
                                                {key + ".mp3/../x", false},
                                                {key + ".", false},
                                                {key + ".123456789", false},
                                                {"3CD24FB0D6963F7D", false},
                                                {key.substr(1), false},
                                                {key + "0", false},
                                                {"http://h/a.mp3", false},
                                                {"", false}};
  const std::vector<std::uint8_t> bytes(3, 1);
  for (const auto& [name, valid] : names) {
    // A refused name gives no entry as the result, and the same name must then be unknown to the
    // index as well.
    const auto entry = Loader().AddToCache(bytes, name, folder, "1000", "http://h/a.mp3", "0", "0");
    EXPECT_EQ(entry.has_value(), valid)
        << "only a 16-hex cache key with a short extension names a cached file: " << name;
    EXPECT_EQ(Loader().ReadXML(name, "timestamp").has_value(), valid) << "and gets an index entry: " << name;
  }
  std::vector<std::string> files;
  // Walks the whole data folder and not just the cache root, so a file written one or two levels
  // up would be found too. It would appear in the list with a leading "..".
  for (const auto& entry : fs::recursive_directory_iterator(engine_.resources().persistentDataPath()))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), Root()).string());
  // A directory walk has no fixed order, so the names are sorted before they are compared.
  std::sort(files.begin(), files.end());
  // The list has no index file because no frame has run since the stores, and the index is saved
  // at the end of a frame.
  EXPECT_EQ(files,
            (std::vector<std::string>{"Audio/" + key, "Audio/" + key + ".12345678", "Audio/" + key + ".mp3"}))
      << "nothing is written outside the folder of the kind";
}

// Checks the two moments at which the index is written: the end of a frame with changes, and the
// end of the loader. A store made just before shutdown would otherwise leave a file without an
// entry.
TEST_F(CacheTest, IndexIsSavedOncePerFrameAndWhenTheLoaderEnds) {
  Hub();
  const std::string folder = Loader().GetSaveCachePath(Kind::Bundle);
  const std::vector<std::uint8_t> bytes(3, 1);
  Loader().AddToCache(bytes, Key("u1"), folder, "a", "u1", "0", "0");
  Loader().AddToCache(bytes, Key("u2"), folder, "a", "u2", "0", "0");
  EXPECT_FALSE(fs::exists(Root() + "/caches_info.xml")) << "stores of one frame are saved together";
  EXPECT_EQ(SavedIndex().items.size(), 2u) << "at the end of the frame";
  Loader().AddToCache(bytes, Key("u3"), folder, "a", "u3", "0", "0");
  // No frame runs between the store of "u3" and this call, so the entry can reach the disk in no
  // other way than through the loader's own end.
  platform::engine::EngineObject::DestroyImmediate(&Hub().gameObject());
  // The file is read directly, since SavedIndex would run a frame first and so blur what caused
  // the save.
  auto text = platform::io::Files::ReadText(Root() + "/caches_info.xml");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(Key("u3")), std::string::npos)
      << "a store not yet saved is saved when the loader ends";
  // The temporary files written on the way to the final ones must have been renamed or removed by
  // now.
  for (const auto& entry : fs::directory_iterator(Root()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
        << "no temporary file is left behind: " << entry.path();
}

TEST_F(CacheTest, OnlyHttpAddressesAreDownloaded) {
  // A valid bundle, so that getting none can be put down to the address and not to the content.
  const auto secret = engine_.resources().persistentDataPath() / "secret.bundle";
  { std::ofstream(secret, std::ios::binary) << BundleBytes("secret"); }
  auto [calls, bundle] = LoadBundle("file://" + secret.string(), "T");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(bundle) << "a file:// address from a resource list is not fetched";
  // A failed bundle load brings up the message box, while the refused picture after it is checked
  // just for giving nothing.
  EXPECT_EQ(boxes_.size(), 1u) << "the failed bundle asks for the message box";
  EXPECT_FALSE(LoadPicture("ftp://127.0.0.1/p.png"));
  EXPECT_EQ(SavedIndex().items.size(), 0u);

  // The local test folder of RESOURCES_URL is the one exception.
  LocalMode();
  // With this flag in local mode, addresses are resolved against the "vobj" folder in the data
  // folder, which is why the load below passes a bare file name.
  ResourceManager::m_TestResourcesDownload = true;
  fs::create_directories(engine_.resources().persistentDataPath() / "vobj");
  {
    std::ofstream(engine_.resources().persistentDataPath() / "vobj" / "t.bundle", std::ios::binary)
        << BundleBytes("t");
  }
  auto [calls2, local] = LoadBundle("t.bundle", "T");
  EXPECT_TRUE(local) << "the local test folder is read";
}

// The refused addresses try to leave the folder by plain dots, by percent-encoded dots and
// slashes, through a link, and with a NUL. What counts is where the decoded path ends up, so an
// address with ".." in it is accepted if it stays inside.
TEST_F(CacheTest, TestFolderAddressesResolveInsideTheFolder) {
  LocalMode();
  ResourceManager::m_TestResourcesDownload = true;
  const fs::path data = engine_.resources().persistentDataPath();
  const fs::path vobj = data / "vobj";
  fs::create_directories(vobj / "sub");
  // Both places outside the test folder hold a bundle that would load, so a wrongly accepted
  // address gives a bundle named "secret" and the row fails.
  fs::create_directories(data / "other");
  { std::ofstream(vobj / "t.bundle", std::ios::binary) << BundleBytes("t"); }
  { std::ofstream(data / "secret.bundle", std::ios::binary) << BundleBytes("secret"); }
  { std::ofstream(data / "other" / "secret.bundle", std::ios::binary) << BundleBytes("secret"); }
  // By its text "link/secret.bundle" stays inside the folder. It is the link's target that lies
  // outside, so comparing path text alone would let it through.
  fs::create_directory_symlink(data / "other", vobj / "link");

  using namespace std::string_literals;
  // A null name marks an address that must be refused. For example, "sub/%2e%2e/t.bundle" decodes
  // to "sub/../t.bundle", which is the bundle in the folder, while one more "%2e%2e" leads to the
  // data folder. The s suffix keeps the NUL inside the last two strings, which would otherwise end
  // there.
  const std::pair<std::string, const char*> rows[] = {
      {"t.bundle", "t"},
      {"sub/%2e%2e/t.bundle", "t"},
      {"%2e%2e/secret.bundle", nullptr},
      {"%2E%2E/secret.bundle", nullptr},
      {"sub/%2e%2e/%2e%2e/secret.bundle", nullptr},
      {"..%2fsecret.bundle", nullptr},
      {"%2e%2e%2fsecret.bundle", nullptr},
      {"../secret.bundle", nullptr},
      {"sub/../../secret.bundle", nullptr},
      {"link/secret.bundle", nullptr},
      {"%2e%2e/vobj/../secret.bundle", nullptr},
      {"t.bundle%00", nullptr},
      {"%zz/t.bundle", nullptr},
      // libcurl reads up to a NUL: the check saw "..\0x", the read took "..", the data folder.
      {"..\0x"s, nullptr},
      {"sub/..\0/t.bundle"s, nullptr},
  };
  for (const auto& [path, name] : rows) {
    SCOPED_TRACE(path);
    // Boxes pile up over the rows, so the count before the load is needed to see that this row
    // added exactly one.
    const std::size_t boxes = boxes_.size();
    auto calls = std::make_shared<int>(0);
    auto got = std::make_shared<Bundle>();
    Hub().LoadSrcFromAB(path, "T", [calls, got](Bundle b) {
      ++*calls;
      *got = b;
    });
    RunUntil([&] { return *calls > 0; }, 2000);
    // Further frames after the first callback give a second one the chance to show up in the
    // count.
    Frames(3);
    EXPECT_EQ(*calls, 1) << "every load of the test folder completes exactly once";
    if (name) {
      EXPECT_TRUE(*got && (*got)->name() == name) << "a file inside the test folder is read";
      continue;
    }
    EXPECT_FALSE(*got) << "an address that resolves outside the test folder is not read";
    EXPECT_EQ(boxes_.size(), boxes + 1) << "the refusal asks for the message box";
    // A failed EXPECT does not stop the test, so this guard keeps back() from being called on an
    // empty list when no box came.
    if (boxes_.size() > boxes) {
      EXPECT_NE(boxes_.back().find("inside the local test folder"), std::string::npos)
          << "the refusal says why: " << boxes_.back();
    }
    EXPECT_FALSE(fs::exists(Root() + "AssetBundle/" + Key(path))) << "nothing is stored";
  }
}

}  // namespace
}  // namespace worldtest
