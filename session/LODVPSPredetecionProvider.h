// Asks the on-device pre-detection library whether the current HD camera frame is worth sending to
// the cloud positioning service. Gathers the frame with its intrinsics, poses, GPS, indoor-location
// and sensor readings and the thresholds on the main thread, runs the native check as a job on the
// engine's worker pool, and reports the result to the caller's handler on the main thread in a
// later frame. A passing frame leaves its JPEG and mask in VireSessionManager::outImgBytes /
// outMaskBytes for the request; the values gathered for the check stay readable for the snapshot.
//
// Each check is tagged: a result reaches only the handler of the check that produced it, and the
// processing flag is cleared on the main thread when that result is delivered.
//
// Threads: main thread, except the job (worker thread), which touches only its own copies.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Posed.h"
#include "foundation/VxGPSLocation.h"
#include "foundation/VxLbsEvent.h"
#include "foundation/VxOrientation.h"
#include "foundation/VxSensorEvent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/JobHandle.h"
#include "platform/engine/Vector3.h"
#include "platform/native/abi/PredetectionAbi.h"
#include "sdk/Pose.h"
#include "session/ImageTime.h"
#include "session/LODVPSPredetectionAPI.h"
#include "session/SlamCameraIntrinsics.h"
#include "session/VireSessionManager.h"

class LODVPSPredetecionProvider : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;
  using Handler = std::function<void(int result, const std::string& tip)>;
  using FrameSource = std::function<std::shared_ptr<VireSessionManager::ARCameraImageData>()>;
  using PointSource = std::function<std::optional<std::vector<platform::engine::Vector3>>()>;

  static constexpr const char* kObjectName = "LODVPSPredetecionProvider";
  static constexpr const char* kStartErrorPrefix = "StartCheckLODVPSPredetection error!!!!!!! ";
  static constexpr const char* kLogFolder = "LODVPSPredetectionLog";

  // The provider on its kept scene object, created on first use. Main thread.
  static LODVPSPredetecionProvider* Instance();

  // The user's instruction for a tip code; "" outside 1..10.
  static std::string TipText(std::int32_t code);
  // The build switch saveLodPredetectionLog is 1.
  static bool SaveLODVPSPredetectorLog();
  // 1 when the build switch vpsService is not 0, else 0.
  static int serverMode();
  // A finished job waits for delivery (class-wide lock).
  static bool MyJobCompleted();

  // Where a check takes its HD frame and its SLAM points from: the session manager's HD cache and
  // the current frame's point cloud unless replaced (tests replace them). Main thread. Without a
  // replacement the check's job reads the HD frame (acquired with the check's frame) on its worker, since
  // the engine makes that picture when it is read; a check that saves its log reads it at once.
  static inline FrameSource hdFrameSource;
  static inline PointSource pointSource;

  // Starts one check; handler is called once, later, on the main thread with 1 (passed) or another
  // result and the tip (a start that fails answers at once). Answers false when no check runs and the
  // handler is never called: refused with a log line while a check runs, or no HD frame to judge; the
  // caller ends its own work then. Main thread.
  bool StartCheckLODVPSPredetection(int mode, Handler handler);

  // Every class-wide value back to its start (tests).
  static void ResetStatics();

  // --- The values gathered for the current check (read by the request snapshot; main thread) ---
  int lbsEmv = 0;
  double pitchThre = 30, rollThre = 30, distanceThre = 1.5, peopleThre = 0.5, plantThre = 0.5,
         buildThre = 0.4, edgeThre = 0.02, peoplePlantThre = 0.6, grayRatioThre = 0.95;
  bool judgeMeanDepthFromSlam = false;
  std::int64_t time_stamp = 0;  // frame time stamp, ns
  Virelia::Trevane::SlamCameraIntrinsics camera_intrinsics;
  Virelia::VxApi::VxGPSLocation gps;
  Virelia::VxApi::VxLbsEvent lbs;
  Virelia::VxApi::VxSensorEvent rv, gravity, mag;
  OrvaneARSDK::Pose slam = OrvaneARSDK::Pose::identity();       // SLAM camera pose
  OrvaneARSDK::Pose slamPose2 = OrvaneARSDK::Pose::identity();  // SLAM pose at the newest GPS fix
  Posed utmPose;
  int imageRotation = 0;
  Virelia::VxApi::VxOrientation mOrientation;
  Virelia::Trevane::ImageTime mImageTime;
  platform::engine::Vector3 camera_Metadata;  // aperture, ISO, exposure time
  int lbs_version = 0;
  bool is_session_tracking = false;
  int img_width = 0, img_height = 0;  // pixels
  int processMode = 0;
  LodVpsPreProInput inputPara{};
  LodVpsPreProOutput outputPara{};
  std::vector<platform::engine::Vector3> pointList;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // What a finished job hands to the main thread.
  struct Result {
    std::uint64_t check = 0;
    std::int32_t ret = 0;
    std::string tip;
    std::optional<std::vector<std::uint8_t>> jpeg, mask;
    std::int32_t width = 0, height = 0;  // of the frame the job read itself; 0 when it was given one
    bool sessionEnded = false;           // the session went before the job read its frame: not delivered
  };
  // The job's own copies: the records and the three blocks it frees when it ends.
  struct MyJob {
    std::uint64_t check = 0;
    std::int32_t outputParaSize = platform::native::kPredetectionOutputSize;
    LodVpsPreProInput inputPara{};
    std::int32_t inputParaSize = platform::native::kPredetectionInputSize;
    LodVpsPreProOutput outputPara{};
    std::int32_t processMode = 0;
    std::vector<std::uint8_t> yuv, jpg, mask;
    // Set when the job reads the frame itself (then yuv and the blocks are empty until it does).
    VireSessionManager::HDImageReadLater readFrame;
    void Execute(const LODVPSPredetectionAPI& api);
    // Reads the frame into yuv and sizes the blocks and the records' frame to it; false when none reads.
    bool ReadFrame(Result& result);
  };

  // Gathers the inputs and schedules the job; false when no check runs (no HD frame).
  bool SetLODVPSPredetectionData();
  void Deliver(Result result);
  void SaveLODVPSPredetectionLog(const LodVpsPreProInput& input, const LodVpsPreProOutput& output);

  static inline platform::engine::Handle<LODVPSPredetecionProvider> _instance;
  static inline std::unique_ptr<LODVPSPredetectionAPI> LODVPSPredetector;
  // The class-wide lock of the completion flag and the finished job's result.
  static inline std::mutex lock_;
  static inline bool m_MyJobCompleted = false;
  static inline std::optional<Result> finished_;
  // Process-wide: check tags stay unique over the process, so an answer a worker finishes for a check of an
  // earlier run never matches a check of a later one.
  static inline std::uint64_t lastCheck_ = 0;

  int m_LODVPSPredetectorInitFlag = 0;
  // The running check: its tag, its handler and its job.
  std::uint64_t runningCheck_ = 0;
  Handler LODVPSPredetectorCallBack;
  platform::engine::JobHandle job_;
  std::int32_t m_LODVPSPredetectorRet = 0;
  std::string m_LODVPSErrorMsg;
  std::string lod_sb;
};
