#include "world/ResourceLoader.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "foundation/GlobalStatic.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemporaryFiles.h"
#include "platform/engine/WorkerPool.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/media/AudioFileFormat.h"
#include "platform/render/Texture2D.h"
#include "world/ResourceManager.h"

namespace fs = std::filesystem;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::io::ContentBundle;
using platform::io::HttpResult;
using platform::render::Texture2D;

namespace {

// Removes a cached file that must not be served. A removal the storage refuses (a read-only data folder) must
// not end the load: it goes to the debug log as the cache's other failures do, and the load goes on to the
// download, whose store then fails on its own terms ("createFile error:"), so the caller is still answered.
// Answers the refusal's reason, or "" when the file is gone.
std::string DeleteCachedFile(const std::string& folder, const std::string& name) {
  try {
    GlobalStatic::DeleteFile(folder, name);
    return {};
  } catch (const std::exception& e) {
    StaticEventCall::AddUIDebugMsg(std::string("deleteFile error:") + e.what());
    return e.what();
  }
}

std::span<const std::uint8_t> BytesOf(const std::string& body) {
  return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

// A size or pixel count of the index: decimal digits only, within 64 bits; none otherwise.
std::optional<std::int64_t> ParseCount(std::string_view text) {
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text)
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  return static_cast<std::int64_t>(n);
}

std::int64_t ParseSize(const char* text) {
  const auto n = ParseCount(text);
  if (!n) throw std::invalid_argument(std::string("size is no number: ") + text);
  return *n;
}

// The only names the loader builds a path from: a cache key (16 lower-case hexadecimal digits), optionally
// followed by "." and the 1 to 8 letters or digits of an extension.
bool IsCacheFileName(std::string_view name) {
  constexpr std::size_t kKeyLength = 16;
  if (name.size() < kKeyLength) return false;
  for (char c : name.substr(0, kKeyLength)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  if (name.size() == kKeyLength) return true;
  const std::string_view ext = name.substr(kKeyLength + 1);
  if (name[kKeyLength] != '.' || ext.empty() || ext.size() > 8) return false;
  return std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Why a parsed index cannot be used, or "" when it can.
std::string IndexFault(const platform::io::XmlDocument& document) {
  const pugi::xml_node data = document.root();
  if (std::string(data.name()) != "data") return "has no document element data";
  // Sizes feed the 64-bit total on every store; one that is no number would fail every store from then on.
  if (!ParseCount(data.attribute("size").value()))
    return std::string("has a total size that is no number: \"") + data.attribute("size").value() + "\"";
  for (pugi::xml_node item = data.first_child(); item; item = item.next_sibling()) {
    if (!ParseCount(item.attribute("size").value()))
      return std::string("has an entry size that is no number: \"") + item.attribute("size").value() + "\"";
  }
  return "";
}

// Why downloaded bytes would not play as the cached audio file `name`, or "" when they would: the checks
// of the media layer's clip loader (a format it knows, and the one the file's extension names, if any).
std::string NoAudioReason(std::span<const std::uint8_t> bytes, const std::string& name) {
  using platform::media::AudioFileFormat;
  using platform::media::AudioType;
  const auto header = AudioFileFormat::Parse(bytes);
  if (!header) return "the answer is no audio";
  const AudioType named = AudioFileFormat::FromExtension(name);
  if (named != AudioType::UNKNOWN && named != header->type)
    return "the answer is " + std::string(platform::media::AudioTypeName(header->type)) +
           " audio but the address names " + std::string(platform::media::AudioTypeName(named));
  return "";
}

// Whether an index entry's recorded size is the one the decoded picture has.
bool SameSize(const std::optional<std::string>& recorded, int actual) {
  const auto n = recorded ? ParseCount(*recorded) : std::nullopt;
  return n && *n == actual;
}

}  // namespace

// --- Load queue places -----------------------------------------------------------------------------------

ResourceLoader::WaitForLoadInfo* ResourceLoader::LoadQueue::Find(const std::string& url) {
  auto it = index_.find(url);
  return it == index_.end() ? nullptr : &*places_[it->second];
}

std::size_t ResourceLoader::LoadQueue::Add(WaitForLoadInfo info) {
  std::size_t place;
  if (!free_.empty()) {
    place = free_.back();
    free_.pop_back();
  } else {
    place = places_.size();
    places_.emplace_back();
  }
  index_[info.url] = place;
  places_[place] = std::move(info);
  ++count_;
  return place;
}

ResourceLoader::WaitForLoadInfo* ResourceLoader::LoadQueue::First() {
  for (auto& place : places_) {
    if (place) return &*place;
  }
  return nullptr;
}

void ResourceLoader::LoadQueue::Remove(const std::string& url) {
  auto it = index_.find(url);
  if (it == index_.end()) return;
  places_[it->second].reset();
  free_.push_back(it->second);
  index_.erase(it);
  --count_;
}

std::vector<std::string> ResourceLoader::LoadQueue::Urls() const {
  std::vector<std::string> urls;
  for (const auto& place : places_) {
    if (place) urls.push_back(place->url);
  }
  return urls;
}

// --- Cache -----------------------------------------------------------------------------------------------

const char* ResourceLoader::KindName(CacheSaveType kind) {
  switch (kind) {
    case CacheSaveType::Bundle:
      return "Bundle";
    case CacheSaveType::Video:
      return "Video";
    case CacheSaveType::Picture:
      return "Picture";
    case CacheSaveType::Audio:
      return "Audio";
  }
  return "Unknown";
}

std::string ResourceLoader::GetSaveCachePath(CacheSaveType kind) const {
  const std::string root = GlobalStatic::AssetCachesDir();
  switch (kind) {
    case CacheSaveType::Bundle:
      return root + "AssetBundle/";
    case CacheSaveType::Video:
      return root + "Video/";
    case CacheSaveType::Picture:
      return root + "Image/";
    case CacheSaveType::Audio:
      return root + "Audio/";
  }
  return "";
}

std::string ResourceLoader::GetUrlType(const std::string& url) {
  const auto dot = url.find_last_of('.');
  if (dot == std::string::npos) return "";
  const std::string ext = url.substr(dot + 1);
  // Only a short plain extension is kept: anything else ("/", "..", a query) could name a path outside the
  // cache folder.
  if (ext.empty() || ext.size() > 8) return "";
  for (unsigned char c : ext) {
    if (!std::isalnum(c)) return "";
  }
  return ext;
}

std::string ResourceLoader::CacheFileName(CacheSaveType kind, const std::string& url) {
  std::string name = GlobalStatic::StrToMD5(url);
  if (kind == CacheSaveType::Video || kind == CacheSaveType::Audio) {
    const std::string ext = GetUrlType(url);
    if (!ext.empty()) name += "." + ext;
  }
  // The key helper answers its input when hashing fails; a URL must never become a path.
  if (!IsCacheFileName(name)) {
    VireLog::LogError("ResourceLoader no cache key for: " + url);
    return "";
  }
  return name;
}

fs::path ResourceLoader::IndexPath() const {
  return fs::path(GlobalStatic::AssetCachesDir() + "/" + kIndexName);
}

bool ResourceLoader::CheckFileExists(const std::string& folder, const std::string& name) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) fs::create_directories(folder, ec);
  // Through Files, which waits for a store of the file still being written in the background.
  return platform::io::Files::IsRegularFile(folder + "//" + name);
}

void ResourceLoader::SweepTemporaryFiles() {
  // A run killed while writing leaves the temporary file of that write beside its target; nothing else
  // would ever remove it. Only the index and the kind folders are the loader's: other writers share the
  // root's subfolders (logs, photos).
  const auto sweep = [](const fs::path& folder, std::string_view onlyOf) {
    for (const auto& [path, refusal] : platform::engine::TemporaryFiles::RemoveLeftovers(folder, onlyOf)) {
      if (refusal.empty())
        VireLog::Log("ResourceLoader removed the temporary file of an unfinished write: " + path.string());
      else
        VireLog::LogError("ResourceLoader cannot remove the temporary file of an unfinished write: " +
                          path.string() + ": " + refusal);
    }
  };
  sweep(IndexPath().parent_path(), kIndexName);
  for (CacheSaveType kind :
       {CacheSaveType::Bundle, CacheSaveType::Video, CacheSaveType::Picture, CacheSaveType::Audio})
    sweep(GetSaveCachePath(kind), "");
}

void ResourceLoader::StartFreshIndex(const std::string& report, const std::string& why) {
  // Keep the old file for inspection and start over; files without an entry count as not cached and are
  // replaced by the next download.
  const fs::path path = IndexPath();
  const fs::path aside = path.parent_path() / kBrokenIndexName;
  std::error_code ec;
  std::string moved = "; there is no index file";
  if (fs::exists(path, ec)) {
    fs::rename(path, aside, ec);
    moved = "; moved aside to " + aside.string() + (ec ? " (failed: " + ec.message() + ")" : "");
  }
  const std::string message = "cache index " + path.string() + " " + why + moved + " and started a new index";
  VireLog::LogError(message);
  StaticEventCall::AddUIDebugMsg(report + message);
  caches_info.emplace();
  caches_info->document().append_child("data").append_attribute("size") = "0";
  itemsByName_.clear();
  indexDirty_ = true;
}

pugi::xml_node ResourceLoader::IndexRoot() {
  if (!caches_info) {
    // An earlier loader's index save may still be on the files' background writer: its temporary file is
    // no leftover of a killed write, and the index it renames into place is the one to read.
    platform::io::Files::FinishBackgroundWrites();
    SweepTemporaryFiles();
    const fs::path path = IndexPath();
    std::error_code ec;
    if (fs::exists(path, ec)) {
      auto text = platform::io::Files::ReadText(path);
      std::optional<platform::io::XmlDocument> document;
      if (text) document = platform::io::XmlDocument::TryParse(*text);
      const std::string fault = !document ? "is not readable XML" : IndexFault(*document);
      // A run killed while saving, a damaged disk or a hand edit must not disable the cache.
      if (fault.empty())
        caches_info = std::move(document);
      else
        StartFreshIndex("ReadXML error:", fault);
    }
    if (!caches_info) {
      caches_info.emplace();
      caches_info->document().append_child("data").append_attribute("size") = "0";
    }
    itemsByName_.clear();
    for (pugi::xml_node item = caches_info->root().first_child(); item; item = item.next_sibling())
      itemsByName_.emplace(item.attribute("name").value(), item);  // keeps the first of a name
  }
  return caches_info->root();
}

pugi::xml_node ResourceLoader::FindItem(const std::string& name) {
  IndexRoot();
  auto it = itemsByName_.find(name);
  return it == itemsByName_.end() ? pugi::xml_node() : it->second;
}

std::optional<std::string> ResourceLoader::ReadXML(const std::string& name, const std::string& attribute) {
  try {
    if (pugi::xml_node item = FindItem(name)) return std::string(item.attribute(attribute.c_str()).value());
  } catch (const std::exception& e) {
    StaticEventCall::AddUIDebugMsg(std::string("ReadXML error:") + e.what());
  }
  return std::nullopt;
}

void ResourceLoader::WriteXML(const std::string& name, const std::string& timestamp, const std::string& size,
                              const std::string& width, const std::string& height) {
  try {
    const std::int64_t newSize = ParseSize(size.c_str());
    pugi::xml_node data = IndexRoot();
    pugi::xml_node found = FindItem(name);
    // Sizes are checked numbers (IndexRoot), so only the sum can fail: a total that no longer fits is as
    // untrustworthy as an unreadable index.
    std::int64_t total = ParseSize(data.attribute("size").value());
    const std::int64_t oldSize = found ? ParseSize(found.attribute("size").value()) : 0;
    if (__builtin_add_overflow(total - oldSize, newSize, &total) || total < 0) {
      StartFreshIndex("writeXML error:", "has a size total that does not add up with " + size + " more");
      data = IndexRoot();
      found = pugi::xml_node();
      total = newSize;
    }
    if (found) {
      // An entry read from disk may lack an attribute (a hand edit, another writer); assigning to a missing
      // attribute would change nothing and leave the store unrecorded.
      const auto set = [&found](const char* attribute, const std::string& value) {
        pugi::xml_attribute a = found.attribute(attribute);
        if (!a) a = found.append_attribute(attribute);
        a = value.c_str();
      };
      set("timestamp", timestamp);
      set("width", width);
      set("height", height);
      set("size", size);
      data.attribute("size") = std::to_string(total).c_str();
    } else {
      pugi::xml_node item = data.append_child("item");
      item.append_attribute("name") = name.c_str();
      item.append_attribute("timestamp") = timestamp.c_str();
      item.append_attribute("size") = size.c_str();
      item.append_attribute("width") = width.c_str();
      item.append_attribute("height") = height.c_str();
      itemsByName_.emplace(name, item);
      data.attribute("size") = std::to_string(total).c_str();
    }
    indexDirty_ = true;
  } catch (const std::exception& e) {
    StaticEventCall::AddUIDebugMsg(std::string("writeXML error:") + e.what());
  }
}

bool ResourceLoader::RemoveXML(const std::string& name) {
  pugi::xml_node data = IndexRoot();
  pugi::xml_node item = FindItem(name);
  if (!item) return false;
  data.remove_child(item);
  itemsByName_.erase(name);
  // A later entry of the same name (a hand-edited index) becomes the one found.
  for (pugi::xml_node next = data.first_child(); next; next = next.next_sibling()) {
    if (name == next.attribute("name").value()) {
      itemsByName_.emplace(name, next);
      break;
    }
  }
  indexDirty_ = true;
  return true;
}

void ResourceLoader::SaveIndex() {
  // Background writes (the index, bundles) that failed are reported here, on the main thread.
  for (const std::string& message : indexWriteErrors_->Take())
    StaticEventCall::AddUIDebugMsg(message);
  if (!indexDirty_ || !caches_info) return;
  indexDirty_ = false;
  const fs::path path = IndexPath();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // Written off the frame (the write is flushed to disk); a read of the index waits for it.
  const std::string text = caches_info->ToString();
  platform::io::Files::WriteAtomicallyInBackground(path, std::vector<std::uint8_t>(text.begin(), text.end()),
                                                   [errors = indexWriteErrors_](const std::string& error) {
                                                     if (!error.empty())
                                                       errors->Add("writeXML error:" + error);
                                                   });
}

bool ResourceLoader::CheckCache(CacheSaveType kind, const std::string& url, const std::string& expected) {
  VireLog::Log("ResourceLoader CheckCache url: " + url + " saveType: " + KindName(kind) +
               " uploadTime: " + expected);
  const std::string folder = GetSaveCachePath(kind);
  if (folder.empty()) return false;
  const std::string name = CacheFileName(kind, url);
  if (name.empty()) return false;
  const auto recorded = ReadXML(name, "timestamp");
  if (!recorded || recorded->empty()) {
    if (CheckFileExists(folder, name)) DeleteCachedFile(folder, name);
    return false;
  }
  std::optional<std::string> wanted = expected;
  if (kind == CacheSaveType::Bundle && !ResourceManager::m_OpenCloudService())
    wanted = ResourceManager::GetAbTimeStamp(url);
  const bool exists = CheckFileExists(folder, name);
  if (wanted && *recorded == *wanted) {
    if (!exists) return false;
    VireLog::Log("load resource from cache :" + url);
    return true;
  }
  if (exists) DeleteCachedFile(folder, name);
  VireLog::Log("the cache is out of date,delete it: " + url);
  return false;
}

void ResourceLoader::DropBrokenCache(const std::string& folder, const std::string& name,
                                     const std::string& url, const std::string& why) {
  const std::string refusal = DeleteCachedFile(folder, name);
  RemoveXML(name);
  if (refusal.empty())
    VireLog::Log("ResourceLoader cached file does not load, deleted: " + url + " " + why);
  else
    VireLog::Log("ResourceLoader cached file does not load and could not be deleted (" + refusal +
                 "); its entry is dropped: " + url + " " + why);
}

bool ResourceLoader::GetCache(CacheSaveType kind, const std::string& url, const ObjectCallback& callback) {
  VireLog::Log("ResourceLoader GetCache url: " + url + " saveType: " + KindName(kind));
  const std::string folder = GetSaveCachePath(kind);
  const std::string name = CacheFileName(kind, url);
  if (folder.empty() || name.empty()) return false;
  switch (kind) {
    case CacheSaveType::Bundle: {
      ResourceManager::ShowResLoaingAni(0.5f);
      std::string why;
      auto bundle = ContentBundle::LoadFromFile(folder + name, &why);
      if (!bundle) DropBrokenCache(folder, name, url, why);
      if (callback) callback(bundle);
      return bundle != nullptr;
    }
    case CacheSaveType::Picture: {
      // A panorama picture takes several frames to read and decode: that runs on a worker job, and the
      // texture is handed over on the main thread. A file that does not load is then downloaded again.
      Handle<ResourceLoader> self(this);
      ++decodesInFlight_;
      DecodePicture(
          folder + name, {}, {},
          [self, folder, name, url, callback](std::shared_ptr<Texture2D> texture, const std::string& why) {
            ResourceLoader* loader = self.get();
            if (!loader) return;
            --loader->decodesInFlight_;
            if (!texture) {
              loader->DropBrokenCache(folder, name, url, why);
              loader->Enqueue(LoadType::Picture, url, kFixedTimestamp, callback);
              return;
            }
            // Every picture gets a texture of its own: callers keep them (by address) side by side. Its size
            // comes from the decoded picture; the entry's size is only compared, never allocated.
            const auto width = loader->ReadXML(name, "width");
            const auto height = loader->ReadXML(name, "height");
            if (!SameSize(width, texture->width()) || !SameSize(height, texture->height())) {
              loader->DropBrokenCache(folder, name, url,
                                      "recorded size " + width.value_or("") + "x" + height.value_or("") +
                                          ", picture " + std::to_string(texture->width()) + "x" +
                                          std::to_string(texture->height()));
              loader->Enqueue(LoadType::Picture, url, kFixedTimestamp, callback);
              return;
            }
            if (callback) loader->CallBack(callback, texture);
          });
      return true;
    }
    case CacheSaveType::Audio:
    case CacheSaveType::Video:
      if (callback) callback(folder + name);
      return true;
  }
  return false;
}

std::optional<fs::directory_entry> ResourceLoader::AddToCache(
    std::span<const std::uint8_t> bytes, const std::string& name, const std::string& folder,
    const std::string& timestamp, const std::string& url, const std::string& width, const std::string& height,
    bool inBackground) {
  (void)url;  // not recorded
  VireLog::Log("ResourceLoader AddToCache: save_name: " + name + " save_path: " + folder +
               " timestamp: " + timestamp);
  if (!IsCacheFileName(name)) {
    VireLog::LogError("ResourceLoader AddToCache refused: \"" + name + "\" is no cache file name");
    return std::nullopt;
  }
  std::optional<fs::directory_entry> entry;
  if (inBackground) {
    // The flushed write of a bundle of megabytes takes a frame's time: it is written off the frame, and a
    // read of the file (through Files) waits for it. A write that fails is reported as CreateFile reports
    // it, and the file, missing, is downloaded again next time.
    std::error_code ec;
    fs::create_directories(folder, ec);
    platform::io::Files::WriteAtomicallyInBackground(
        folder + name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
        [errors = indexWriteErrors_, name](const std::string& error) {
          if (!error.empty()) errors->Add("createFile error:" + error);
        });
    entry = fs::directory_entry(folder + name);
  } else {
    entry = GlobalStatic::CreateFile(folder, name, bytes);
  }
  WriteXML(name, timestamp, std::to_string(bytes.size()), width, height);
  return entry;
}

void ResourceLoader::ClearCache() {
  const std::string root = GlobalStatic::AssetCachesDir();
  for (const char* folder : {"Image/", "Text/", "Video/", "AssetBundle/"})
    platform::io::Files::RemoveAll(root + folder);
  platform::io::Files::RemoveAll(root);
  // The index in memory stays; it is saved again with the next store.
  indexDirty_ = false;
}

// --- Loads -----------------------------------------------------------------------------------------------

void ResourceLoader::Load(LoadType type, CacheSaveType kind, const char* logName, const std::string& url,
                          const std::string& expected, ObjectCallback callback) {
  const bool fresh = CheckCache(kind, url, expected);
  VireLog::Log(std::string("ResourceLoader ") + logName + " CheckCache: " + (fresh ? "true" : "false"));
  // A cached picture is answered later, from its decoding job, which downloads it when it does not load.
  // (A bundle that does not load has been answered with none already.)
  if (fresh && GetCache(kind, url, callback)) return;
  if (fresh && kind != CacheSaveType::Picture) return;
  Enqueue(type, url, expected, std::move(callback));
}

void ResourceLoader::Enqueue(LoadType type, const std::string& url, const std::string& expected,
                             ObjectCallback callback) {
  if (WaitForLoadInfo* queued = wfl_dic.Find(url)) {
    queued->callback_list.push_back(std::move(callback));
    return;
  }
  WaitForLoadInfo info;
  info.url = url;
  info.uploadTime = expected;
  info.loadType = type;
  info.callback_list.push_back(std::move(callback));
  wfl_dic.Add(std::move(info));
  ++src_all_count;
}

void ResourceLoader::LoadSrcFromAB(const std::string& url, const std::string& uploadTime,
                                   ObjectCallback callback) {
  Load(LoadType::Bundle, CacheSaveType::Bundle, "LoadSrcFromAB", url, uploadTime, std::move(callback));
}

void ResourceLoader::LoadPicture(const std::string& url, ObjectCallback callback) {
  Load(LoadType::Picture, CacheSaveType::Picture, "LoadPicture", url, kFixedTimestamp, std::move(callback));
}

void ResourceLoader::LoadAudio(const std::string& url, ObjectCallback callback) {
  Load(LoadType::Audio, CacheSaveType::Audio, "LoadAudio", url, kFixedTimestamp, std::move(callback));
}

void ResourceLoader::LoadVideo(const std::string& url, ObjectCallback callback) {
  if (callback) callback(url);
}

void ResourceLoader::CloneTemplate(SceneObject* origin, std::function<void(SceneObject*)> callback) {
  WaitForCloneInfo info;
  info.origin = Handle<SceneObject>(origin);
  info.callback = std::move(callback);
  wfc_list.push_back(std::move(info));
}

bool ResourceLoader::IsloadingResource() const {
  return !uwr_list.empty() || !wfl_dic.empty() || !wfc_list.empty() || decodesInFlight_ > 0;
}

bool ResourceLoader::IsLoading(const std::string& url) const {
  if (uwr_list.count(url) > 0) return true;
  const std::vector<std::string> queued = wfl_dic.Urls();
  return std::find(queued.begin(), queued.end(), url) != queued.end();
}

void ResourceLoader::DecodePicture(std::string path, std::shared_ptr<const std::string> bytes,
                                   std::string storeAs,
                                   std::function<void(std::shared_ptr<Texture2D>, const std::string&)> done) {
  platform::engine::Engine& engine = platform::engine::Engine::Current();
  platform::engine::MainThreadQueue* mainThread = &engine.mainThread();
  engine.workers().Schedule([path = std::move(path), bytes = std::move(bytes), storeAs = std::move(storeAs),
                             done = std::move(done), mainThread]() mutable {
    std::shared_ptr<Texture2D> texture;
    std::string why;
    std::optional<std::vector<std::uint8_t>> read;
    if (!bytes) read = platform::io::Files::ReadBytes(path);
    if (!bytes && !read) {
      why = "unreadable";
    } else {
      // The texture is not shared until it reaches the main thread, so it may be made here.
      auto decoded = std::make_shared<Texture2D>(2, 2);
      std::string refusal;
      const bool loaded = bytes ? decoded->LoadImage(BytesOf(*bytes), false, &refusal)
                                : decoded->LoadImage(*read, false, &refusal);
      if (loaded)
        texture = std::move(decoded);
      else
        why = "no picture: " + refusal;
    }
    // Only a picture that decodes is stored: an error page answered with 200 must not be cached.
    if (texture && bytes && !storeAs.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(storeAs).parent_path(), ec);
      std::string error;
      if (!platform::io::Files::WriteAtomically(storeAs, BytesOf(*bytes), &error))
        why = "cannot store: " + error;
    }
    mainThread->Post(
        [done = std::move(done), texture = std::move(texture), why = std::move(why)] { done(texture, why); });
  });
}

void ResourceLoader::CallBack(const ObjectCallback& callback, const std::any& value) {
  try {
    callback(value);
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("ResourceLoader load callback error: ") + e.what());
  }
}

void ResourceLoader::StopDownLoad(const std::string& url) {
  for (auto it = uwr_list.begin(); it != uwr_list.end();) {
    if (it->first == url) {
      it->second.Abort();
      inFlightSerial_.erase(it->first);
      it = uwr_list.erase(it);
    } else {
      ++it;
    }
  }
}

// --- Frame steps -----------------------------------------------------------------------------------------

void ResourceLoader::Update() {
  VireLog::TestLog("ResourceLoader.Update start.");
  if (wfl_dic.empty() && uwr_list.empty()) CloneStep();
  LoadingStep();
  ProgressStep();
  VireLog::TestLog("ResourceLoader.Update end.");
}

void ResourceLoader::LateUpdate() {
  SaveIndex();
}

void ResourceLoader::OnApplicationPause(bool paused) {
  if (paused) SaveIndex();
}

void ResourceLoader::OnApplicationQuit() {
  SaveIndex();
}

void ResourceLoader::OnDestroy() {
  SaveIndex();
}

void ResourceLoader::CloneStep() {
  if (wfc_list.empty()) return;
  ResourceManager::ShowResLoaingAni(0.5f);
  WaitForCloneInfo info = std::move(wfc_list.front());
  wfc_list.pop_front();
  SceneObject* origin = info.origin.get();
  if (!origin) return;  // destroyed template: dropped without a callback
  try {
    auto copy = platform::engine::EngineObject::Instantiate(*origin);
    if (info.callback) info.callback(copy.get());
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("check clonelist error. ") + e.what());
  }
}

void ResourceLoader::LoadingStep() {
  if (wfl_dic.empty() || !uwr_list.empty()) return;
  WaitForLoadInfo info = *wfl_dic.First();
  wfl_dic.Remove(info.url);
  StartDownload(std::move(info));
}

void ResourceLoader::ProgressStep() {
  if (src_all_count == 0) return;
  const auto queued = static_cast<int>(wfl_dic.size());
  const auto inFlight = static_cast<int>(uwr_list.size());
  float sum = 0.0f;
  for (const auto& [url, operation] : uwr_list) {
    if (!operation) {
      VireLog::Log("ResourceLoader::UpdateProgress uwr_list[i] = null");
      sum += 1.0f;
    } else {
      sum += operation.downloadProgress();
    }
  }
  const float progress =
      (sum + static_cast<float>(src_all_count - queued - inFlight)) / static_cast<float>(src_all_count);
  if (progress == 1.0f) src_all_count = 0;
  if (m_FrameLoadProgressCallBack) m_FrameLoadProgressCallBack(progress, 1.0f, "资源下载中...");
}

std::string ResourceLoader::FailureText(const std::string& fullUrl, const HttpResult& result) {
  return "Download Error:  Url:" + fullUrl + "  Error:" + result.error +
         "  responseCode:" + std::to_string(result.status);
}

void ResourceLoader::StartDownload(WaitForLoadInfo info) {
  std::string fullUrl = info.url;
  if (info.loadType == LoadType::Bundle && !ResourceManager::m_OpenCloudService()) {
    try {
      fullUrl = ResourceManager::RESOURCES_URL() + info.url;
    } catch (const std::exception& e) {
      HttpResult failed;
      failed.error = e.what();
      FinishDownload(info, fullUrl, failed);
      return;
    }
  }
  bool allowFile = false;
  std::string refusal;
  if (!ResourceManager::IsAllowedDownloadUrl(fullUrl, &allowFile, &refusal)) {
    HttpResult refused;
    refused.error = refusal;
    FinishDownload(info, fullUrl, refused);
    return;
  }
  platform::io::HttpRequest request = platform::io::HttpRequest::Download(fullUrl);
  request.timeoutSeconds = kDownloadTimeoutSeconds;
  request.allowFileScheme = allowFile;  // otherwise only http and https are fetched
  Handle<ResourceLoader> self(this);
  const std::uint64_t serial = ++downloadSerial_;
  uwr_list[fullUrl] =
      client->Send(std::move(request), [self, info, fullUrl, serial](const HttpResult& result) {
        ResourceLoader* loader = self.get();
        if (!loader) return;
        // A stopped download has left the table already; a later download of the same URL stays in it.
        auto it = loader->inFlightSerial_.find(fullUrl);
        if (it != loader->inFlightSerial_.end() && it->second == serial) {
          loader->inFlightSerial_.erase(it);
          loader->uwr_list.erase(fullUrl);
        }
        loader->FinishDownload(info, fullUrl, result);
      });
  inFlightSerial_[fullUrl] = serial;
}

void ResourceLoader::Complete(const WaitForLoadInfo& info, const std::any& value) {
  const auto callbacks = info.callback_list;
  for (const auto& callback : callbacks) {
    if (!callback) continue;
    try {
      callback(value);
    } catch (const std::exception& e) {
      VireLog::LogError(std::string("ResourceLoader load callback error: ") + e.what());
    }
  }
}

void ResourceLoader::FinishDownload(const WaitForLoadInfo& info, const std::string& fullUrl,
                                    const HttpResult& result) {
  const bool failed = result.isNetworkError() || result.isHttpError();
  switch (info.loadType) {
    case LoadType::Bundle: {
      if (failed) {
        StaticEventCall::AddMessageBoxMsg(FailureText(fullUrl, result));
        Complete(info, std::shared_ptr<ContentBundle>());
        return;
      }
      const std::string timestamp = ResourceManager::m_OpenCloudService()
                                        ? info.uploadTime
                                        : ResourceManager::GetAbTimeStamp(info.url).value_or("");
      ResourceManager::ShowResLoaingAni(1.0f);
      std::string why;
      auto bundle = ContentBundle::LoadFromMemory(BytesOf(result.body), &why);
      // Only what loads is kept: an error page answered with 200 must not be served from the cache forever.
      if (bundle)
        AddToCache(BytesOf(result.body), CacheFileName(CacheSaveType::Bundle, info.url),
                   GetSaveCachePath(CacheSaveType::Bundle), timestamp, info.url, "0", "0", true);
      else
        VireLog::Log("ResourceLoader download is no content bundle, not cached: " + fullUrl + " " + why);
      Complete(info, bundle);
      return;
    }
    case LoadType::Picture: {
      if (failed) {
        VireLog::Log(FailureText(fullUrl, result));
        return;
      }
      // Decoded and written to the cache folder on a worker job (a panorama picture would stall the view for
      // frames); its index entry is written and the picture handed over on the main thread.
      auto body = std::make_shared<const std::string>(result.body);
      const int status = result.status;
      const std::string name = CacheFileName(CacheSaveType::Picture, info.url);
      const std::string folder = GetSaveCachePath(CacheSaveType::Picture);
      const bool storable = IsCacheFileName(name) && !folder.empty();
      if (!storable)
        VireLog::LogError("ResourceLoader AddToCache refused: \"" + name + "\" is no cache file name");
      Handle<ResourceLoader> self(this);
      ++decodesInFlight_;
      DecodePicture({}, body, storable ? folder + name : std::string(),
                    [self, info, fullUrl, body, status, name, folder](std::shared_ptr<Texture2D> texture,
                                                                      const std::string& why) {
                      ResourceLoader* loader = self.get();
                      if (!loader) return;
                      --loader->decodesInFlight_;
                      if (!texture) {
                        VireLog::Log("Download Error:  Url:" + fullUrl + "  Error:the answer is " + why +
                                     "  responseCode:" + std::to_string(status));
                        return;
                      }
                      if (why.empty() && !name.empty()) {
                        VireLog::Log("ResourceLoader AddToCache: save_name: " + name +
                                     " save_path: " + folder + " timestamp: " + info.uploadTime);
                        loader->WriteXML(name, info.uploadTime, std::to_string(body->size()),
                                         std::to_string(texture->width()), std::to_string(texture->height()));
                      } else if (!why.empty())
                        VireLog::Log("ResourceLoader picture not cached: " + fullUrl + " " + why);
                      loader->Complete(info, texture);
                    });
      return;
    }
    case LoadType::Audio: {
      if (failed) {
        VireLog::Log(FailureText(fullUrl, result));
        return;
      }
      const std::string timestamp = ResourceManager::m_OpenCloudService()
                                        ? info.uploadTime
                                        : ResourceManager::GetAbTimeStamp(info.url).value_or("");
      const std::string folder = GetSaveCachePath(CacheSaveType::Audio);
      const std::string name = CacheFileName(CacheSaveType::Audio, info.url);
      // Only what plays is kept: an error page answered with 200 must not be served from the cache forever.
      const std::string why = NoAudioReason(BytesOf(result.body), name);
      if (!why.empty()) {
        VireLog::Log("Download Error:  Url:" + fullUrl + "  Error:" + why +
                     "  responseCode:" + std::to_string(result.status));
        return;
      }
      auto entry = AddToCache(BytesOf(result.body), name, folder, timestamp, info.url, "0", "0");
      if (!entry) return;
      Complete(info, folder + name);
      return;
    }
  }
}
