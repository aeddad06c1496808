// The one client of the cloud business service: POSTs a JSON body with the fixed set of request headers
// (refreshed from the host app before every request) to the service's base address plus a path, waits at
// most 15 s, never retries, and hands the outcome to the caller as (ok, text) exactly once. For the signed
// transfer it fetches and keeps one signature per service and drops a signature once it is older than
// 1200 s (measured on a monotonic clock, so a change of the wall clock or of the time zone cannot keep an
// old signature alive or drop a fresh one).
//
// Credentials never reach a log: the API key, the access token and the service signatures are left out of
// or masked in every line written.
//
// Threads: every entry point on the main thread; every callback runs on the main thread, once per request.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform::io {
class HttpClient;
}

class CloudServiceApi : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;

  // The services of the signed transfer.
  enum class SignatureType { Vps = 0, Navi = 1 };

  using Callback = std::function<void(bool ok, const std::string& text)>;
  using SignatureCallback = std::function<void(bool ok)>;
  // Body values in insertion order. Taken: std::string / const char* (JSON string), nlohmann ordered_json
  // (inserted unchanged), int (JSON integer), double (JSON number), float (widened to double). Any other
  // type (bool, long, ...) is left out of the body without notice.
  using Args = std::vector<std::pair<std::string, std::any>>;
  // A byte field of a transfer's payload that the body gets as Base64 text, written straight into the body
  // at the end of the payload's object `object` (made when the payload has none). The body is the same as
  // with the field's Base64 string set in the payload last, but the text is not held twice (a
  // localisation mask's Base64 is 2 MB, and every fresh buffer of that size faults in page by page).
  struct Base64Member {
    std::string object;
    std::string key;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // none writes ""
  };
  using Base64Members = std::vector<Base64Member>;

  static constexpr float kRequestTimeoutSeconds = 15.0f;
  static constexpr double kSignatureMaxAgeSeconds = 1200.0;
  static constexpr float kSignatureCheckPeriodSeconds = 60.0f;

  static constexpr const char* kSignaturePath = "/lens/v1/business/virelia/service/signature";
  static constexpr const char* kTransferPath = "/lens/v1/business/virelia/service/transfer";
  static constexpr const char* kPoiListPath = "/lens/v1/business/poi/around/list";
  static constexpr const char* kResourceListPath = "/lens/v1/business/resource/list";
  static constexpr const char* kApkConfigPath = "/lens/v1/business/apk/config";
  static constexpr const char* kActivityInvolvePath = "/lens/v1/business/activity/invove";
  static constexpr const char* kLotteryDrawPath = "/lens/v1/business/lottery/draw";
  static constexpr const char* kContentType = "application/json;charset=utf-8";

  // Initial values of the header values and services below (ResetStatics restores them).
  static constexpr const char* kInitialAppId = "arvirelia";
  static constexpr const char* kInitialPackageName = "com.orvane.ostaro";
  static constexpr const char* kInitialPackageVersion = "1.0.0";
  static constexpr const char* kInitialZelkVersion = "Zelkora_10.0.0";
  static constexpr const char* kInitialRomVersion = "others";
  static constexpr const char* kInitialAndroidVersion = "10";
  static constexpr const char* kInitialTerminalType = "model";
  static constexpr const char* kInitialScene = "arvirelia";
  static constexpr const char* kInitialLang = "zh";
  static constexpr const char* kInitialHomeCountry = "CN";
  static constexpr const char* kInitialRequestId = "6f1d2c3b-8a4e-4f70-9b21-3c5d7e9fa0b4";
  static constexpr const char* kInitialApkUuid = "1";
  static constexpr const char* kInitialRequestUrlQuor = "QUOR";
  static constexpr const char* kInitialServiceQuor = "QUOR";
  static constexpr const char* kInitialServiceVersionQuor = "v1.0.0";
  static constexpr const char* kInitialRequestUrlNavi = "NAVI";
  static constexpr const char* kInitialServiceNavi = "NAVI";
  static constexpr const char* kInitialServiceVersionNavi = "v1.0.0";

  // --- Header values, in the order they are set. All but `scene` are read again from the host's app
  // environment before every request; a getter that is missing or fails leaves its value as it is. ---
  static inline std::string appId = kInitialAppId;
  static inline std::string packageName = kInitialPackageName;
  static inline std::string packageVersion = kInitialPackageVersion;
  static inline std::string zelkVersion = kInitialZelkVersion;
  static inline std::string romVersion = kInitialRomVersion;
  static inline std::string androidVersion = kInitialAndroidVersion;
  static inline std::string terminalType = kInitialTerminalType;
  static inline std::string scene = kInitialScene;
  static inline std::string lang = kInitialLang;
  static inline std::string homeCountry = kInitialHomeCountry;
  static inline std::string requestId = kInitialRequestId;
  static inline std::string apkUuid = kInitialApkUuid;

  // --- Services of the signed transfer and their held signatures ("" when none) ---
  static inline std::string requestUrlQuor = kInitialRequestUrlQuor;
  static inline std::string serviceQuor = kInitialServiceQuor;
  static inline std::string serviceVersionQuor = kInitialServiceVersionQuor;
  static inline std::string requestUrlNavi = kInitialRequestUrlNavi;
  static inline std::string serviceNavi = kInitialServiceNavi;
  static inline std::string serviceVersionNavi = kInitialServiceVersionNavi;
  static inline std::string signatureQuor;
  static inline std::string signatureNavi;

  // --- Per instance: the expiry check of each signature ---
  float timer_quor = kSignatureCheckPeriodSeconds;  // seconds to the next age check
  float timer_navi = kSignatureCheckPeriodSeconds;
  double timeLast_quor = 0.0;  // monotonic seconds at which the signature was stored
  double timeLast_navi = 0.0;
  // Whole-request time-out in seconds (tests shorten it).
  float requestTimeoutSeconds = kRequestTimeoutSeconds;

  CloudServiceApi();
  ~CloudServiceApi() override;

  // The one instance: a persistent scene object "CloudServiceApi" carrying the component, made on first use.
  static CloudServiceApi* Instance();
  // Restores the header values, the services and their held signatures to their initial values, and forgets
  // the instance (a new app run).
  static void ResetStatics();

  // The base address: the configuration's CloudServiceUrl while the build switch cloudService is 1, else
  // CloudServiceUrl2; "" while no configuration is loaded. Read at every request.
  static std::string DEFAULT_QUOR_URL();
  // The host app config's API key ("getApiKey"), as it is; "" when it cannot be read (logged).
  static std::string Authorization();

  // POSTs the body built from `args` to DEFAULT_QUOR_URL() + relative_url. `accessToken` (when not empty)
  // replaces the API key as "Authorization"; `deviceId` (when not empty) adds the header "deviceId";
  // `saveLog` logs the address and the body first.
  void Get(const std::string& relative_url, Callback callback, const Args& args = {},
           const std::string& accessToken = "", const std::string& deviceId = "", bool saveLog = false);
  // Fetches and stores the signature of `type`; callback(true) once it is held.
  void GetSignature(SignatureType type, SignatureCallback callback);
  // Signed transfer of `payload` to the positioning (Vps) or navigation (Navi) service.
  // The payload is taken by value: a caller done with it moves it in (a localisation image is large).
  void GetVpsInfo(nlohmann::ordered_json payload, Callback callback);
  // The same with byte fields that the body gets as Base64 text (see Base64Member).
  void GetVpsInfo(nlohmann::ordered_json payload, Base64Members members, Callback callback);
  void GetNavigationInfo(nlohmann::ordered_json payload, Callback callback);
  // One page of points of interest around the position (degrees).
  void GetPoiList(double longitude, double latitude, const std::string& keyWord, Callback callback,
                  int startIndex);
  // One page of the content resource list around the position (degrees).
  void GetResourceList(double longitude, double latitude, Callback callback, int startIndex);

  // The clock the signature age is measured on: monotonic seconds. Default std::chrono::steady_clock.
  void SetMonotonicClock(std::function<double()> secondsNow);
  double MonotonicNow() const;

  // The body text `Get` sends for `args` (compact JSON, keys in insertion order).
  static std::string BuildBody(const Args& args);
  // The signed-transfer body for a service's names and signature around `payload` (compact JSON).
  // Each of `members` is written at the end of its object, in list order.
  static std::string TransferBody(const std::string& requestUrl, const std::string& service,
                                  const std::string& serviceVersion, const std::string& signature,
                                  nlohmann::ordered_json payload, const Base64Members& members = {});
  // `text` as it may be logged: every held signature and `sentSignature` masked wherever they stand, and
  // the value after every "signature" key masked, whether the text is JSON, broken or cut-off JSON, JSON
  // embedded in a string, or "signature=..." / "signature: ..." text.
  static std::string RedactSignature(const std::string& text, const std::string& sentSignature = "");

  void Awake() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  struct Service {
    const std::string& requestUrl;
    const std::string& service;
    const std::string& serviceVersion;
    std::string& signature;
    double& timeLast;
    float& timer;
  };
  Service ServiceOf(SignatureType type);
  void Transfer(SignatureType type, nlohmann::ordered_json payload, Base64Members members, Callback callback);
  void PostTransfer(SignatureType type, nlohmann::ordered_json payload, const Base64Members& members,
                    Callback callback);
  void CheckSignatureAge(Service service);
  // Sends the request; `sentSignature` (the signature the body carries, or "") is masked in every line
  // logged for it, like the held ones.
  void UploadFunction(const std::string& relative_url, Callback callback, std::string body,
                      const std::string& accessToken, const std::string& deviceId, bool saveLog,
                      const std::string& sentSignature);
  static void RefreshHeaderValues();
  platform::io::HttpClient& client();

  std::unique_ptr<platform::io::HttpClient> client_;
  std::function<double()> monotonic_;

  static inline platform::engine::Handle<CloudServiceApi> instance_;
};
