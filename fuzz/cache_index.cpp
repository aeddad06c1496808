// The download cache's index "caches_info.xml" as the loader finds it on disk (written by an earlier run, a
// run killed while saving, a damaged disk or a hand edit), with one cached picture beside it; the loader then
// serves the picture, stores a new file and saves the index, and the next run reads it again.
//
// What must hold: a picture is served only with the size it has, and then exactly once; a picture that is
// not served is dropped from the index; a store is recorded with its size, whatever the index held; and the
// index the loader saved is one the next run reads as it was written (no index is moved aside), with the
// stored entry and a total that is a number.
#include <unistd.h>

#include <any>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/GlobalStatic.h"
#include "fuzz/support/FuzzCheck.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Files.h"
#include "platform/io/PngCodec.h"
#include "platform/render/Texture2D.h"
#include "world/ResourceLoader.h"

namespace fs = std::filesystem;
using Kind = ResourceLoader::CacheSaveType;

namespace {

constexpr const char* kPictureUrl = "http://127.0.0.1/pictures/sign.png";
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vessa::fuzz::FreshApp app(true);
  std::error_code ec;
  fs::remove_all(DataFolder(), ec);
  fs::create_directories(DataFolder(), ec);
  app.engine().resources().SetPersistentDataPath(DataFolder());
  const std::string root = GlobalStatic::AssetCachesDir();
  const std::string pictureName = ResourceLoader::CacheFileName(Kind::Picture, kPictureUrl);
  const std::string storedName = ResourceLoader::CacheFileName(Kind::Bundle, kStoredUrl);
  fs::create_directories(root + "Image", ec);
  platform::io::Files::WriteAtomically(root + "Image/" + pictureName, Picture());
  platform::io::Files::WriteAtomically(root + ResourceLoader::kIndexName,
                                       std::span<const std::uint8_t>(data, size));

  {
    auto& loader = platform::engine::SceneObject::Create("ResourceLoader")->AddComponent<ResourceLoader>();
    const bool fresh = loader.CheckCache(Kind::Picture, kPictureUrl, ResourceLoader::kFixedTimestamp);
    if (fresh) {
      int calls = 0;
      int width = 0, height = 0;
      const bool served = loader.GetCache(Kind::Picture, kPictureUrl, [&](const std::any& value) {
        ++calls;
        auto texture = std::any_cast<std::shared_ptr<platform::render::Texture2D>>(value);
        width = texture->width();
        height = texture->height();
      });
      FUZZ_REQUIRE(calls == (served ? 1 : 0),
                   "a served picture calls back exactly once, a refused one never");
      if (served) {
        FUZZ_REQUIRE(width == 3 && height == 2, "a picture is served with the size it has");
        FUZZ_REQUIRE(
            loader.ReadXML(pictureName, "width") == "3" && loader.ReadXML(pictureName, "height") == "2",
            "a picture is served only when its entry records that size");
      } else {
        FUZZ_REQUIRE(!loader.CheckCache(Kind::Picture, kPictureUrl, ResourceLoader::kFixedTimestamp),
                     "a picture that is not served is no longer cached");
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
  app.engine().RunFrame();  // the first loader goes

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
