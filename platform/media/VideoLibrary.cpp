#include "platform/media/VideoLibrary.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <variant>

namespace platform::media {
namespace {

struct Unplayable {
  std::string error;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::variant<VideoClip, Unplayable>> entries;
};

// Process-wide: what the videos behind URLs are, registered by whoever serves them (the content stand-in,
// tests): what a decoder would find in the files, not a run's state.
Registry& TheRegistry() {
  // Built on first use; the language makes this initialisation thread-safe, so it needs no lock of
  // its own.
  static Registry registry;
  return registry;
}

// "intro" for ".../intro.mp4?x=1".
std::string NameFromUrl(const std::string& url) {
  // The query goes first because a slash in it would mislead the path: "a/intro.mp4?x=b/c.d" would
  // give "c".
  std::string path = url.substr(0, url.find_first_of("?#"));
  return std::filesystem::path(path).stem().string();
}

}  // namespace

void VideoLibrary::Register(const std::string& url, VideoClip clip) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (clip.name.empty()) clip.name = NameFromUrl(url);
  r.entries[url] = std::move(clip);
}

void VideoLibrary::RegisterUnplayable(const std::string& url, std::string error) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.entries[url] = Unplayable{std::move(error)};
}

void VideoLibrary::Unregister(const std::string& url) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.entries.erase(url);
}

void VideoLibrary::Clear() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.entries.clear();
}

VideoLibrary::Resolution VideoLibrary::Resolve(const std::string& url) {
  if (url.empty()) return {std::nullopt, "VideoPlayer cannot play an empty URL"};
  {
    // The lock covers only the lookup and the copying of the entry; the file check further down
    // runs without it.
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.entries.find(url); it != r.entries.end()) {
      if (const auto* clip = std::get_if<VideoClip>(&it->second)) return {*clip, {}};
      return {std::nullopt, std::get<Unplayable>(it->second).error};
    }
  }
  VideoClip clip;
  clip.name = NameFromUrl(url);
  if (url.starts_with("http://") || url.starts_with("https://")) return {clip, {}};
  const std::string path = url.starts_with("file://") ? url.substr(7) : url;
  std::error_code ec;
  // The error_code overload reports a file system error as false instead of throwing.
  if (std::filesystem::is_regular_file(path, ec)) return {clip, {}};
  return {std::nullopt, "VideoPlayer cannot read file: " + url};
}

}  // namespace platform::media
