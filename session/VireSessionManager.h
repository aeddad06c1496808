// The scene component at the centre of the AR scene. It holds the session status that every other component
// reads (None, Ready, Tracking, LostTracking), brings the system from its start to Ready (fine-location
// permission, host location service, main screen, SLAM tracking, a real SLAM pose, GPS or indoor-location
// readiness), follows the SLAM status afterwards, raises and closes the numeric error codes the host
// receives (1/11, 10/15, 9), keeps the host's danger alert up for at least 2 s, and caches each frame's CPU
// camera images (normal and HD) by frame time stamp so that every consumer of a frame shares one copy.
// It starts cloud localisations (checks, on-device pre-check, snapshot, upload), handles their answers
// (alignment, status Tracking, host reports, notices, coupling), polls the cloud resource and
// point-of-interest lists and runs the world check once a second, and publishes the class-wide values the
// localisation chain shares.
//
// Threads: main thread, except IsVpsProdetectionProcessing (also the pre-detection worker; one lock) and
// maskInfo / maskInfoComplete (written by the model copier's handler on the engine's notify thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Posed.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "sdk/NDKSegMaskInfo.h"
#include "sdk/Pose.h"
#include "session/LocalizationData.h"
#include "session/QUORSemanticAPI.h"
#include "session/RequestType.h"
#include "session/VireSessionStatus.h"

namespace OrvaneARSDK {
class ARCameraImageBytes;
}

class QuorApi;

class VireSessionManager : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;

  // One cached CPU camera frame: width x height x 3/2 bytes of 4:2:0 YUV, the Y plane (rows of exactly
  // `width` bytes) followed by the interleaved chroma plane, whatever layout the engine delivered. The
  // cache owns it; when the entry is dropped `bytes` becomes none and the unmanaged pointer null, so a
  // consumer that kept the entry past its frame sees an empty frame, never freed memory. The bytes are held
  // once (an HD frame is 2.3 MB): the unmanaged pointer points into them.
  class ARCameraImageData {
   public:
    std::int32_t width = 0;   // pixels
    std::int32_t height = 0;  // pixels
    std::optional<std::vector<std::uint8_t>> bytes;
    // The unmanaged view of the bytes (nullptr once dropped).
    std::uint8_t* intPtr() { return bytes ? bytes->data() : nullptr; }
    const std::uint8_t* intPtr() const { return bytes ? bytes->data() : nullptr; }
    std::size_t length() const { return length_; }

   private:
    friend class VireSessionManager;
    std::size_t length_ = 0;
  };
  using ImageCache = std::map<std::int64_t, std::shared_ptr<ARCameraImageData>>;  // frame time stamp (ns)

  static constexpr const char* kSlamIndexKey = "SlamIndex";
  static constexpr const char* kGpsWeakNotice = "GPS信号弱，请移步至开阔区域。";
  static constexpr const char* kSlamLostNotice =
      "The slam has lost,please move around to get better view to recover it...";
  static constexpr const char* kSlamTrackingNotice = "The slam is tracking now,plese rescan.";
  static constexpr const char* kDangerText = "危险区域，请注意安全！";
  static constexpr float kReadyTestInterval = 0.5f;    // seconds between Ready tests
  static constexpr float kDangerMinSeconds = 2.0f;     // the danger alert stays up at least this long
  static constexpr float kDefaultErrorCloseTime = 15;  // seconds after the last raise
  static constexpr float kErrorRaiseDelay = 0.03f;     // seconds from SetError1/10 to the host message
  static constexpr int kImageCacheSize = 5;            // entries kept per cache after each frame

  // The published manager, or nullptr while the scene holds none.
  static VireSessionManager* Instance() { return _instance.get(); }
  // Whether the app is tracking: a manager is published and its status is Tracking (false without one).
  static bool IsTracking() {
    const VireSessionManager* manager = Instance();
    return manager != nullptr && manager->SessionStatus() == VireSessionStatus::Tracking;
  }

  // --- Class-wide values other components read and write (main thread unless noted) ---
  static inline std::int64_t uploadTimestamps = 0;  // ns, frame of the last request's snapshot
  static inline OrvaneARSDK::Pose slamPoseWhenAlign = OrvaneARSDK::Pose::identity();
  static inline Posed vpsPoseWhenAlign;  // UTM pose of the last usable answer
  // The SLAM session index, kept across app runs under the stored key "SlamIndex".
  static inline std::int32_t slam_index = 0;
  static inline std::atomic<bool> session_enabled{false};  // the AR session has been opened
  static inline bool slam_retracking_ = false;
  static constexpr const char* kInitialUserID = "123";
  static inline std::string m_UserID = kInitialUserID;
  static inline QuorApi* m_QuorApi = nullptr;
  // The segmentation-mask description the tracking engine reports once a segmentation model is loaded. The
  // engine's notify thread replaces it whole under maskInfoMutex and then sets maskInfoComplete; the main
  // thread reads it after seeing the flag.
  static inline std::mutex maskInfoMutex;
  static inline OrvaneARInternal::NDKSegMaskInfo maskInfo;
  static inline std::atomic<bool> maskInfoComplete{false};
  static inline float errorTime = 0;  // seconds since app start of the last raise of error 1 or 10
  static inline bool fireError10 = false;
  static inline bool fireError1 = false;
  static inline std::optional<std::vector<std::uint8_t>> outMaskBytes;
  static inline std::optional<std::vector<std::uint8_t>> outImgBytes;
  static inline bool m_VpsHasSucceed = false;

  static bool slam_retracking() { return slam_retracking_; }
  static void set_slam_retracking(bool value) { slam_retracking_ = value; }
  static platform::engine::SceneObject* m_ARCamera() { return m_ARCamera_.get(); }
  static platform::engine::SceneObject* m_VireCamera() { return m_VireCamera_.get(); }

  // True when the build switch forceInVpsArea is exactly 1.0, else the host's answer.
  static bool isServiceAvailable();
  // True with the GPS/LBS preference off; else the newest GPS fix has accuracy < 40 m and latitude > 0.
  static bool IsGpsReady();
  // A pre-detection is running. Any thread (one class-wide lock).
  static bool IsVpsProdetectionProcessing();
  static void SetVpsProdetectionProcessing(bool value);

  // The placelimit flag of the configuration's positioning-service entry selected by
  // PreferenceManager::m_DefaultQuorServiceIndex; false while there is no such entry.
  static bool m_PlaceLimit();

  // Every class-wide value back to its start value (a new app run, as each test is).
  static void ResetStatics();

  VireSessionManager();

  VireSessionStatus SessionStatus() const { return _sessionStatus; }
  void setSessionStatus(VireSessionStatus status) { _sessionStatus = status; }

  // --- Host error codes ---
  // The host's errors 1 and 10, shared by every component that raises them: a raise sends the error once
  // until it is closed, a close sends its close code (11 for 1, 15 for 10) once until it is raised again.
  enum class HostError { One, Ten };
  static void RaiseHostError(HostError error);
  static void CloseHostError(HostError error);
  void SetError1();
  void SetError10();
  void StartError1();
  void StartError10();
  void CloseError1();
  void CloseError10();
  void CheckAndroidErrorCode(float delay);
  void CloseAndroidErrorCode();
  float closeAndroidErrorTime = kDefaultErrorCloseTime;  // seconds

  // --- Danger alert ---
  void ShowAlertDangerous();
  void HideAlertDangerous();
  void checkAlertDangerous();
  // The danger-area checker's report: true raises the alert, false lets it go after its 2 s.
  void OnDangerAreaChecked(bool inDanger);

  // --- Engine log files ---
  // Appends one entry for a log line to the file of its type in the persistent data folder ("/log.txt",
  // "/error.txt", "/exception.txt", "/assert.txt"); warnings are not written. Subscribed to the engine
  // log at creation while file logging is on. Any thread that logs (one lock for the files).
  void HandleLog(const std::string& message, const std::string& stackTrace, platform::engine::LogType type);

  // --- SLAM following and the road to Ready ---
  void checkSlamSessionStatus();
  void StartSession();
  bool IsReadyToDoPositioning();
  void OnLoginSuccess();
  void AddSlamIndex();
  bool has_start_session = false;

  // --- Camera frames ---
  std::shared_ptr<ARCameraImageData> AcquireCameraImageBytes();
  std::shared_ptr<ARCameraImageData> AcquireCameraHDImageBytes();
  // What a later HD read gives: the frame (the reader's own entry, in no cache; none when the image could
  // not be read) or, when the session ended before the read, none and sessionEnded.
  struct HDImageRead {
    std::shared_ptr<ARCameraImageData> frame;
    bool sessionEnded = false;
  };
  using HDImageReadLater = std::function<HDImageRead()>;
  // The current frame's HD image for a reader off the main thread. Main thread; the returned call runs once,
  // on any thread: a copy of the cached entry when a consumer of this frame read it already, else the
  // engine's image of this frame, acquired now and read and copied when the call runs (so the engine makes
  // the picture there, and it is this frame's however late the call runs). The session gives the engine
  // image back when it ends before the call ran (waiting for a call under way). No call when there is no
  // frame to hand out, and a call that answers no frame for an image that cannot be read, each with the log
  // line AcquireCameraHDImageBytes writes. What the call copies does not join the cache.
  HDImageReadLater AcquireCameraHDImageBytesLater();
  void ReleaseCameraImageBytesDic(int maxCount);
  const ImageCache& ARCameraImageDataDic() const { return ARCameraImageDataDic_; }
  const ImageCache& ARCameraHDImageDataDic() const { return ARCameraHDImageDataDic_; }
  // The planes of a native 4:2:0 image as the engine hands them out (addresses valid until it is released).
  struct Yuv420Planes {
    std::int32_t width = 0, height = 0;  // pixels
    const std::uint8_t* y = nullptr;
    const std::uint8_t* u = nullptr;
    const std::uint8_t* v = nullptr;
    std::int32_t yRowStride = 0, uvPixelStride = 0, uvRowStride = 0;  // bytes
  };
  static Yuv420Planes PlanesOf(const OrvaneARSDK::ARCameraImageBytes& image);
  // Copies the planes into the cache layout (Y rows, then interleaved chroma rows, each `width` bytes),
  // reading them with their strides; none for a layout it cannot read (null planes, odd sizes, strides
  // shorter than a row, a chroma pixel stride other than 1 or 2).
  static std::optional<std::vector<std::uint8_t>> CopyYuv420(const Yuv420Planes& image);
  // The same copy into `out`, whose storage is reused when it is large enough (no zeroing, no new pages);
  // false (out left empty) for a layout CopyYuv420 refuses.
  static bool CopyYuv420Into(const Yuv420Planes& image, std::vector<std::uint8_t>& out);
  // The frame with time stamp `timestamp` (ns) of the normal or HD cache: the engine's planes copied into
  // an entry of the cache. The copy goes into storage the cache already has (a fresh buffer of 2.3 MB
  // costs its zeroing and its page faults): that of the newest entry of an earlier frame that nothing but
  // the cache holds, or else that of an entry the end-of-frame trim freed. An entry only the cache holds
  // is never handed out again once a newer frame is kept (a later frame asks for its own time stamp), so
  // its bytes go to the new frame, and the storage of a consumer that reads each frame's picture in its
  // frame is one warm buffer. Entries a consumer still holds keep their bytes until the trim drops them.
  // What AcquireCameraImageBytes and AcquireCameraHDImageBytes do with a new frame's image. Main thread.
  std::shared_ptr<ARCameraImageData> KeepFrame(bool hd, std::int64_t timestamp, const Yuv420Planes& image);

  // --- Localisation requests (main thread) ---
  static constexpr const char* kServiceNotAvailableText = "Vps service is not available";
  static constexpr const char* kSlamNotTrackingText = "Trevane slam status is not tracking";
  static constexpr const char* kSlamAtOriginText = "Trevane slam position = (0,0,0)";
  static constexpr const char* kUploadingText = "QuorApi is uploading...";
  static constexpr const char* kDownloadingText = "Downloading resource, please wait a second";
  static constexpr const char* kNotReadyText = "VireSessionStatus is not ready or tracking.";
  static constexpr const char* kGpsOrLbsText = "Gps or lbs is not ready.";
  static constexpr const char* kStopPrefix = "MunualVpsRequest stop: ";
  static constexpr const char* kPredetectionRunningText = "Vps Predetection is processing";
  static constexpr const char* kTooCloseText =
      "Mobile phone is too close to the target, please keep more than 2m away from the target";
  static constexpr const char* kNoImageText = "The SLAM image is not avilable";
  static constexpr float kNoticeSeconds = 3.0f;
  using TextCallback = std::function<void(const std::string& text)>;

  // A scan: the checks (service area, SLAM tracking, SLAM position, no upload, no download, Ready or
  // Tracking, then GPS and indoor location), the waiting strip, the on-device pre-check chosen by the
  // build switch and, when it passes, the snapshot and the upload. Every stop is logged with its reason.
  void MunualVpsRequest(Virelia::QuorModule::RequestType type);
  // GPS and indoor location good enough for a request (always with the GPS/LBS preference off); the
  // reason goes to `errorCallback` when there is one.
  static bool CheckGpsAndLbs(const TextCallback& errorCallback);
  // The SLAM points (engine frame, metres) are far enough from the camera: more than 20 of them, and
  // fewer than 80 % nearer than 1.5 m.
  static bool judgeMeanDepthFromSLAM(const std::vector<platform::engine::Vector3>& points,
                                     const platform::engine::Vector3& cameraPosition);
  // The phone is held upright (pitch within 30 degrees of level) in portrait or landscape (roll within 30
  // degrees of 0, 90, 180 or 270). Degrees, 0 to 360.
  static bool judgeIMUPosture(double pitch, double roll);
  // The segmentation shares allow a localisation in indoor-location environment `env`; the reason of a
  // refusal goes to `errorCallback`.
  static bool judgeSematic(const QUORSemanticAPI::OutputSegResult& result, int env,
                           const TextCallback& errorCallback);
  void StartScan(Virelia::QuorModule::RequestType type);
  // The snapshot (image, intrinsics, metadata, SLAM pose, UTM pose while Tracking, GPS, indoor location,
  // sensors) as one request record, sent with OnGetVpsCompleted as its answer handler. No request without
  // a camera image or, while Tracking, without a UTM pose.
  void GetVpsLocalizationDataBySingleJpg(Virelia::QuorModule::RequestType type);

  // --- Localisation answers (main thread) ---
  using CouplingHandler =
      std::function<void(bool success, const Virelia::QuorModule::LocalizationData& data)>;
  // The answer handler of every request: alignment, status Tracking, host errors and messages, notices,
  // then coupling. A host call that fails is logged and never cuts the handling short; the pose goes to the
  // host's location service only while that service runs (it is stopped while the app is paused).
  void OnGetVpsCompleted(std::shared_ptr<Virelia::QuorModule::LocalizationData> answer);
  // Records the answer for the frame capture (when on) and hands it to coupling; an answer with a UTM
  // coordinate exactly 0 reaches coupling as a failure.
  void DealQuorLocalizationData(const CouplingHandler& couplingHandler,
                                const Virelia::QuorModule::LocalizationData& answer);

  // --- Polling of the world and resource lists (main thread, every frame after the start sequence) ---
  static constexpr float kResourceListRestSeconds = 60.0f;  // between two resource-list passes
  static constexpr float kPoiRetrySeconds = 60.0f;          // after a failed point-of-interest request
  static constexpr float kWorldCheckSeconds = 1.0f;
  void checkWorldInfoListCoverBox();
  // Empties the cloud point-of-interest list so that it is read again from its first page.
  void ResetPoiList();

  float checkResourceListTimer = 0;
  bool m_PoiLoadComplete = false;
  bool m_PoiLoading = false;
  std::int32_t m_PoiStartIndex = 0;
  // Seconds left before a failed point-of-interest page is asked for again.
  float m_PoiRetryTimer = 0;
  bool m_ResourceComplete = false;
  bool m_ResourceLoading = false;
  std::int32_t m_ResourceStartIndex = 0;
  float checkWorldInfoListTimer = 0;
  bool m_needToHideDangerous = false;
  bool m_alertDangerousActive = false;
  float m_alertDangerousTimer = 0;
  std::vector<platform::engine::Vector3> pointList;
  std::int32_t gpsCountFlag = 0;
  bool onFireError = false;
  float judgeReadyToDoPositioningTimer = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  platform::engine::Routine ReadyRoutine();
  platform::engine::Routine ReleaseAtEndOfFrame();
  // The cached entry of the current frame, if any; false (with its log line) when no frame is handed out.
  bool CanAcquire(const ImageCache& cache, bool hd, std::shared_ptr<ARCameraImageData>& cached) const;
  std::shared_ptr<ARCameraImageData> Acquire(ImageCache& cache, bool hd);
  // Moves into `spare` the bytes of the newest entry other than `timestamp`'s that only the cache holds
  // (the entry stays, without bytes); nothing when there is none.
  static void ReclaimUnheldStorage(ImageCache& cache, std::int64_t timestamp,
                                   std::vector<std::uint8_t>& spare);
  // The engine image's planes copied into an entry; none (with its log line) when it is missing or
  // unreadable. Any thread.
  static std::shared_ptr<ARCameraImageData> CopyOf(const OrvaneARSDK::ARCameraImageBytes* image, bool hd);
  void Notice(const std::string& text);
  void ShowWaiting();
  void HideWaiting();
  void EndWithoutRequest(Virelia::QuorModule::RequestType type);
  void RunSemanticPreCheck(Virelia::QuorModule::RequestType type);
  void RequestResourcePage(double longitude, double latitude);
  void RequestPoiPage(double longitude, double latitude);

  static inline platform::engine::Handle<VireSessionManager> _instance;
  static inline platform::engine::Handle<platform::engine::SceneObject> m_ARCamera_;
  static inline platform::engine::Handle<platform::engine::SceneObject> m_VireCamera_;
  static inline std::mutex prodetectionMutex_;
  static inline bool m_IsVpsProdetectionProcessing = false;

  VireSessionStatus _sessionStatus = VireSessionStatus::None;
  ImageCache ARCameraImageDataDic_;
  ImageCache ARCameraHDImageDataDic_;
  // Storage for each cache's next copy: the bytes of the last entry the trim freed while nothing else held
  // it, or those KeepFrame takes from an earlier frame's entry.
  std::vector<std::uint8_t> spareImageBytes_;
  std::vector<std::uint8_t> spareHDImageBytes_;
  int logHandlerId_ = 0;
  std::string logFolder_;  // persistent data folder, read at creation for the log writer
  static inline std::mutex logFileMutex_;
  int deviceChangeId_ = 0;
  bool loggedNoLocationProvider_ = false;
};
