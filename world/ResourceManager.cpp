/*
 * Sets up and runs the single hub for configuration, shared assets and downloads. Instance builds
 * the hub and its loader on one HTTP client, after which LoadConfig, LoadMaterials and LoadAtlas
 * fill the class-wide fields that the static getters read. In local mode LoadConfig also requests
 * the manifest, and its answer reaches ReadManifest later, so timestamps appear some time after
 * the configuration does. Text requests go straight to the client, while bundles, pictures, audio
 * and video go through the loader and come back as std::any values that are unwrapped here. Update
 * counts down the loading animation, and OnDestroy shuts the client down.
 */
#include "world/ResourceManager.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "foundation/AndroidBridge.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/HttpClient.h"
#include "platform/io/JsonFields.h"
#include "platform/io/XmlDocument.h"
#include "platform/io/bundle/BundleAtlas.h"
#include "platform/io/bundle/BundleMaterial.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/render/Material.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/Texture2D.h"
#include "ui/UIMessageBox.h"
#include "world/ResourceLoader.h"
#include "world/WorldControl.h"

using platform::engine::Engine;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::io::HttpRequest;
using platform::io::HttpResult;
using platform::io::JsonFields;

// Defined here because PositionOffset has default member initialisers, which the language lets be
// used only once the enclosing class is complete. The other class-wide fields can be inline in the
// class.
ResourceManager::PositionOffset ResourceManager::m_PositionOffset;

// --- Configuration records -------------------------------------------------------------------------------

const JsonFields<ResourceManager::QuorServiceInfo>& ResourceManager::QuorServiceInfo::DescribeJson() {
  // The table is a function-local static, built on the first call and shared by later ones, so the
  // returned reference stays valid for the rest of the run. The quoted keys must match the
  // configuration text, not just the member names.
  static const auto fields = JsonFields<QuorServiceInfo>()
                                 .Field("name", &QuorServiceInfo::name)
                                 .Field("url", &QuorServiceInfo::url)
                                 .Field("placelimit", &QuorServiceInfo::placelimit)
                                 .Field("vpsType", &QuorServiceInfo::vpsType);
  return fields;
}

const JsonFields<ResourceManager::ResourcesInfo>& ResourceManager::ResourcesInfo::DescribeJson() {
  static const auto fields =
      JsonFields<ResourcesInfo>().Field("name", &ResourcesInfo::name).Field("url", &ResourcesInfo::url);
  return fields;
}

const JsonFields<ResourceManager::PreWorldInfo>& ResourceManager::PreWorldInfo::DescribeJson() {
  static const auto fields = JsonFields<PreWorldInfo>()
                                 .Field("name", &PreWorldInfo::name)
                                 .Field("realworld_url", &PreWorldInfo::realworld_url)
                                 .Field("digital_url", &PreWorldInfo::digital_url);
  return fields;
}

const JsonFields<ResourceManager::GameConfig>& ResourceManager::GameConfig::DescribeJson() {
  // QuorServices, ResourcesUrl and WorldInfos are lists of records that carry their own
  // DescribeJson tables, so a new key inside one of those records belongs in that record's table,
  // not here.
  static const auto fields = JsonFields<GameConfig>()
                                 .Field("QuorServices", &GameConfig::QuorServices)
                                 .Field("ResourcesUrl", &GameConfig::ResourcesUrl)
                                 .Field("WorldInfos", &GameConfig::WorldInfos)
                                 .Field("NavigationUrl", &GameConfig::NavigationUrl)
                                 .Field("CloudServiceUrl", &GameConfig::CloudServiceUrl)
                                 .Field("CloudServiceUrl2", &GameConfig::CloudServiceUrl2)
                                 .Field("GpsParamUrl", &GameConfig::GpsParamUrl)
                                 .Field("DetectBinFileUrl", &GameConfig::DetectBinFileUrl)
                                 .Field("RedPackageRainLastTime", &GameConfig::RedPackageRainLastTime)
                                 .Field("IotServiceUrl", &GameConfig::IotServiceUrl)
                                 .Field("IotToken", &GameConfig::IotToken);
  return fields;
}

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holding a non-ASCII byte may be.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// compare clamps the length to the text, so a text shorter than the prefix, even an empty one,
// simply does not match and nothing is read out of range.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// A material of the built-in resources: the manifest form of a bundle material ("shader", "properties",
// "keywords", "renderQueue"); texture properties are not supported there and are skipped.
std::shared_ptr<platform::render::Material> MaterialFromResource(const std::string& path) {
  auto json = Engine::Current().resources().LoadJson(path);
  if (!json) return nullptr;
  // With no slash, find_last_of gives npos and adding 1 wraps to 0, so the whole path becomes the
  // name. "Materials/DefaultMat" gives "DefaultMat".
  const std::string name = path.substr(path.find_last_of('/') + 1);
  auto data = platform::io::BundleMaterial::FromJson(*json, name);
  auto material = std::make_shared<platform::render::Material>(data.shader);
  material->name = name;
  // The queue is optional in the data; without one the material keeps the value its constructor
  // gave it.
  if (data.renderQueue) material->renderQueue = *data.renderQueue;
  for (const auto& keyword : data.keywords)
    material->EnableKeyword(keyword);
  using BM = platform::io::BundleMaterial;
  // Each value is a variant, and get_if gives null for the alternatives it does not hold, so
  // exactly one branch runs per property. A kind without a branch costs only that property and a
  // log line, not the material.
  for (const auto& [key, value] : data.properties) {
    if (const float* f = std::get_if<float>(&value)) {
      material->SetFloat(key, *f);
    } else if (const BM::Color* c = std::get_if<BM::Color>(&value)) {
      material->SetColor(key, platform::engine::Color(c->rgba[0], c->rgba[1], c->rgba[2], c->rgba[3]));
    } else if (const BM::Vector* v = std::get_if<BM::Vector>(&value)) {
      material->SetVector(key, platform::engine::Vector4((*v)[0], (*v)[1], (*v)[2], (*v)[3]));
    } else {
      VireLog::Log("ResourceManager material " + name + " skips property " + key);
    }
  }
  return material;
}

}  // namespace

// --- Creation --------------------------------------------------------------------------------------------

ResourceManager* ResourceManager::Instance() {
  // The handle gives null once the hub is gone, so a call after its destruction builds a new hub
  // instead of returning a dead pointer.
  if (ResourceManager* hub = _instance.get()) return hub;
  auto object = SceneObject::Create("ResourceManager");
  ResourceManager& hub = object->AddComponent<ResourceManager>();
  // Registered before the rest of the setup, so a nested call to Instance from the steps below
  // finds this hub rather than creating a second one.
  _instance = Handle<ResourceManager>(hub);
  ResourceLoader& loader = object->AddComponent<ResourceLoader>();
  // The loader keeps a raw pointer to the hub's client. The client must therefore stay the same
  // object for as long as the loader may use it, and client() never replaces one it has made.
  loader.client = &hub.client();
  hub.m_ResourceLoader = &loader;

  // Shaders of the built-in folder "Shaders": {"name": "<shader name>"} each, registered once by name so
  // materials (built-in and from bundles) find them.
  auto& resources = Engine::Current().resources();
  for (const auto& item : resources.LoadAll("Shaders", platform::engine::ResourceKind::Json)) {
    auto json = resources.LoadJson(item.path);
    if (!json || !json->is_object() || !(*json)["name"].is_string()) {
      VireLog::LogError("ResourceManager shader resource is not readable: " + item.path);
      continue;
    }
    const std::string name = (*json)["name"].get<std::string>();
    auto& registry = platform::render::ShaderRegistry::Instance();
    // The registry is reached through its own Instance and may already hold the name, for example
    // when a second hub is built in the same run, hence the test before registering.
    if (!registry.Contains(name)) registry.Register(name);
  }

  m_VireCamera = SceneObject::Find("VireCamera");
  m_ARCamera = SceneObject::Find("ARCamera");
  m_VitualWorldRoot = MakeRoot("VirtualWorldRoot");
  m_RealWorldRoot = MakeRoot("RealWorldRoot");
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  return &hub;
}

Handle<SceneObject> ResourceManager::MakeRoot(const char* name) {
  return SceneObject::Create(name);  // at the scene origin
}

// Created on first use. Instance asks for it while wiring the loader, so a hub made that way has
// its client from the start, and the HTTP operations share it with the loader.
platform::io::HttpClient& ResourceManager::client() {
  if (!client_) client_ = std::make_unique<platform::io::HttpClient>();
  return *client_;
}

// Clears the class-wide state only. An existing hub component is not destroyed here; it is just no
// longer registered, so the next Instance call builds another. A new class-wide field needs a line
// here too, or its value carries over into the next run.
void ResourceManager::ResetStatics() {
  m_GameConfig.reset();
  abTimeStampDic.clear();
  m_PositionOffset = PositionOffset{};
  m_VireCamera = {};
  m_ARCamera = {};
  m_VitualWorldRoot = {};
  m_RealWorldRoot = {};
  m_ArDepthMat.reset();
  m_ArShadowMat.reset();
  m_DefaultMat.reset();
  m_UIAtlas_CN.reset();
  m_UIAtlas_EN.reset();
  IsEnglishVersion = false;
  m_DefaultResourceUrlIndex = 0;
  m_DefaultWorldInfoIndex = 0;
  m_AutoCheckGPSCoverBox = kInitialAutoCheckGPSCoverBox;
  m_ShowRealWorld = false;
  m_TestResourcesDownload = false;
  m_ForceLoadLodModel = false;
  m_PhotoVersionSwitch = false;
  m_ResLoadingAniTimer = 0.0f;
  m_ResLoadingAniActive = false;
  ResourceLoader::m_FrameLoadProgressCallBack = nullptr;
  _instance = {};
}

// --- Configuration, materials, atlases -------------------------------------------------------------------

void ResourceManager::LoadConfig() {
  try {
    auto text = Engine::Current().resources().LoadText("Config/config");
    if (!text) throw std::runtime_error("the built-in resource Config/config is missing");
    auto config = std::make_shared<const GameConfig>(JsonFields<GameConfig>::Read(*text));
    // Stored before anything else because RESOURCES_URL below reads it. If a later step throws,
    // for example because ResourcesUrl is empty, the configuration stays loaded but the world list
    // is not handed over.
    m_GameConfig = config;
    // Cloud mode ends here: no manifest is requested and WorldInfos is not used.
    if (m_OpenCloudService()) return;
    const std::string manifestUrl = RESOURCES_URL() + "AssetBundles/manifest.xml";
    // The answer may arrive after the hub has been destroyed, so the callback holds a handle and
    // drops the answer when the handle is empty, where a captured this would dangle.
    Handle<ResourceManager> self(this);
    HttpGet(manifestUrl, [self](bool success, const std::string& answer) {
      if (ResourceManager* hub = self.get()) hub->ReadManifest(success, answer);
    });
    // Does not wait for the manifest, so code that handles these worlds can run while
    // abTimeStampDic is still empty.
    WorldControl::InitWorldInfoList(config->WorldInfos);
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("load config error: ") + e.what());
  }
}

void ResourceManager::ReadManifest(bool success, const std::string& text) {
  if (!success) {
    error_msg = kManifestErrorText;
    if (UIMessageBox* box = UIMessageBox::Instance())
      box->ShowMessageBox(UIMessageBox::Type::Normal, error_msg, {});
    return;
  }
  // Entries go into the map as they are read, so when a later child throws, those before it
  // remain. Only text that does not parse or has the wrong root adds nothing.
  try {
    auto document = platform::io::XmlDocument::Parse(text);
    pugi::xml_node data = document.root();
    if (!data || std::string(data.name()) != "data") throw std::runtime_error("no document element data");
    for (pugi::xml_node child = data.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) throw std::runtime_error("a child of data is not an element");
      const std::string path = child.attribute("path").value();
      // pugixml gives an empty string for a missing attribute, so an entry without a timestamp is
      // stored as empty text, and GetAbTimeStamp then returns an empty value rather than none.
      const std::string timestamp = child.attribute("timestamp").value();
      if (abTimeStampDic.count(path)) continue;
      // The first entry wins across both spellings. After "w/lodLow/a" has added "w/lodlow/a" as
      // well, a later manifest entry spelled "w/lodlow/a" is skipped by the test above.
      abTimeStampDic.emplace(path, timestamp);
      // World descriptions name low-detail real-world models in both spellings.
      if (const auto at = path.find("lodLow"); at != std::string::npos) {
        std::string lower = path;
        for (auto pos = lower.find("lodLow"); pos != std::string::npos; pos = lower.find("lodLow", pos + 6))
          lower.replace(pos, 6, "lodlow");
        abTimeStampDic.emplace(lower, timestamp);  // keeps an entry already there
      }
    }
  } catch (const std::exception& e) {
    StaticEventCall::AddUIDebugMsg(std::string("read manifest error:") + e.what());
  }
}

std::shared_ptr<platform::render::Material> ResourceManager::MaterialResource(const std::string& path) {
  return MaterialFromResource(path);
}

// A missing resource yields null without an exception, so that slot is emptied silently; only a
// resource that fails while being read is logged. Each slot has its own try, so one failure does
// not stop the others.
void ResourceManager::LoadMaterials() {
  const std::pair<const char*, std::shared_ptr<platform::render::Material>*> slots[] = {
      {"Materials/ARDepthMat", &m_ArDepthMat},
      {"Materials/ARShadowMat", &m_ArShadowMat},
      {"Materials/DefaultMat", &m_DefaultMat}};
  for (const auto& [path, field] : slots) {
    try {
      *field = MaterialFromResource(path);
    } catch (const std::exception& e) {
      field->reset();
      VireLog::LogError(std::string("load material error: ") + path + " " + e.what());
    }
  }
}

void ResourceManager::LoadAtlas() {
  // Each atlas on its own: a broken one leaves only itself empty.
  for (auto [path, atlas] :
       {std::pair{"Atlas/ui_atlas_cn", &m_UIAtlas_CN}, {"Atlas/ui_atlas_en", &m_UIAtlas_EN}}) {
    // Emptied before loading, so a failed reload leaves no atlas rather than the one from an
    // earlier call.
    atlas->reset();
    try {
      *atlas = AtlasResource(path);
    } catch (const std::exception& e) {
      VireLog::LogError(std::string("load atlas error: ") + e.what());
    }
  }
}

// Works in order: description, picture bytes, decoded texture, then sprites. Every fault throws
// before the atlas is returned, so a caller gets a complete atlas or none. All sprites are cut
// from the one texture.
std::shared_ptr<platform::render::SpriteAtlas> ResourceManager::AtlasResource(const std::string& path) {
  auto& resources = Engine::Current().resources();
  const auto json = resources.LoadJson(path);
  if (!json || !json->is_object()) throw std::invalid_argument("no built-in atlas \"" + path + "\"");
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const auto data = platform::io::BundleAtlas::FromJson(*json, name);
  const auto bytes = resources.LoadImageBytes(data.texture);
  if (!bytes) throw std::invalid_argument("atlas \"" + path + "\" has no picture " + data.texture);
  auto texture = std::make_shared<platform::render::Texture2D>(2, 2);
  if (!texture->LoadImage(*bytes))
    throw std::invalid_argument("atlas \"" + path + "\": unreadable picture " + data.texture);
  auto atlas = std::make_shared<platform::render::SpriteAtlas>(name);
  for (const auto& s : data.sprites) {
    auto sprite = platform::render::Sprite::Create(
        texture, platform::engine::Rect(s.rect[0], s.rect[1], s.rect[2], s.rect[3]),
        platform::engine::Vector2(s.pivot[0], s.pivot[1]));
    sprite->name = s.name;
    atlas->Add(sprite);
  }
  return atlas;
}

// Chosen on each call, so a change of IsEnglishVersion takes effect at the next call without
// reloading. The result is null when that atlas was not loaded.
std::shared_ptr<platform::render::SpriteAtlas> ResourceManager::m_UIAtlas() {
  return IsEnglishVersion ? m_UIAtlas_EN : m_UIAtlas_CN;
}

std::string ResourceManager::m_DigitalAtlasName() {
  return IsEnglishVersion ? "atlas_en" : "atlas_cn";
}

std::string ResourceManager::TestResourcesUrl() {
  return "file://" + Engine::Current().resources().persistentDataPath().string() + "/vobj/";
}

// The test switch is looked at first, so test mode works without a loaded configuration.
// Otherwise, with two entries, indexes 0 and 1 are valid, and 2 or a negative one throws.
std::string ResourceManager::RESOURCES_URL() {
  if (m_TestResourcesDownload) return TestResourcesUrl();
  if (!m_GameConfig) throw std::out_of_range("the configuration is not loaded");
  const auto& list = m_GameConfig->ResourcesUrl;
  if (m_DefaultResourceUrlIndex < 0 || static_cast<std::size_t>(m_DefaultResourceUrlIndex) >= list.size())
    throw std::out_of_range("ResourcesUrl has no entry " + std::to_string(m_DefaultResourceUrlIndex));
  return list[static_cast<std::size_t>(m_DefaultResourceUrlIndex)].url;
}

bool ResourceManager::m_OpenCloudService() {
  return VireSwitch::switchData().cloudService != 0;
}

// Only the value 1 turns this on, unlike m_OpenCloudService, where any value other than 0 counts.
bool ResourceManager::m_FixQuor() {
  return VireSwitch::switchData().openFixQuor == 1;
}

// The log line looks the same for a missing key and an empty timestamp; only the returned optional
// tells them apart.
std::optional<std::string> ResourceManager::GetAbTimeStamp(const std::string& key) {
  std::optional<std::string> result;
  if (auto it = abTimeStampDic.find(key); it != abTimeStampDic.end()) result = it->second;
  VireLog::Log("ResourceManager::GetAbTimeStamp key: " + key + " timeStamp: " + result.value_or(""));
  return result;
}

// Web addresses pass on their scheme alone. A file address must pass a chain of checks, any of
// which refuses it, and allowFile becomes true only at the very end, so it is never left true on a
// refusal.
bool ResourceManager::IsAllowedDownloadUrl(const std::string& url, bool* allowFile, std::string* why) {
  if (allowFile) *allowFile = false;
  const std::string lower = Lower(url.substr(0, 8));
  if (StartsWith(lower, "http://") || StartsWith(lower, "https://")) return true;
  const auto refuse = [why](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  // TestResourcesUrl needs a current engine, so without one the prefix stays empty, and the next
  // test refuses instead of calling into a missing engine.
  const std::string prefix = m_TestResourcesDownload && Engine::CurrentOrNull() ? TestResourcesUrl() : "";
  if (prefix.empty() || !StartsWith(url, prefix)) {
    return refuse(m_TestResourcesDownload ? "only http and https addresses and files inside the local test "
                                            "folder are downloaded"
                                          : "only http and https addresses are downloaded");
  }
  const auto outside = [&] {
    return refuse("the address does not resolve to a file inside the local test folder");
  };
  // The reader takes the text after "file://" as the path, with its percent escapes decoded, so the path
  // checked is the decoded one, with "." and ".." and symbolic links resolved. Dot segments are refused
  // as written too (the reader drops them without looking at links), and so are a query or a fragment
  // (the reader may or may not take them as part of the path).
  const std::string rest = url.substr(prefix.size());
  if (rest.find_first_of("?#") != std::string::npos) return outside();
  std::size_t start = 0;
  // Runs while start is at most the size, so a last segment after the final slash is checked as
  // well. For "a/../b" the segments are "a", "..", "b", and the second one refuses the address.
  while (start <= rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string_view segment(rest.data() + start, end - start);
    if (segment == "." || segment == "..") return outside();
    start = end + 1;
  }
  const std::string encoded = url.substr(std::string_view("file://").size());
  std::string decoded;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      // libcurl takes the address as a C string and reads what comes before a NUL: the path checked here
      // must be the one read, so a NUL is refused as written as it is as an escape.
      if (encoded[i] == '\0') return outside();
      decoded += encoded[i];
      continue;
    }
    // Two hex digits must follow the percent sign, so "%4" at the end or "%zz" is refused. In
    // "%41" at position 0 the last digit is at index 2, inside a size of 3, and gives "A".
    if (i + 2 >= encoded.size() || !std::isxdigit(static_cast<unsigned char>(encoded[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(encoded[i + 2])))
      return outside();
    const char c = static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
    if (c == '\0') return outside();
    decoded += c;
    i += 2;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder =
      fs::weakly_canonical(Engine::Current().resources().persistentDataPath() / "vobj", ec);
  if (ec) return outside();
  // weakly_canonical resolves the part of the path that exists and normalises the rest, so a file
  // that is not there is no error here. An escaped "%2e%2e" gets past the segment test above but
  // is resolved now: "/data/vobj/../x" becomes "/data/x" and fails the comparison below.
  const fs::path target = fs::weakly_canonical(fs::path(decoded), ec);
  if (ec) return outside();
  // Inside: the folder's components are a proper beginning of the target's.
  const auto [f, t] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
  // Comparing whole components keeps a sibling out: for folder "/data/vobj", "/data/vobj/a"
  // passes, while "/data/vobj2/a" stops at "vobj2". A target with nothing after the folder's
  // components is refused too.
  if (f != folder.end() || t == target.end()) return outside();
  if (allowFile) *allowFile = true;
  return true;
}

// --- Loading animation -----------------------------------------------------------------------------------

void ResourceManager::ShowResLoaingAni(float seconds) {
  m_ResLoadingAniTimer = seconds;
  if (!m_ResLoadingAniActive) {
    m_ResLoadingAniActive = true;
    AndroidBridge::loadVessaResAni(0);
  }
}

void ResourceManager::HideResLoaingAni() {
  m_ResLoadingAniTimer = 0.0f;
  if (m_ResLoadingAniActive) {
    m_ResLoadingAniActive = false;
    AndroidBridge::loadVessaResAni(1);
  }
}

// Hiding happens in the update after the time runs out. With 0.03 s and frames of 0.016 s the
// timer goes to 0.014, then -0.002, and the third update hides. While idle this calls
// HideResLoaingAni every frame, which does nothing more than clear the timer.
void ResourceManager::Update() {
  if (m_ResLoadingAniTimer > 0.0f)
    m_ResLoadingAniTimer -= Engine::Current().clock().deltaTime();
  else
    HideResLoaingAni();
}

// --- HTTP operations -------------------------------------------------------------------------------------

void ResourceManager::HttpGet(const std::string& url, TextCallback callback) {
  // The address is copied into the callback because the reference parameter may be gone by the
  // time the answer arrives, and the error text needs it.
  auto finish = [url, callback = std::move(callback)](const HttpResult& r) {
    bool success = true;
    std::string text;
    if (r.isNetworkError() || r.isHttpError()) {
      success = false;
      text =
          "Download Error:  Url:" + url + "  Error:" + r.error + "  responseCode:" + std::to_string(r.status);
    } else {
      text = r.body;
    }
    if (callback) callback(success, text);
  };
  // The client refuses every scheme but http and https unless the local test folder is asked for.
  bool allowFile = false;
  // The result is not needed: a refused address leaves allowFile false, and the request is still
  // sent so that the refusal reaches the callback like any other failure.
  IsAllowedDownloadUrl(url, &allowFile);
  HttpRequest request = HttpRequest::Get(url);
  request.allowFileScheme = allowFile;
  client().Send(std::move(request), std::move(finish));
}

void ResourceManager::HttpGet(const std::string& url,
                              const std::vector<std::pair<std::string, std::string>>& headers,
                              TextCallback callback) {
  HttpRequest request = HttpRequest::Get(url);
  for (const auto& [name, value] : headers)
    request.headers.Set(name, value);
  // The headers may carry a credential (the IoT token): a redirect is not followed to another address.
  request.followRedirects = false;
  client().Send(std::move(request), [callback = std::move(callback)](const HttpResult& r) {
    if (!callback) return;
    if (r.isHttpError() || r.isNetworkError()) {
      callback(false, r.error);
    } else if (r.body.empty()) {
      callback(false, std::string(kEmptyAnswer) + "status " + std::to_string(r.status));
    } else {
      callback(true, r.body);
    }
  });
}

// Works byte by byte, so UTF-8 text becomes one escape per byte. The text {"a":1} gives
// %7b%22a%22%3a1%7d. The percent sign is escaped as well, so text that is already encoded is
// encoded again: "%20" becomes "%2520".
std::string ResourceManager::FormEncode(const std::string& content) {
  static constexpr std::string_view kReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Three characters per byte is the worst case, so the appends below never need to reallocate.
  out.reserve(content.size() * 3);
  // The unsigned type matters: a negative char would make the shift below give a negative index
  // into kHex.
  for (unsigned char c : content) {
    if (c == ' ') {
      out += "%20";
    } else if (c < 0x20 || c > 0x7E || kReserved.find(static_cast<char>(c)) != std::string_view::npos) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The callback has no success flag. Failures arrive as text, so a caller must check for the "http
// error: ", "network error: " and kEmptyAnswer beginnings before using the text as an answer.
void ResourceManager::HttpPost(const std::string& url, const std::string& content, PostCallback callback) {
  HttpRequest request = HttpRequest::Post(url, FormEncode(content));
  request.headers.Set("Content-Type", "application/json");
  request.timeoutSeconds = 10;
  client().Send(std::move(request), [callback = std::move(callback)](const HttpResult& r) {
    if (!callback) return;
    std::string text;
    if (r.isHttpError()) {
      text = "http error: " + r.error + " msg: " + r.body;
    } else if (r.isNetworkError()) {
      text = "network error: " + r.error + " msg: " + r.body;
    } else if (r.body.empty()) {
      text = std::string(kEmptyAnswer) + "status " + std::to_string(r.status) + " msg: ";
    } else {
      text = r.body;
    }
    callback(text);
  });
}

// --- Loads -----------------------------------------------------------------------------------------------

void ResourceManager::LoadSrcFromAB(
    const std::string& bundleUrl, const std::string& uploadTime,
    std::function<void(std::shared_ptr<platform::io::ContentBundle>)> callback) {
  // The loader must already be set, as Instance does; the load and stop methods here use it
  // without a test.
  m_ResourceLoader->LoadSrcFromAB(
      bundleUrl, uploadTime, [callback = std::move(callback)](const std::any& value) {
        if (!callback) return;
        // The pointer form of any_cast gives null instead of throwing when the value is empty or
        // of another type, so a load without a bundle reaches the caller as a null pointer. The
        // type must match what the loader stores exactly.
        const auto* bundle = std::any_cast<std::shared_ptr<platform::io::ContentBundle>>(&value);
        callback(bundle ? *bundle : nullptr);
      });
}

void ResourceManager::LoadPicture(
    const std::string& url, std::function<void(std::shared_ptr<platform::render::Texture2D>)> callback) {
  m_ResourceLoader->LoadPicture(url, [callback = std::move(callback)](const std::any& value) {
    if (!callback) return;
    const auto* texture = std::any_cast<std::shared_ptr<platform::render::Texture2D>>(&value);
    callback(texture ? *texture : nullptr);
  });
}

void ResourceManager::LoadAudio(const std::string& url, std::function<void(const std::string&)> callback) {
  m_ResourceLoader->LoadAudio(url, [callback = std::move(callback)](const std::any& value) {
    if (!callback) return;
    const auto* path = std::any_cast<std::string>(&value);
    // Failure is an empty string here and in LoadVideo, where the bundle and picture loads use a
    // null pointer.
    callback(path ? *path : std::string());
  });
}

void ResourceManager::LoadVideo(const std::string& url, std::function<void(const std::string&)> callback) {
  m_ResourceLoader->LoadVideo(url, [callback = std::move(callback)](const std::any& value) {
    if (!callback) return;
    const auto* text = std::any_cast<std::string>(&value);
    callback(text ? *text : std::string());
  });
}

void ResourceManager::CloneTemplate(SceneObject* origin, std::function<void(SceneObject*)> callback) {
  m_ResourceLoader->CloneTemplate(origin, std::move(callback));
}

// Answers false while no loader is set, so this and IsLoading can be asked before the setup is
// complete.
bool ResourceManager::IsloadingResource() const {
  return m_ResourceLoader && m_ResourceLoader->IsloadingResource();
}

bool ResourceManager::IsLoading(const std::string& url) const {
  return m_ResourceLoader && m_ResourceLoader->IsLoading(url);
}

void ResourceManager::StopDownLoad(const std::string& url) {
  m_ResourceLoader->StopDownLoad(url);
}

void ResourceManager::StopAllDownLoad() {
  m_ResourceLoader->StopAllDownLoad();
}

void ResourceManager::ClearCaches() {
  m_ResourceLoader->ClearCache();
}

void ResourceManager::OnDestroy() {
  VireLog::Log("clear resource manager");
  // Only unregisters itself: if another hub has been registered meanwhile, that one stays. The
  // class-wide configuration, materials and atlases are left as they are, since ResetStatics is
  // what clears them.
  if (_instance.get() == this) _instance = {};
  try {
    // What the hub held is released with it; the shared assets go when their last user lets go.
    if (client_) client_->Shutdown();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("ResourceManager Clear error:") + e.what());
  }
}
