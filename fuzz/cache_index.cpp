// The download cache's index "caches_info.xml" as the loader finds it on disk (written by an earlier run, a
// run killed while saving, a damaged disk or a hand edit), with one cached picture beside it; the resource
// hub's loader (with the hub's HTTP client, as the app has it) then serves the picture, stores a new file and
// saves the index, and the next run reads it again. A cached picture is decoded on a worker and handed over
// frames later; one whose entry does not record its size is dropped and downloaded again, here from a
// loopback server that answers the same picture. The picture's cache file name holds the server's port: the
// text "PICTURE" in an input stands for it.
//
// What must hold: a picture is handed over in a later frame, never in the call, exactly once and with the
// size it has, from the cache exactly when its entry records that size (else it is downloaded again), and
// then its entry records its size; a store is recorded with its size, whatever the index held; and the
// index the loader saved is one the next run reads as it was written (no index is moved aside), with the
// stored entry and a total that is a number.
#include <unistd.h>

#include <any>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/GlobalStatic.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/LoopbackServer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Files.h"
#include "platform/io/PngCodec.h"
#include "platform/render/Texture2D.h"
#include "world/ResourceLoader.h"
#include "world/ResourceManager.h"

namespace fs = std::filesystem;
using Kind = ResourceLoader::CacheSaveType;

namespace {

constexpr const char* kPicturePath = "/pictures/sign.png";
constexpr const char* kPictureMark = "PICTURE";
constexpr const char* kStoredUrl = "http://127.0.0.1/bundles/new.bundle";

// On a memory file system when there is one: every save syncs its file, and a disk makes that the run's cost.
const fs::path& DataFolder() {
  static const fs::path folder = [] {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "vessa-fuzz-cache-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  static const bool removedAtExit = [] {
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(folder, ec);
    });
    return true;
  }();
  (void)removedAtExit;
  return folder;
}

const std::vector<std::uint8_t>& Picture() {  // 3 x 2 pixels
  static const std::vector<std::uint8_t> png = *platform::io::PngCodec::Encode(
      platform::io::ImageBuffer{3, 2, 4, std::vector<std::uint8_t>(3 * 2 * 4, 200)});
  return png;
}

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The index records `n`: decimal digits that make `n` (leading zeros allowed).
bool Records(const std::optional<std::string>& text, int n) {
  if (!text || !IsNumber(*text)) return false;
  const std::size_t first = text->find_first_not_of('0');
  return (first == std::string::npos ? std::string("0") : text->substr(first)) == std::to_string(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vessa::fuzz::FreshApp app(true);
  std::error_code ec;
  fs::remove_all(DataFolder(), ec);
  fs::create_directories(DataFolder(), ec);
  app.engine().resources().SetPersistentDataPath(DataFolder());
  standins::cloud::kit::CloudKit& server = vessa::fuzz::LoopbackServer();
  server.ClearRequests();
  server.Respond("GET", kPicturePath,
                 standins::cloud::kit::KitResponse::Text(std::string(Picture().begin(), Picture().end())));
  const std::string pictureUrl = server.Url(kPicturePath);
  const std::string root = GlobalStatic::AssetCachesDir();
  const std::string pictureName = ResourceLoader::CacheFileName(Kind::Picture, pictureUrl);
  const std::string storedName = ResourceLoader::CacheFileName(Kind::Bundle, kStoredUrl);
  fs::create_directories(root + "Image", ec);
  platform::io::Files::WriteAtomically(root + "Image/" + pictureName, Picture());
  // The picture's file name holds the loopback server's port: an input names it "PICTURE".
  std::string index = vessa::fuzz::Text(data, size);
  for (std::size_t at = index.find(kPictureMark); at != std::string::npos;
       at = index.find(kPictureMark, at + pictureName.size()))
    index.replace(at, std::strlen(kPictureMark), pictureName);
  platform::io::Files::WriteAtomically(
      root + ResourceLoader::kIndexName,
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(index.data()), index.size()));

  {
    ResourceManager& hub = *ResourceManager::Instance();
    ResourceLoader& loader = *hub.m_ResourceLoader;
    const bool fresh = loader.CheckCache(Kind::Picture, pictureUrl, ResourceLoader::kFixedTimestamp);
    if (fresh) {
      const bool entryRight = Records(loader.ReadXML(pictureName, "width"), 3) &&
                              Records(loader.ReadXML(pictureName, "height"), 2);
      int calls = 0;
      int width = 0, height = 0;
      const bool served = loader.GetCache(Kind::Picture, pictureUrl, [&](const std::any& value) {
        ++calls;
        auto texture = std::any_cast<std::shared_ptr<platform::render::Texture2D>>(value);
        width = texture->width();
        height = texture->height();
      });
      FUZZ_REQUIRE(calls == 0, "a cached picture is handed over in a later frame, never in the call");
      // Frames until the hand-over: the decode on a worker, and a download again when the cached copy drops.
      app.RunFramesWhile([&] { return hub.IsloadingResource(); }, 5);
      FUZZ_REQUIRE(!hub.IsloadingResource(), "the load of a cached picture ends");
      FUZZ_REQUIRE(calls == (served ? 1 : 0),
                   "a served picture is handed over exactly once, a refused one never");
      if (served) {
        FUZZ_REQUIRE(width == 3 && height == 2, "a picture is handed over with the size it has");
        FUZZ_REQUIRE(Records(loader.ReadXML(pictureName, "width"), 3) &&
                         Records(loader.ReadXML(pictureName, "height"), 2),
                     "the entry of a picture handed over records its size");
        FUZZ_REQUIRE(
            server.requests().empty() == entryRight,
            "a cached picture is handed over from the cache exactly when its entry records its size, "
            "else it is downloaded again");
      }
    }
    const std::vector<std::uint8_t> bytes(17, 'b');
    auto entry =
        loader.AddToCache(bytes, storedName, loader.GetSaveCachePath(Kind::Bundle), "77", kStoredUrl, "", "");
    FUZZ_REQUIRE(entry.has_value(), "a cache file name is stored");
    FUZZ_REQUIRE(loader.ReadXML(storedName, "size") == "17", "a store records its size");
    FUZZ_REQUIRE(loader.ReadXML(storedName, "timestamp") == "77", "a store records its timestamp");
    loader.SaveIndex();
  }
  app.engine().RunFrame();  // the frame ends with nothing left to save

  // The next run.
  fs::remove(root + ResourceLoader::kBrokenIndexName, ec);
  auto& next = platform::engine::SceneObject::Create("ResourceLoader")->AddComponent<ResourceLoader>();
  FUZZ_REQUIRE(next.ReadXML(storedName, "size") == "17", "the saved index holds the stored entry");
  FUZZ_REQUIRE(next.ReadXML(storedName, "timestamp") == "77", "the saved index holds the stored timestamp");
  FUZZ_REQUIRE(!fs::exists(root + ResourceLoader::kBrokenIndexName, ec),
               "the saved index reads as it was written");
  const auto text = platform::io::Files::ReadText(root + ResourceLoader::kIndexName);
  FUZZ_REQUIRE(text.has_value(), "the index is saved");
  const auto document = platform::io::XmlDocument::TryParse(*text);
  FUZZ_REQUIRE(document.has_value(), "the saved index is XML");
  FUZZ_REQUIRE(IsNumber(document->root().attribute("size").value()), "the saved total is a number");
  return 0;
}
