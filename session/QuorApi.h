// The cloud localisation client: turns one localisation request record into the positioning service's JSON
// payload and sends it through the signed transfer of the cloud business service, or, with the cloud
// service switched off, posts it as a multipart form to the configured positioning address. It counts the
// requests, tells whether one is in flight, and turns the answer (current JSON format or the older line of
// numbers, or the fixed answer file of field tests) into a LocalizationData for the request's handler. An
// answer to any but the latest snapshot (VireSessionManager::uploadTimestamps) is dropped.
//
// Threads: main thread (entry points, transport completions and handlers).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/CloudServiceApi.h"
#include "foundation/SceneSingleton.h"
#include "platform/io/HttpFormPart.h"
#include "session/LocalizationData.h"
#include "session/QuorData.h"
#include "session/RequestType.h"

namespace platform::io {
class HttpClient;
struct HttpResult;
}  // namespace platform::io

class QuorApi : public SceneSingleton<QuorApi> {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    ResetInstance();
    m_VpsRequestCount = 0;
    curVpsData.reset();
  }
  static constexpr bool kCloneable = false;

  using QuorData = Virelia::QuorModule::QuorData;
  using LocalizationData = Virelia::QuorModule::LocalizationData;
  using RequestType = Virelia::QuorModule::RequestType;
  using Handler = std::function<void(std::shared_ptr<LocalizationData>)>;

  enum class QuorStatus : std::int32_t {
    STATUS_NOT_START = 0,
    STATUS_UPLOADING = 1,
    STATUS_ERROR_FINISH = 2,  // never set
    STATUS_NORMAL_FINISH = 3,
  };

  static constexpr double kDirectTimeoutSeconds = 10.0;
  static constexpr const char* kFixQuorNotice = "there is no fixquor file.";
  static constexpr float kFixQuorNoticeSeconds = 3.0f;
  static constexpr const char* kNoNetworkText = "Current network not available.";

  // What one request carries to its answer handling.
  struct Request {
    RequestType type = RequestType::MunualClick;
    std::int64_t timestamp = 0;  // VireSessionManager::uploadTimestamps when sent (ns)
    double yaw = 0.0;            // the record's imu_azimuth (degrees); 0 when not parsed
    Handler handler;             // the handler given to StartUpLoading for this request
  };

  bool m_IsFirstVpsVisitAfterScan = false;
  static inline int m_VpsRequestCount = 0;  // StartUpLoading calls since start
  QuorStatus mStatus = QuorStatus::STATUS_NOT_START;
  Handler m_ongetVpsCompletedCallback;
  std::vector<std::shared_ptr<QuorData>> mQuorDataList;
  // The record of the last request sent (read by the session manager's answer handling).
  static inline std::shared_ptr<QuorData> curVpsData;
  std::string sb;  // the debug line of the direct path

  QuorApi();
  ~QuorApi() override;

  void ClearQuorData();
  void AddQuorData(std::shared_ptr<QuorData> record);
  // Sends the queued record(s); `handler` is called once per accepted answer, on the main thread.
  void StartUpLoading(RequestType requestType, Handler handler);
  bool IsInUploadingStatus() const { return mStatus == QuorStatus::STATUS_UPLOADING; }
  void SetFirstVpsVisitAfterScanFlag() { m_IsFirstVpsVisitAfterScan = true; }

  // url and vpsType of the configuration's positioning-service entry
  // PreferenceManager::m_DefaultQuorServiceIndex; "" while there is none.
  static std::string DEFAULT_QUOR_URL();
  static std::string DEFAULT_VPS_TYPE();

  // The JSON payload of the cloud path with "image" and "mask" (Base64) in "user" when present; `yaw`
  // gets the record's azimuth. Throws std::invalid_argument when a value it must read is not a number.
  static nlohmann::ordered_json BuildPayload(const QuorData& record, double& yaw);
  // The same payload without "image" and "mask", which come as byte fields of "user" for the transfer body
  // (they share the record's bytes): the body of both parts is the body of BuildPayload's payload, with the
  // Base64 written once, into the body.
  struct PayloadParts {
    nlohmann::ordered_json json;
    CloudServiceApi::Base64Members bytes;
  };
  static PayloadParts BuildPayloadParts(const std::shared_ptr<const QuorData>& record, double& yaw);
  // The multipart form parts of the direct path for `records`; numbers of the GPS group are re-written into
  // the records with the map offset. `yaw` gets record 0's azimuth, `debug` the debug line. Throws
  // std::invalid_argument when a value it must read is not a number.
  static std::vector<platform::io::HttpFormPart> BuildForm(
      const std::vector<std::shared_ptr<QuorData>>& records, double& yaw, std::string& debug);
  // Fills `result` from an answer text (new JSON format, else the old line of numbers). `http_error` tells
  // that the transport failed: the pose is then not read and the result is never Success. A success whose
  // pose is not usable (a non-finite number, a rotation matrix that is no rotation) becomes Fail with the
  // zero position and the identity rotation.
  static void DealWebRequestDownLoadText(bool http_error, const std::string& downloadText,
                                         LocalizationData& result);

  // The answer handling of the two paths (the transport completions call them).
  void OnCloudAnswer(const Request& request, bool ok, const std::string& answer);
  void OnDirectAnswer(const Request& request, const platform::io::HttpResult& answer);

  void Update() override {}
  void OnDestroy() override;

 private:
  void UploadFunction2(RequestType requestType);
  void UploadFunction(RequestType requestType);
  // The fixed answer of field tests when that switch is on and the file has one; else "".
  static std::string FixedAnswer();
  // Failing a request whose payload could not be built: the handler receives Fail (the error text is
  // logged, it is no answer of the service).
  void FailUnbuilt(const Request& request, const std::string& error);
  void Finish(const Request& request, std::shared_ptr<LocalizationData> result, bool logYaw);
  platform::io::HttpClient& client();

  std::unique_ptr<platform::io::HttpClient> client_;
};
