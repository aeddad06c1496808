// Resources: the app's built-in resources (assets/Resources/), read by path without extension, the
// streaming assets folder (assets/StreamingAssets/, also as a file:// URL) and the persistent data
// folder (the app's --data). Registered templates ("Prefabs/UI/UILobby") are looked up through a hook
// that the scene core fills. Any thread (settings are guarded; files are read on the calling thread).
//
// Lookup of "Config/config": the path is relative to the root, uses '/', and must not be absolute
// or contain "." / ".." segments (such a path finds nothing). A file whose name is exactly the last
// segment (no extension) wins; otherwise the first existing extension of the kind's list below:
//   Text:  .txt .json .xml .csv .yaml .yml .html .htm .fnt .bytes
//   Json:  .json .txt
//   Bytes: .bytes, then the Text list, then the Image list, then any other extension (alphabetical)
//   Image: .png .jpg .jpeg
//   Any:   the Bytes order
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform::engine {

class SceneObject;
class EngineLog;

enum class ResourceKind { Any, Text, Json, Bytes, Image };

class Resources {
 public:
  // A registered template's root object for a path, or nullptr. The object belongs to the registry.
  using TemplateLookup = std::function<SceneObject*(std::string_view path)>;

  struct Item {
    std::string path;            // resource path without extension, relative to the root, '/'-separated
    std::filesystem::path file;  // the file found
  };

  // Root and streaming assets from VESSA_SOURCE_DIR/assets; data folder made on first use. Problems
  // (unparsable JSON, ...) are logged to `log` (EngineLog::Global() when null).
  explicit Resources(EngineLog* log = nullptr);
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  static std::filesystem::path DefaultRoot();             // VESSA_SOURCE_DIR "/assets/Resources"
  static std::filesystem::path DefaultStreamingAssets();  // VESSA_SOURCE_DIR "/assets/StreamingAssets"

  void SetRoot(std::filesystem::path root);
  std::filesystem::path root() const;

  // --- Built-in resources ---------------------------------------------------------------------------
  std::optional<std::filesystem::path> Find(std::string_view path,
                                            ResourceKind kind = ResourceKind::Any) const;
  bool Exists(std::string_view path, ResourceKind kind = ResourceKind::Any) const;
  std::optional<std::string> LoadText(std::string_view path) const;
  std::optional<std::vector<uint8_t>> LoadBytes(std::string_view path) const;
  // nullopt when missing; an unparsable file is logged as an error and gives nullopt.
  std::optional<nlohmann::ordered_json> LoadJson(std::string_view path) const;
  // Raw bytes of a picture (.png/.jpg/.jpeg); the render layer decodes them.
  std::optional<std::vector<uint8_t>> LoadImageBytes(std::string_view path) const;
  // Every resource under `folder` (recursive; "" is the whole root) whose extension fits `kind`, one per
  // resource path (the same choice Find would make), sorted by path.
  std::vector<Item> LoadAll(std::string_view folder, ResourceKind kind = ResourceKind::Any) const;

  // --- Templates ---------------------------------------------------------------------------------
  void SetTemplateLookup(TemplateLookup lookup);
  SceneObject* LoadTemplate(std::string_view path) const;  // nullptr when none registered

  // --- Streaming assets --------------------------------------------------------------------------
  void SetStreamingAssetsPath(std::filesystem::path folder);
  std::filesystem::path streamingAssetsPath() const;
  // "file:///abs/folder" (no trailing slash); StreamingAssetUrl("a/b.mp4") = that + "/a/b.mp4".
  std::string streamingAssetsUrl() const;
  std::string StreamingAssetUrl(std::string_view relative) const;

  // --- Persistent data ----------------------------------------------------------------------------
  // The app's --data, kept absolute and normalised (a relative folder is taken from the current folder
  // when set; no trailing separator). When never set, a fresh temporary folder is made on first use and
  // removed with this object (so each test engine has its own).
  void SetPersistentDataPath(std::filesystem::path folder);
  std::filesystem::path persistentDataPath() const;

  // Turns a local path into a file:// URL (percent-encodes characters that need it).
  static std::string FileUrl(const std::filesystem::path& path);

 private:
  std::optional<std::filesystem::path> FindLocked(std::string_view path, ResourceKind kind) const;

  EngineLog* log_;
  mutable std::mutex mutex_;
  std::filesystem::path root_;
  std::filesystem::path streaming_;
  mutable std::filesystem::path data_;
  mutable bool dataIsTemporary_ = false;
  TemplateLookup templates_;
};

}  // namespace platform::engine
