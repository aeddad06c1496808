// The resource hub's loader: the download cache and the load queue. Reached only through ResourceManager.
//
// Cache: files under GlobalStatic::AssetCachesDir(), one folder per kind, each named by the cache key of its
// URL (audio and video keep a short extension), and the XML index "caches_info.xml" recording for each file
// the version text it was stored with, its size and, for pictures, its pixel size. A file is fresh while its
// recorded timestamp equals the expected one and the file exists. Only content that loads is stored (a
// bundle that opens, a picture that decodes, audio whose bytes the media layer recognises as the format its
// extension names); a cached file that no longer loads, or a picture whose size disagrees with its entry,
// is deleted with its entry (a picture is then downloaded again). Paths are built only from cache keys
// (16 hexadecimal digits, plus a short extension). The index is kept in memory and saved atomically
// (temporary file + rename) at the end of every frame in which it changed, and when the loader ends; an
// index file that cannot be read, that holds a size that is no number or whose size total no longer fits in
// 64 bits is moved aside to "caches_info.xml.broken", logged, and a new index is started. When the index is
// first read, temporary files of writes that a killed run left behind are removed.
//
// Pictures, downloaded or cached, are decoded on a worker job (a panorama picture takes several frames) and
// handed over on the main thread in a later frame.
//
// Queue: requests keyed by URL share one download; at most one download is in flight; finished downloads
// are stored in the cache and handed to every waiting caller. Copies of loaded templates are made one per
// frame, only while nothing is queued or downloading. The overall progress goes to
// m_FrameLoadProgressCallBack every frame while loads are outstanding.
//
// Threads: main thread only; download completions arrive on the main thread.
#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/HttpOperation.h"
#include "platform/io/XmlDocument.h"

namespace platform::engine {
class SceneObject;
}
namespace platform::render {
class Texture2D;
}
namespace platform::io {
class HttpClient;
struct HttpResult;
}  // namespace platform::io

class ResourceLoader : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { m_FrameLoadProgressCallBack = {}; }
  static constexpr bool kCloneable = false;

  enum class CacheSaveType { Bundle = 0, Video = 1, Picture = 2, Audio = 3 };
  enum class LoadType { Bundle = 0, Picture = 1, Audio = 2 };
  enum class CloneType { GameObject = 0 };

  static constexpr const char* kIndexName = "caches_info.xml";
  static constexpr const char* kBrokenIndexName = "caches_info.xml.broken";
  // Expected and stored timestamp of pictures and audio.
  static constexpr const char* kFixedTimestamp = "1000";
  static constexpr double kDownloadTimeoutSeconds = 600;

  // A callback taking one object: a std::shared_ptr<platform::io::ContentBundle> (empty for none), a
  // std::shared_ptr<platform::render::Texture2D>, or a std::string path / URL.
  using ObjectCallback = std::function<void(const std::any&)>;

  struct WaitForLoadInfo {
    std::string url;         // as the caller gave it: queue key and base of the cache key
    std::string uploadTime;  // expected timestamp of the first request
    std::vector<ObjectCallback> callback_list;
    LoadType loadType = LoadType::Bundle;
  };
  struct WaitForCloneInfo {
    platform::engine::Handle<platform::engine::SceneObject> origin;
    std::function<void(platform::engine::SceneObject*)> callback;
    CloneType cloneType = CloneType::GameObject;
  };

  // The load queue: entries keyed by URL in numbered places. A new entry takes the place freed most recently
  // (by an entry whose download started) or, when none is free, the next place after the last; entries are
  // served in the order of their places.
  class LoadQueue {
   public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    WaitForLoadInfo* Find(const std::string& url);
    // Adds a new entry (the URL must not be queued); answers its place.
    std::size_t Add(WaitForLoadInfo info);
    // The entry in the first occupied place, or nullptr.
    WaitForLoadInfo* First();
    // Removes the entry of `url`, freeing its place.
    void Remove(const std::string& url);
    // URLs in serving order.
    std::vector<std::string> Urls() const;

   private:
    std::vector<std::optional<WaitForLoadInfo>> places_;
    std::vector<std::size_t> free_;  // freed places, most recent last
    std::map<std::string, std::size_t> index_;
    std::size_t count_ = 0;
  };

  // --- Cache ---
  bool CheckCache(CacheSaveType kind, const std::string& url, const std::string& expected);
  // Reads a fresh file and calls back (a callback that is empty is not called). A bundle is answered at
  // once: false, after deleting the file and its index entry, when it does not load (the callback gets an
  // empty bundle). A picture is read and decoded on a worker job and answered on the main thread in a later
  // frame (true: the answer is on its way); when it does not load or its size is not the one its entry
  // records, the file and its entry are deleted and the picture is downloaded instead.
  bool GetCache(CacheSaveType kind, const std::string& url, const ObjectCallback& callback);
  // Writes the file and its entry; refuses (none, nothing written) a name that is no cache file name.
  // `inBackground` writes the file on the files' background writer (the entry at once).
  std::optional<std::filesystem::directory_entry> AddToCache(
      std::span<const std::uint8_t> bytes, const std::string& name, const std::string& folder,
      const std::string& timestamp, const std::string& url, const std::string& width,
      const std::string& height, bool inBackground = false);
  void WriteXML(const std::string& name, const std::string& timestamp, const std::string& size,
                const std::string& width, const std::string& height);
  std::optional<std::string> ReadXML(const std::string& name, const std::string& attribute);
  // Drops the entry `name` from the index (the total size keeps counting it); false when there is none.
  bool RemoveXML(const std::string& name);
  void ClearCache();
  bool CheckFileExists(const std::string& folder, const std::string& name);
  std::string GetSaveCachePath(CacheSaveType kind) const;
  // The URL's extension: the text after its last "." when that is 1 to 8 ASCII letters or digits, else "".
  static std::string GetUrlType(const std::string& url);
  // The file name of `url` in the folder of `kind`: the cache key, plus "." + extension for audio and video;
  // "" (nothing is cached) when the key helper answers anything but 16 hexadecimal digits.
  static std::string CacheFileName(CacheSaveType kind, const std::string& url);
  static const char* KindName(CacheSaveType kind);
  // Saves the index now when it changed since the last save.
  void SaveIndex();
  std::filesystem::path IndexPath() const;

  // --- Loads ---
  void LoadSrcFromAB(const std::string& url, const std::string& uploadTime, ObjectCallback callback);
  void LoadPicture(const std::string& url, ObjectCallback callback);
  void LoadAudio(const std::string& url, ObjectCallback callback);
  void LoadVideo(const std::string& url, ObjectCallback callback);
  void CloneTemplate(platform::engine::SceneObject* origin,
                     std::function<void(platform::engine::SceneObject*)> callback);
  bool IsloadingResource() const;
  // A load of `url` is queued or downloading: its answer may still come (a failed download never answers).
  bool IsLoading(const std::string& url) const;
  void StopDownLoad(const std::string& url);
  void StopAllDownLoad() {}

  void Update() override;
  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // Progress (0..1), a second value (always 1) and a text; installed by the main screen and test scene.
  static inline std::function<void(float, float, const std::string&)> m_FrameLoadProgressCallBack;

  LoadQueue wfl_dic;
  std::map<std::string, platform::io::HttpOperation> uwr_list;  // full URL -> download in flight
  std::deque<WaitForCloneInfo> wfc_list;
  int src_all_count = 0;

  // Set by the hub when it adds the loader.
  platform::io::HttpClient* client = nullptr;

 private:
  void Load(LoadType type, CacheSaveType kind, const char* logName, const std::string& url,
            const std::string& expected, ObjectCallback callback);
  void CloneStep();
  void LoadingStep();
  void ProgressStep();
  void StartDownload(WaitForLoadInfo info);
  void FinishDownload(const WaitForLoadInfo& info, const std::string& fullUrl,
                      const platform::io::HttpResult& result);
  void Complete(const WaitForLoadInfo& info, const std::any& value);
  // Queues a download of `url` (joining a queued one of the same URL).
  void Enqueue(LoadType type, const std::string& url, const std::string& expected, ObjectCallback callback);
  // Decodes the picture file at `path`, or `bytes` when given, on a worker job into a texture of its own,
  // writes `bytes` to the file `storeAs` (when given) once they decode, and hands the texture to `done` on
  // the main thread (none, with the reason, when it does not load; a texture with a reason when it could not
  // be stored).
  static void DecodePicture(
      std::string path, std::shared_ptr<const std::string> bytes, std::string storeAs,
      std::function<void(std::shared_ptr<platform::render::Texture2D>, const std::string&)> done);
  static void CallBack(const ObjectCallback& callback, const std::any& value);
  // Deletes a cached file that failed to load and its entry, and logs what happened to the file (a removal
  // the storage refuses leaves it, and is said so).
  void DropBrokenCache(const std::string& folder, const std::string& name, const std::string& url,
                       const std::string& why);

  pugi::xml_node IndexRoot();  // loads or starts the index
  // Moves the index file aside, reports `why` with the debug-log prefix `report` and starts an empty index.
  void StartFreshIndex(const std::string& report, const std::string& why);
  void SweepTemporaryFiles();
  static std::string FailureText(const std::string& fullUrl, const platform::io::HttpResult& result);

  pugi::xml_node FindItem(const std::string& name);

  std::optional<platform::io::XmlDocument> caches_info;
  // First index entry of each name (look-ups take the first match); rebuilt when the index is loaded.
  std::unordered_map<std::string, pugi::xml_node> itemsByName_;
  bool indexDirty_ = false;
  // Failures of background writes, as reported (the writer thread adds, SaveIndex takes and reports).
  struct WriteErrors {
    void Add(std::string error) {
      std::lock_guard lock(mutex);
      errors.push_back(std::move(error));
    }
    std::vector<std::string> Take() {
      std::lock_guard lock(mutex);
      return std::exchange(errors, {});
    }
    std::mutex mutex;
    std::vector<std::string> errors;
  };
  std::shared_ptr<WriteErrors> indexWriteErrors_ = std::make_shared<WriteErrors>();
  std::uint64_t downloadSerial_ = 0;
  int decodesInFlight_ = 0;                              // pictures being decoded (downloaded or cached)
  std::map<std::string, std::uint64_t> inFlightSerial_;  // full URL -> serial of the download in uwr_list
};
