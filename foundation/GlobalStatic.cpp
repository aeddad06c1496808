/*
 * Gives the subsystems one set of static helpers for files, host calls, time stamps and loaded
 * scene objects. The file writers make the folder first and then go through an atomic replace, and
 * the folder functions supply paths built to fit the writers' plain string joining. Errors take
 * two routes: some helpers catch them and report through StaticEventCall or VireLog, the others
 * let them reach the caller. The state that lasts between calls is the host class handle, the
 * storage root and the removal switch; the first and last are atomics, the root has a mutex, and
 * ResetStatics restores all three.
 */
#include "foundation/GlobalStatic.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/host/HostClass.h"
#include "platform/host/HostRegistry.h"
#include "platform/host/HostValue.h"
#include "platform/io/Base64.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/Md5.h"
#include "platform/io/NumberText.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture2D.h"

namespace fs = std::filesystem;

using platform::engine::SceneObject;
using platform::engine::WallClock;

// --- Folders -------------------------------------------------------------------------------------------

std::string GlobalStatic::AssetCachesDir() {
  // The closing slash is part of the contract, because m_LogPath and PicturesDir append to this
  // text directly. With a data folder of /data/app the log folder becomes /data/app/Download/Log/.
  return platform::engine::Engine::Current().resources().persistentDataPath().string() + "/Download/";
}

std::string GlobalStatic::m_LogPath() {
  return AssetCachesDir() + "Log/";
}

std::string GlobalStatic::PicturesDir() {
  // Has no closing slash, unlike the log folder, because SaveTextureToJpg puts its own "/" before
  // the picture name.
  return AssetCachesDir() + "Pictures";
}

// --- Cache key, encoding, host conversion ---------------------------------------------------------------

std::string GlobalStatic::StrToMD5(std::string_view str) {
  try {
    // Bytes 4..11 of the digest; Md5::Hex writes them in lower case without separators.
    return platform::io::Md5::Hex(platform::io::Md5::Of(str), 4, 8);
  } catch (const std::exception& e) {
    StaticEventCall::AddUIDebugMsg(std::string("strToMD5 error") + e.what());
    // The caller still gets a usable key, but it is the whole input text, with its original length
    // and any slashes in it, not 16 hexadecimal digits.
    return std::string(str);
  }
}

std::string GlobalStatic::EncodeBase64(std::span<const std::uint8_t> bytes) {
  // An empty answer therefore has two meanings, no input or a failed encoding; only the failure
  // leaves a log line.
  if (bytes.empty()) return {};
  try {
    return platform::io::Base64::Encode(bytes);
  } catch (const std::exception& e) {
    VireLog::Log(std::string("EncodeBase64 parse error: ") + e.what());
    return {};
  }
}

std::shared_ptr<platform::host::HostClass> GlobalStatic::UAndroidJC() {
  auto& registry = platform::host::HostRegistry::Instance();
  // Works on a local copy of the atomic handle, so another thread that stores or clears it cannot
  // release the class under this call. Two threads may both look up and store; each stores what
  // the registry gave it, so no lock is needed.
  std::shared_ptr<platform::host::HostClass> cached = _UAndroidJC.load();
  // Kept for the life of the process; a host app that registered its class again (a restarted host) is
  // followed, since the old class no longer reaches a live host.
  if (auto current = registry.tryFindClass(kHostActivityClass)) {
    if (current != cached) _UAndroidJC.store(current);
    return current;
  }
  // Reached when the registry has no such class at the moment: the last known handle is answered,
  // and the throwing lookup below runs only if there never was one since the last reset.
  if (cached) return cached;
  return registry.findClass(kHostActivityClass);  // throws HostClassNotFoundError
}

std::vector<std::uint8_t> GlobalStatic::YuvToJpeg(const std::vector<std::uint8_t>& bytes, int width,
                                                  int height) {
  using platform::host::HostValue;
  // The frame is lent to the host for the call, not copied (the arguments are moved in, which keeps it lent).
  platform::host::HostArgs args;
  args.reserve(3);
  args.push_back(HostValue::Borrowed(bytes));
  args.push_back(HostValue::Int(width));
  args.push_back(HostValue::Int(height));
  HostValue answer = UAndroidJC()->callStatic("YuvToJpeg", args);
  return std::move(answer).takeBytes();
}

std::vector<std::uint8_t> GlobalStatic::YuvToJpeg(const void* bytes, int width, int height) {
  using platform::host::HostValue;
  HostValue frame;  // null: the host refuses it as it refuses a missing array
  if (bytes && width > 0 && height > 0) {
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    // Both sides are widened before the multiplication, so a large frame cannot overflow int. A
    // 640 x 480 frame gives 307200 * 3 / 2 = 460800 bytes: one brightness byte per pixel plus half
    // as many colour bytes.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
    // Copies the frame, unlike the vector overload, which lends it. The caller must have at least
    // the computed number of bytes readable at the pointer; nothing here can check that.
    frame = HostValue(platform::host::HostBytes(begin, begin + size));
  }
  HostValue answer =
      UAndroidJC()->callStatic("YuvToJpeg", {frame, HostValue::Int(width), HostValue::Int(height)});
  return std::move(answer).takeBytes();
}

// --- Files ---------------------------------------------------------------------------------------------

void GlobalStatic::EnsureFolder(const std::string& folder) {
  // An empty folder name means there is nothing to create; the writers then join "" with the file
  // name and write relative to the working directory.
  if (folder.empty() || fs::is_directory(folder)) return;
  fs::create_directories(folder);  // throws fs::filesystem_error with the reason
}

void GlobalStatic::WriteWhole(const std::string& path, std::span<const std::uint8_t> bytes) {
  // Temporary file and rename: an existing file is replaced whole, and a write cut short leaves it intact.
  std::string error;
  if (!platform::io::Files::WriteAtomically(path, bytes, &error)) throw std::runtime_error(error);
}

std::optional<fs::directory_entry> GlobalStatic::CreateFile(const std::string& path, const std::string& name,
                                                            std::span<const std::uint8_t> bytes) {
  try {
    // The folder is tested here as well as in EnsureFolder so that the path is logged only when it
    // was missing.
    if (!fs::is_directory(path)) {
      VireLog::LogError(path);
      EnsureFolder(path);
    }
    // Path and name are joined without a separator, so the path must end in "/": "a/b" with
    // "c.txt" would write the file "a/bc.txt" beside the folder.
    WriteWhole(path + name, bytes);
    return fs::directory_entry(path + name);
  } catch (const std::exception& e) {
    StaticEventCall::AddUIDebugMsg(std::string("createFile error:") + e.what());
    return std::nullopt;
  }
}

void GlobalStatic::CreateFile(std::span<const std::uint8_t> bytes, const std::string& save_path,
                              const std::string& file_name) {
  EnsureFolder(save_path);
  WriteWhole(save_path + file_name, bytes);
}

void GlobalStatic::CreateText(const std::string& content, const std::string& file_name,
                              const std::string& save_path) {
  EnsureFolder(save_path);
  std::string error;
  if (!platform::io::Files::WriteAtomically(save_path + file_name, std::string_view(content), &error))
    throw std::runtime_error(error);
}

void GlobalStatic::SaveLog(const std::string& content, const std::string& saveName) {
  // The log folder already ends in a slash, and ".txt" is added here, so saveName must come
  // without its extension.
  CreateText(content, saveName + ".txt", m_LogPath());
}

std::string GlobalStatic::ReadText(const std::string& path) {
  auto text = platform::io::Files::ReadText(path);
  if (!text) throw std::runtime_error("cannot read " + path);
  return std::move(*text);
}

std::vector<std::uint8_t> GlobalStatic::ReadFile(const std::string& path) {
  auto bytes = platform::io::Files::ReadBytes(path);
  if (!bytes) throw std::runtime_error("cannot read " + path);
  return std::move(*bytes);
}

void GlobalStatic::DeleteFile(const std::string& path, const std::string& name) {
  // Repeated slashes count as one in a POSIX path, so this finds the same file whether or not the
  // folder ends in "/". That lets callers pass the folder text they gave to CreateFile.
  const std::string file = path + "//" + name;
  // A missing file is not an error, and this test stands before the refusal switch, so even a
  // refused removal throws only for a file that exists.
  if (!platform::io::Files::IsRegularFile(file)) return;
  if (refuseRemovalsForTest_.load())
    throw fs::filesystem_error("cannot remove", file, std::make_error_code(std::errc::read_only_file_system));
  fs::remove(file);
}

bool GlobalStatic::SaveTextureToJpg(std::span<const std::uint8_t> bytes, const std::string& picName,
                                    const std::string& save_path) {
  EnsureFolder(save_path);
  WriteWhole(save_path + "/" + picName + ".jpg", bytes);
  // The answer is true whenever the call returns; a failed folder or write leaves as an exception
  // instead.
  return true;
}

bool GlobalStatic::SaveTextureToJpg(const platform::render::Texture2D& tex, const std::string& pngName,
                                    const std::string& save_path) {
  // Encoding comes before any folder or file is touched, so an exception from the encoder leaves
  // the disk as it was.
  const std::vector<std::uint8_t> jpeg = tex.EncodeToJPG();
  return SaveTextureToJpg(jpeg, pngName, save_path);
}

bool GlobalStatic::SaveTextureToJpg(const platform::render::Texture2D& tex, const std::string& pngName) {
  return SaveTextureToJpg(tex, pngName, PicturesDir());
}

// --- Time stamps ---------------------------------------------------------------------------------------

namespace {

// UTC ticks of a date and time that carries its offset from UTC.
std::int64_t UtcTicksOf(const platform::engine::LocalDateTime& time) {
  // The offset is taken off because local time is UTC plus offset: 14:00 at +120 minutes loses
  // 7200 seconds and gives 12:00 UTC, while a negative offset adds time. The cast keeps the
  // product in 64 bits, since 7200 seconds are already 72,000,000,000 ticks.
  return time.ticks - static_cast<std::int64_t>(time.utcOffsetMinutes) * 60 * WallClock::kTicksPerSecond;
}

}  // namespace

std::int64_t GlobalStatic::GetTimeStampFromLocal(const platform::engine::LocalDateTime& now) {
  // Integer division truncates toward zero, as the millisecond count of a time span does.
  return (UtcTicksOf(now) - WallClock::kUnixEpochTicks) / WallClock::kTicksPerMillisecond;
}

std::int64_t GlobalStatic::ConvertDateTimeToInt(const platform::engine::LocalDateTime& time) {
  // One millisecond is 10000 ticks and the fraction is dropped toward zero: 25000 ticks after 1970
  // give 2, and 25000 ticks before it give -2, not -3.
  return (UtcTicksOf(time) - WallClock::kUnixEpochTicks) / 10000;
}

std::int64_t GlobalStatic::GetTimestamp(const platform::engine::LocalDateTime& time) {
  return ConvertDateTimeToInt(time);
}

std::int64_t GlobalStatic::GetCurrentTimestamp() {
  // The clock already answers in UTC, so no offset is removed here, in contrast to the functions
  // that take a LocalDateTime.
  return (WallClock::Current()->UtcNowTicks() - WallClock::kUnixEpochTicks) / 10000;
}

// --- Scene objects -------------------------------------------------------------------------------------

std::vector<SceneObject*> GlobalStatic::GetChildList(const platform::engine::Transform& transform) {
  std::vector<SceneObject*> children;
  children.reserve(static_cast<std::size_t>(transform.childCount()));
  for (int i = 0; i < transform.childCount(); ++i)
    if (auto* child = transform.GetChild(i)) children.push_back(&child->gameObject());
  return children;
}

void GlobalStatic::SetMeshRenderShadow(SceneObject& obj, bool castShadow, bool receiveShadow) {
  for (auto* renderer : obj.GetComponentsInChildren<platform::render::MeshRenderer>()) {
    renderer->shadowCastingMode =
        castShadow ? platform::render::ShadowCastingMode::On : platform::render::ShadowCastingMode::Off;
    renderer->receiveShadows = receiveShadow;
  }
}

void GlobalStatic::FixShader(SceneObject& obj) {
  using platform::render::Material;
  using platform::render::Renderer;
  // The two lists run in parallel: shaderNames[i] belongs to materials[i]. All names are read
  // before any shader is set, so a material shared by several renderers appears several times with
  // the same original name and is simply bound again to the same shader.
  std::vector<std::shared_ptr<Material>> materials;
  std::vector<std::string> shaderNames;
  auto collect = [&](const std::vector<Renderer*>& renderers, const char* failureText) {
    for (Renderer* renderer : renderers) {
      if (!renderer) continue;
      for (const auto& material : renderer->sharedMaterials()) {
        if (!material) continue;
        try {
          shaderNames.push_back(material->shaderName());
          materials.push_back(material);
        } catch (const std::exception& e) {
          // If the name was stored but storing the material threw, the name is taken back. Without
          // this, every later material would be paired with its neighbour's shader name.
          if (shaderNames.size() > materials.size()) shaderNames.pop_back();
          VireLog::Log(std::string(failureText) + e.what());
        }
      }
    }
  };
  // A vector of derived renderer pointers does not convert to a vector of Renderer pointers, so
  // the elements are converted one by one to let a single collect serve all three kinds.
  auto asRenderers = [](auto list) { return std::vector<Renderer*>(list.begin(), list.end()); };
  collect(asRenderers(obj.GetComponentsInChildren<platform::render::MeshRenderer>()),
          "FixShader meshRenderer error : ");
  collect(asRenderers(obj.GetComponentsInChildren<platform::render::SkinnedMeshRenderer>()),
          "FixShader meshSkinRenderer error : ");
  collect(asRenderers(obj.GetComponentsInChildren<platform::render::ParticleSystemRenderer>()),
          "FixShader particleSysRenderer error : ");

  auto& shaders = platform::render::ShaderRegistry::Instance();
  for (std::size_t i = 0; i < materials.size(); ++i) {
    // The lookup goes by name alone, and a null answer must not reach SetShader: the material then
    // keeps the shader it was loaded with.
    if (auto shader = shaders.Find(shaderNames[i])) {
      materials[i]->SetShader(std::move(shader));
    } else {
      VireLog::Log("Shader: " + shaderNames[i] + " not found!");
    }
  }
}

std::shared_ptr<platform::render::Material> GlobalStatic::FindMaterial(
    const std::string& mat_name, const std::vector<std::shared_ptr<platform::render::Material>>& mats) {
  auto equalIgnoringCase = [](const std::string& a, const std::string& b) {
    // Equal sizes are required first, because std::equal reads as many characters of b as a has.
    // The casts to unsigned char matter since tolower is undefined for negative values. Comparison
    // is byte by byte: "Glass_A" matches "glass_a", but "Glass" does not match "Glass2".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (const auto& material : mats)
    if (material && equalIgnoringCase(material->name, mat_name)) return material;
  return nullptr;
}

namespace {

// Shared by the mesh and skinned-mesh variants. The present material list is read only for its
// length, so the slot count is kept: a renderer with three slots gets three pointers to the same
// material.
template <class R>
void ReplaceMaterials(SceneObject& obj, const std::shared_ptr<platform::render::Material>& mat,
                      bool includechildren) {
  auto fill = [&](R* renderer) {
    renderer->SetSharedMaterials(
        std::vector<std::shared_ptr<platform::render::Material>>(renderer->sharedMaterials().size(), mat));
  };
  if (includechildren) {
    for (R* renderer : obj.GetComponentsInChildren<R>())
      fill(renderer);
  } else if (R* own = obj.GetComponent<R>()) {
    // Without children, an object that lacks this kind of renderer is left alone and no error is
    // raised.
    fill(own);
  }
}

}  // namespace

void GlobalStatic::ReplaceMeshRenderMaterial(SceneObject& obj,
                                             std::shared_ptr<platform::render::Material> mat,
                                             bool includechildren) {
  ReplaceMaterials<platform::render::MeshRenderer>(obj, mat, includechildren);
}

void GlobalStatic::ReplaceSkinnedMeshRenderMaterial(SceneObject& obj,
                                                    std::shared_ptr<platform::render::Material> mat,
                                                    bool includechildren) {
  ReplaceMaterials<platform::render::SkinnedMeshRenderer>(obj, mat, includechildren);
}

void GlobalStatic::SetStatic(SceneObject& obj) {
  for (auto* transform : obj.GetComponentsInChildren<platform::engine::Transform>())
    transform->gameObject().SetStatic(true);
}

void GlobalStatic::SetData(SceneObject& obj, std::any data) {
  ObjectData* holder = obj.GetComponent<ObjectData>();
  // An object keeps one holder, so a second call replaces the earlier value. GetData must name
  // exactly the stored type: a string literal is held as const char*, and asking for std::string
  // throws.
  if (!holder) holder = &obj.AddComponent<ObjectData>();
  holder->data = std::move(data);
}

platform::engine::Vector3 GlobalStatic::SetVector3(const nlohmann::ordered_json& data) {
  float values[3];
  for (std::size_t i = 0; i < 3; ++i) {
    // Fewer than three elements, or a value that is no array, throw from at() before any vector is
    // built; elements after the third are ignored.
    const std::string text = platform::io::Json::AsText(data.at(i));
    auto value = platform::io::NumberText::ParseFloat(text);
    if (!value) throw std::invalid_argument("SetVector3: \"" + text + "\" is not a number");
    values[i] = *value;
  }
  return platform::engine::Vector3(values[0], values[1], values[2]);
}

// --- Shared storage --------------------------------------------------------------------------------------

namespace {

// Guards g_storageRoot, since a std::string may not be read while another thread assigns it.
// StorageRoot answers a copy made under the lock, so callers never hold a reference to the shared
// text.
std::mutex g_storageRootMutex;
std::string g_storageRoot = GlobalStatic::kDefaultStorageRoot;

}  // namespace

std::string GlobalStatic::StorageRoot() {
  std::lock_guard lock(g_storageRootMutex);
  return g_storageRoot;
}

void GlobalStatic::SetStorageRoot(std::string root) {
  std::lock_guard lock(g_storageRootMutex);
  g_storageRoot = root.empty() ? std::string(kDefaultStorageRoot) : std::move(root);
}

void GlobalStatic::ResetStatics() {
  SetStorageRoot("");
  refuseRemovalsForTest_.store(false);
  // Dropping the handle makes the next UAndroidJC call depend on the registry alone; threads
  // already using the class keep it alive through their own shared_ptr.
  _UAndroidJC.store(nullptr);
}

// --- Fixed localisation answer -------------------------------------------------------------------------

std::string GlobalStatic::FixQuorPath() {
  return StorageRoot() + "/fixquor.txt";
}

std::string GlobalStatic::ReadLastFixQuor() {
  const std::string path = FixQuorPath();
  // A missing file is the normal case and gives "", whereas a file that exists but cannot be read
  // still throws from ReadText.
  if (!platform::io::Files::IsRegularFile(path)) return {};
  return ReadText(path);
}

void GlobalStatic::CreateFixQuorText() {
  // An existing file is kept, so values edited by hand survive later calls. This is the log
  // folder, not the FixQuorPath location that ReadLastFixQuor reads.
  if (fs::exists(m_LogPath() + "fixquor.txt")) return;
  // A pose at the sample site: UTM easting, northing, height (metres), then an identity rotation by rows.
  SaveLog("351200.5 3456780.25 5.5 1 0 0 0 1 0 0 0 1", "fixquor");
}
