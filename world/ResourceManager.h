// The resource hub: the one component through which the built-in configuration and downloadable content
// reach the rest of the system. It holds the parsed configuration "Config/config", the local-mode manifest
// of content timestamps, the two content roots and the two cameras, the shared materials and picture
// atlases, the site offset that turns UTM coordinates into scene coordinates and the timer of the host's
// loading animation. It fronts three small HTTP operations for text requests and its loader component
// (ResourceLoader: the download cache and the load queue); other components call the hub, never the loader.
//
// Content modes: cloud mode while the build switch cloudService is not 0 (the default), local mode at 0
// (content URLs relative to RESOURCES_URL, versions from the manifest "AssetBundles/manifest.xml").
//
// Downloads are fetched over http and https only; the one exception is the local test folder that
// RESOURCES_URL names ("file://" + data folder + "/vobj/") while m_TestResourcesDownload is set, whose
// addresses must resolve (escapes decoded, links followed) to a file inside that folder.
//
// Threads: main thread only. HTTP answers arrive as callbacks on the main thread; every request of the
// three HTTP operations ends in exactly one callback when one was given.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"

namespace platform::engine {
class SceneObject;
class Transform;
}  // namespace platform::engine
namespace platform::io {
template <class Record>
class JsonFields;
class ContentBundle;
class HttpClient;
}  // namespace platform::io
namespace platform::render {
class Material;
class SpriteAtlas;
class Texture2D;
}  // namespace platform::render

class ResourceLoader;

class ResourceManager : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;

  // One positioning service of the configuration.
  struct QuorServiceInfo {
    static const platform::io::JsonFields<QuorServiceInfo>& DescribeJson();
    std::string name;  // label in the debug overlay
    std::string url;   // address of the positioning service
    bool placelimit = false;
    std::string vpsType;  // sent as the request's "vpsType"
  };
  // One base address of local-mode content; relative content paths are appended as they are.
  struct ResourcesInfo {
    static const platform::io::JsonFields<ResourcesInfo>& DescribeJson();
    std::string name;
    std::string url;  // ends in "/"
  };
  // One world of local mode; paths relative to RESOURCES_URL.
  struct PreWorldInfo {
    static const platform::io::JsonFields<PreWorldInfo>& DescribeJson();
    std::string name;
    std::string realworld_url;
    std::vector<std::string> digital_url;
  };
  // The built-in configuration "Config/config", keys named exactly as the fields.
  struct GameConfig {
    static const platform::io::JsonFields<GameConfig>& DescribeJson();
    std::vector<QuorServiceInfo> QuorServices;
    std::vector<ResourcesInfo> ResourcesUrl;
    std::vector<PreWorldInfo> WorldInfos;
    std::string NavigationUrl;     // route server
    std::string CloudServiceUrl;   // business-service base address while the switch cloudService is 1
    std::string CloudServiceUrl2;  // its base address otherwise
    std::string GpsParamUrl;
    std::string DetectBinFileUrl;
    std::string RedPackageRainLastTime;  // seconds, as decimal text
    // The IoT information service of the deployment: its base address (IoT signs are requested under it
    // only) and the access token that identifies the app to it.
    std::string IotServiceUrl;
    std::string IotToken;
  };
  // The site offset of the current site: UTM metres (x easting, y northing), single precision as stored.
  struct PositionOffset {
    bool active = false;
    platform::engine::Vector2 offset{0.0f, 0.0f};
  };

  // Texts of failures the callers tell apart.
  static constexpr const char* kManifestErrorText =
      "无法连接网络，本地测试服务器无法获取资源信息，请退出重试。";
  // Start of the failure text with which the GET with headers and the POST report a successful answer
  // without a body (such an answer carries nothing a caller could use).
  static constexpr const char* kEmptyAnswer = "empty answer: ";

  using TextCallback = std::function<void(bool success, const std::string& text)>;
  using PostCallback = std::function<void(const std::string& text)>;

  // The hub; on first use creates the object "ResourceManager" (kept across scene changes) with the hub and
  // its loader, loads the shaders of "Shaders", finds the two cameras and makes the two content roots.
  static ResourceManager* Instance();

  // Reads the configuration; in local mode also starts the manifest request and hands the configured
  // worlds to world control. Errors: the log line "load config error: " + message.
  void LoadConfig();
  // "Materials/ARDepthMat", "Materials/ARShadowMat", "Materials/DefaultMat"; a missing one stays empty.
  void LoadMaterials();
  // "Atlas/ui_atlas_cn" and "Atlas/ui_atlas_en"; one that does not load (AtlasResource) stays empty and its
  // fault is logged as "load atlas error: " + the fault.
  void LoadAtlas();
  // A material of the built-in resources at `path` (the manifest form of a bundle material); none when
  // the resource is missing.
  static std::shared_ptr<platform::render::Material> MaterialResource(const std::string& path);
  // A picture atlas of the built-in resources at `path`: {"texture": <resource path of a PNG/JPEG>,
  // "sprites": [...]} (the sprite list in the manifest form of a bundle atlas), named by the path's last
  // part. Throws naming the fault when the resource is missing or no atlas, or its picture is missing or
  // unreadable: the caller decides what a broken atlas means.
  static std::shared_ptr<platform::render::SpriteAtlas> AtlasResource(const std::string& path);

  static std::shared_ptr<platform::render::SpriteAtlas> m_UIAtlas();
  static std::string m_DigitalAtlasName();
  // "file://" + data folder + "/vobj/" while m_TestResourcesDownload, else the url of entry
  // m_DefaultResourceUrlIndex of the configuration's ResourcesUrl (std::out_of_range when there is none).
  static std::string RESOURCES_URL();
  static bool m_OpenCloudService();
  static bool m_FixQuor();
  // The manifest timestamp of `key`, none when the manifest lacks it (logged).
  static std::optional<std::string> GetAbTimeStamp(const std::string& key);

  // The host's loading animation (seconds).
  static void ShowResLoaingAni(float seconds);
  static void HideResLoaingAni();

  // --- HTTP operations (callbacks on the main thread) ---
  // Plain GET without time-out: (true, body) — also an empty body — or (false, "Download Error:  Url:" ...).
  void HttpGet(const std::string& url, TextCallback callback);
  // GET with request headers in the table's order: (true, body), (false, the client's description), or for
  // an empty body (false, kEmptyAnswer + "status " + code). Redirects are not followed (the headers may carry
  // a credential): a redirect answer is handled as the answer.
  void HttpGet(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers,
               TextCallback callback);
  // POST of a JSON text in form encoding, "Content-Type" "application/json", 10 s time-out. The callback
  // gets the body, "http error: " / "network error: " + description + " msg: " + body, or for an empty
  // body kEmptyAnswer + "status " + code + " msg: ".
  void HttpPost(const std::string& url, const std::string& content, PostCallback callback);
  // The form encoding of the POST body.
  static std::string FormEncode(const std::string& content);

  // --- Loads (forwarded to the loader) ---
  void LoadSrcFromAB(const std::string& bundleUrl, const std::string& uploadTime,
                     std::function<void(std::shared_ptr<platform::io::ContentBundle>)> callback);
  void LoadPicture(const std::string& url,
                   std::function<void(std::shared_ptr<platform::render::Texture2D>)> callback);
  void LoadAudio(const std::string& url, std::function<void(const std::string&)> callback);
  void LoadVideo(const std::string& url, std::function<void(const std::string&)> callback);
  void CloneTemplate(platform::engine::SceneObject* origin,
                     std::function<void(platform::engine::SceneObject*)> callback);
  bool IsloadingResource() const;
  // A load of `url` (picture or audio) is queued or downloading: its answer may still come.
  bool IsLoading(const std::string& url) const;
  void StopDownLoad(const std::string& url);
  void StopAllDownLoad();
  // Deletes the cached files and the index file.
  void ClearCaches();

  void Update() override;
  void OnDestroy() override;

  // Back to the class defaults (a new app run, as each test is).
  static void ResetStatics();

  // --- Instance fields ---
  ResourceLoader* m_ResourceLoader = nullptr;
  std::string error_msg;

  // --- Class-wide fields ---
  static inline std::shared_ptr<const GameConfig> m_GameConfig;
  static inline std::map<std::string, std::string> abTimeStampDic;
  static PositionOffset m_PositionOffset;  // one record for the whole run
  static inline platform::engine::Handle<platform::engine::SceneObject> m_VireCamera;
  static inline platform::engine::Handle<platform::engine::SceneObject> m_ARCamera;
  static inline platform::engine::Handle<platform::engine::SceneObject> m_VitualWorldRoot;
  static inline platform::engine::Handle<platform::engine::SceneObject> m_RealWorldRoot;
  static inline std::shared_ptr<platform::render::Material> m_ArDepthMat;
  static inline std::shared_ptr<platform::render::Material> m_ArShadowMat;
  static inline std::shared_ptr<platform::render::Material> m_DefaultMat;
  static inline std::shared_ptr<platform::render::SpriteAtlas> m_UIAtlas_CN;
  static inline std::shared_ptr<platform::render::SpriteAtlas> m_UIAtlas_EN;
  static inline bool IsEnglishVersion = false;
  static inline int m_DefaultResourceUrlIndex = 0;
  static inline int m_DefaultWorldInfoIndex = 0;
  static constexpr bool kInitialAutoCheckGPSCoverBox = true;
  static inline bool m_AutoCheckGPSCoverBox = kInitialAutoCheckGPSCoverBox;
  static inline bool m_ShowRealWorld = false;
  static inline bool m_TestResourcesDownload = false;
  static inline bool m_ForceLoadLodModel = false;
  static inline bool m_PhotoVersionSwitch = false;
  static inline float m_ResLoadingAniTimer = 0.0f;  // seconds left
  static inline bool m_ResLoadingAniActive = false;

  // True when `url` may be downloaded: http or https, or a file of the local test folder of RESOURCES_URL
  // while m_TestResourcesDownload is set (then `allowFile` is set true): after its percent escapes are
  // decoded and ".", ".." and symbolic links resolved, the path must lie inside the folder. Otherwise
  // `why` (when given) gets the reason.
  static bool IsAllowedDownloadUrl(const std::string& url, bool* allowFile = nullptr,
                                   std::string* why = nullptr);
  // The test folder prefix "file://" + data folder + "/vobj/".
  static std::string TestResourcesUrl();

  platform::io::HttpClient& client();

  // Reads the answer to the request of "AssetBundles/manifest.xml" (local mode): the timestamp of each
  // entry's path into abTimeStampDic, the first entry of a path winning (its "lodLow" spelling also under
  // "lodlow"); a failed request shows the manifest error. Public so that the manifest's fuzz target reads
  // answers as the request's completion does. Main thread.
  void ReadManifest(bool success, const std::string& text);

 private:
  static platform::engine::Handle<platform::engine::SceneObject> MakeRoot(const char* name);

  std::unique_ptr<platform::io::HttpClient> client_;
  static inline platform::engine::Handle<ResourceManager> _instance;
};
