// Helpers the subsystems share: the app's local folder layout (download cache and log folder), the cache key
// that names cached files, file and text writing and reading, Base64 text of byte blocks, conversion of
// camera frames to JPEG by the host app, JPEG saving, time stamps in milliseconds since 1970 (Unix time), and
// a few operations on loaded scene objects (child lists, shadows, shader re-binding, material replacement).
// No instances and no state apart from the cached handle of a host class.
//
// Paths are joined exactly as the callers give them: no separator is added unless a helper says so.
// Writes replace existing files whole (a reader sees the old or the new file, never a part).
//
// Threads: the scene-object helpers on the main thread; the file, text, Base64, cache-key and time helpers
// from any thread (no shared state); YuvToJpeg from any thread (the host call runs on the calling thread).
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/ObjectData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/WallClock.h"

namespace platform::engine {
class SceneObject;
class Transform;
}  // namespace platform::engine
namespace platform::host {
class HostClass;
}
namespace platform::render {
class Material;
class Texture2D;
}  // namespace platform::render

class GlobalStatic {
 public:
  GlobalStatic() = delete;

  static constexpr const char* kHostActivityClass = "com.orvane.vessaandroid.MainActivity";

  // --- Folders (built on every call from the engine's persistent data folder) ---
  // The persistent data folder + "/Download/": root of the download cache.
  static std::string AssetCachesDir();
  // AssetCachesDir() + "Log/": text logs written by SaveLog.
  static std::string m_LogPath();
  // AssetCachesDir() + "Pictures": JPEG files of the two-argument SaveTextureToJpg.
  static std::string PicturesDir();

  // --- Cache key, encoding and host conversion ---
  // The cache key of a text (a content URL): bytes 4 to 11 of the MD5 digest of its UTF-8 bytes as 16
  // lower-case hexadecimal digits ("abc" -> "3cd24fb0d6963f7d"). On a failure of the digest it sends
  // "strToMD5 error" + the message to the debug-log relay and answers `str` unchanged.
  static std::string StrToMD5(std::string_view str);
  // Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks); "" for no bytes. On a failure it logs
  // "EncodeBase64 parse error: " + the message and answers "".
  static std::string EncodeBase64(std::span<const std::uint8_t> bytes);
  // The host app's JPEG of an NV21 camera frame (static "YuvToJpeg" of the host activity class). Failures of
  // the host call reach the caller (platform::host::HostError).
  static std::vector<std::uint8_t> YuvToJpeg(const std::vector<std::uint8_t>& bytes, int width, int height);
  // The same for a frame in native memory: width * height * 3 / 2 bytes at `bytes` (NV21).
  static std::vector<std::uint8_t> YuvToJpeg(const void* bytes, int width, int height);
  // The host activity class, looked up on first use and kept (looked up again when the host app has
  // registered a new one). Throws platform::host::HostClassNotFoundError while the host has none.
  static std::shared_ptr<platform::host::HostClass> UAndroidJC();

  // --- Files (failures throw std::runtime_error unless said otherwise) ---
  // Creates folder `path` when missing (logging `path` as an error line first), replaces the file
  // `path` + `name` by `bytes` and answers its entry. Any failure: "createFile error:" + the message to the
  // debug-log relay, and none.
  static std::optional<std::filesystem::directory_entry> CreateFile(const std::string& path,
                                                                    const std::string& name,
                                                                    std::span<const std::uint8_t> bytes);
  // The same without the log line and the answer; failures throw.
  static void CreateFile(std::span<const std::uint8_t> bytes, const std::string& save_path,
                         const std::string& file_name);
  // Creates folder `save_path` when missing and replaces `save_path` + `file_name` by `content` (UTF-8, no
  // byte-order mark).
  static void CreateText(const std::string& content, const std::string& file_name,
                         const std::string& save_path);
  // CreateText(content, saveName + ".txt", m_LogPath()).
  static void SaveLog(const std::string& content, const std::string& saveName);
  static std::string ReadText(const std::string& path);
  static std::vector<std::uint8_t> ReadFile(const std::string& path);
  // Deletes `path` + "//" + `name` when that file exists. A removal the storage refuses (a read-only data
  // folder) throws std::filesystem::filesystem_error.
  static void DeleteFile(const std::string& path, const std::string& name);
  // Tests only: while set, DeleteFile refuses every removal as a read-only file system would (EROFS); a
  // process that runs as root cannot get that from folder permissions. Any thread; reset by ResetStatics.
  static void RefuseRemovalsForTest(bool refuse) { refuseRemovalsForTest_.store(refuse); }
  // Writes `bytes` as they are to `save_path` + "/" + `picName` + ".jpg" (folder made when missing); true.
  static bool SaveTextureToJpg(std::span<const std::uint8_t> bytes, const std::string& picName,
                               const std::string& save_path);
  // Encodes `tex` as JPEG at the encoder's default quality, then as above.
  static bool SaveTextureToJpg(const platform::render::Texture2D& tex, const std::string& pngName,
                               const std::string& save_path);
  // As above in PicturesDir().
  static bool SaveTextureToJpg(const platform::render::Texture2D& tex, const std::string& pngName);

  // --- Time stamps: milliseconds since 1970-01-01 00:00 UTC, as signed 64-bit integers ---
  // The Unix time of `now` (a local or UTC date and time that carries its offset), computed on the UTC
  // time line, so a daylight-saving offset in force now but not in 1970 (or the reverse) changes nothing.
  static std::int64_t GetTimeStampFromLocal(const platform::engine::LocalDateTime& now);
  // The same computed on 100-ns ticks with integer division by 10000.
  static std::int64_t ConvertDateTimeToInt(const platform::engine::LocalDateTime& time);
  static std::int64_t GetTimestamp(const platform::engine::LocalDateTime& time);
  // Now, from the UTC clock of the process-wide wall clock.
  static std::int64_t GetCurrentTimestamp();

  // --- Scene objects (main thread) ---
  // The objects of the direct children of `transform`, in child order; empty when it has none.
  static std::vector<platform::engine::SceneObject*> GetChildList(
      const platform::engine::Transform& transform);
  // Shadow casting (on / off) and receiving of every mesh renderer on `obj` and its active descendants.
  static void SetMeshRenderShadow(platform::engine::SceneObject& obj, bool castShadow, bool receiveShadow);
  // Re-binds every material of the mesh, skinned-mesh and particle renderers of `obj` and its active
  // descendants to the shader of the same name that the app carries; a name it does not carry is logged
  // ("Shader: <name> not found!") and that material left unchanged.
  static void FixShader(platform::engine::SceneObject& obj);
  // The first material of `mats` whose name equals `mat_name` ignoring case; nullptr when none.
  static std::shared_ptr<platform::render::Material> FindMaterial(
      const std::string& mat_name, const std::vector<std::shared_ptr<platform::render::Material>>& mats);
  // Every slot of the mesh renderers of `obj` and its active descendants (or only of `obj`'s own mesh
  // renderer) becomes `mat`.
  static void ReplaceMeshRenderMaterial(platform::engine::SceneObject& obj,
                                        std::shared_ptr<platform::render::Material> mat,
                                        bool includechildren);
  static void ReplaceSkinnedMeshRenderMaterial(platform::engine::SceneObject& obj,
                                               std::shared_ptr<platform::render::Material> mat,
                                               bool includechildren);
  // Marks `obj` and its active descendants as static scenery.
  static void SetStatic(platform::engine::SceneObject& obj);
  // Stores `data` in the object's ObjectData holder (added when missing).
  static void SetData(platform::engine::SceneObject& obj, std::any data);
  // The holder's value as T; none when there is no holder or it holds nothing. A value of another type
  // throws std::bad_any_cast.
  template <class T>
  static std::optional<T> GetData(const platform::engine::SceneObject& obj) {
    const ObjectData* holder = obj.GetComponent<ObjectData>();
    if (!holder || !holder->data.has_value()) return std::nullopt;
    return std::any_cast<T>(holder->data);
  }
  // A single-precision 3-vector from elements 0, 1 and 2 of a JSON array, each read as its text and parsed
  // as a number (std::invalid_argument when one is not a number).
  static platform::engine::Vector3 SetVector3(const nlohmann::ordered_json& data);

  // --- The phone's shared storage (files put there by hand for field tests) ---
  static constexpr const char* kDefaultStorageRoot = "/sdcard";
  // The shared storage's root folder: kDefaultStorageRoot unless set (tests give it a folder of their
  // own, so what this machine holds under /sdcard does not change their outcome). Any thread.
  static std::string StorageRoot();
  // Sets the root; "" restores kDefaultStorageRoot.
  static void SetStorageRoot(std::string root);
  // Restores the class-wide settings (the storage root, the removal seam) to their start values.
  static void ResetStatics();

  // --- Fixed localisation answer (debug) ---
  // StorageRoot() + "/fixquor.txt" ("/sdcard/fixquor.txt" by default).
  static std::string FixQuorPath();
  // The text of FixQuorPath(), or "" when there is none.
  static std::string ReadLastFixQuor();
  // Writes m_LogPath() + "fixquor.txt" (one line: UTM easting, northing, height in metres and a 3x3 rotation
  // matrix by rows) when it does not exist.
  static void CreateFixQuorText();

 private:
  static void EnsureFolder(const std::string& folder);
  static void WriteWhole(const std::string& path, std::span<const std::uint8_t> bytes);

  static inline std::atomic<std::shared_ptr<platform::host::HostClass>> _UAndroidJC;
  static inline std::atomic<bool> refuseRemovalsForTest_ = false;
};
