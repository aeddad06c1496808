// The semantic segmentation pre-check of a localisation request: takes a copy of the current HD
// camera frame and a snapshot of the sensors on the main thread, runs the multi-class segmentation
// model and the side judgement on a worker thread, and hands the result to the caller's handler on
// the main thread in a later frame. The snapshot stays in the public fields for the request.
//
// Threads: main thread, except the worker, which reads only the frame copy and writes only the three
// results, then publishes them with the completion flag (release; the main thread reads it with
// acquire before it reads them).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/Posed.h"
#include "foundation/VxGPSLocation.h"
#include "foundation/VxLbsEvent.h"
#include "foundation/VxOrientation.h"
#include "foundation/VxSensorEvent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"
#include "sdk/Pose.h"
#include "session/ImageTime.h"
#include "session/QUORSemanticAPI.h"
#include "session/SlamCameraIntrinsics.h"
#include "session/VireSessionManager.h"

class VxSegPluginProvider;

class QUORSemanticProvider : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;
  static constexpr const char* kObjectName = "QUORSemanticProvider";
  static constexpr const char* kSaveFolder = "/sdcard/Android/data/com.orvane.ostaro/files/segQUOR/";
  // (segmentation status, side-judgement status, result); ret < 0 or ret2 != 0 is a failed check.
  using Handler = std::function<void(int ret, int ret2, const QUORSemanticAPI::OutputSegResult& result)>;
  using FrameSource = std::function<std::shared_ptr<VireSessionManager::ARCameraImageData>()>;

  // The provider on its kept scene object, created on first use. Main thread.
  static QUORSemanticProvider* Instance();
  // Where the check takes its HD frame from: the session manager's HD cache unless replaced (tests).
  static inline FrameSource hdFrameSource;

  // Starts one check; refused with a test-log line while one runs (that handler is never called).
  void StartQUORSemanticSeg(Handler handler);
  // The snapshot of the frame and the sensors; false without an HD frame.
  bool SetQUORSideJudgeData();
  // One side judgement of the frame with its mask (worker thread).
  void CheckQUORSemanticSeg(const std::uint8_t* mask, int mask_width, int mask_height,
                            const std::uint8_t* img, int img_width, int img_height,
                            const std::function<void(int, const QUORSemanticAPI::OutputSegResult&)>& handler);
  void SaveJpeg();

  bool QUORSemanticSegStarted() const { return started_; }
  bool running() const { return QUORSemanticSegThread.joinable(); }
  // A check runs on the worker and has not ended yet (its result is not there for the next Update).
  bool checking() const { return running() && !QUORSemanticSegComplete.load(std::memory_order_acquire); }

  // --- The snapshot (public: the request takes it instead of live values; main thread) ---
  platform::engine::Vector3 camera_angle;  // degrees
  std::int64_t time_stamp = 0;             // ns
  Virelia::Trevane::SlamCameraIntrinsics camera_intrinsics;
  Virelia::VxApi::VxGPSLocation gps;
  Virelia::VxApi::VxLbsEvent lbs;
  Virelia::VxApi::VxSensorEvent gravity, mag, rotationVector;
  OrvaneARSDK::Pose slam = OrvaneARSDK::Pose::identity();
  OrvaneARSDK::Pose slamPose2 = OrvaneARSDK::Pose::identity();
  Posed utmPose;
  int imageRotation = 0;
  Virelia::VxApi::VxOrientation mOrientation;
  Virelia::Trevane::ImageTime mImageTime;
  platform::engine::Vector3 camera_Metadata;
  int lbs_version = 0;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  static void ResetStatics();

 private:
  void Worker(VxSegPluginProvider* runner);
  void EndWorker();

  static inline platform::engine::Handle<QUORSemanticProvider> _instance;
  QUORSemanticAPI QUORSemanticSeg;
  std::thread QUORSemanticSegThread;
  std::atomic<bool> stop_{false};
  bool started_ = false;
  std::atomic<bool> QUORSemanticSegComplete{false};
  Handler QUORSemanticSegCallBack;
  std::int32_t RunSegModelForQUORRet = 0;
  std::int32_t QUORSemanticSegRet = 0;
  bool judged_ = false;  // the side judgement ran in this check
  QUORSemanticAPI::OutputSegResult QUORSemanticSegOutputData;
  std::vector<std::uint8_t> pImg;  // the provider's copy of the HD frame; empty: none
  int img_width = 0, img_height = 0;
};
