// The one runner of the on-device segmentation models of the library "segmentationmask": the person
// model for occlusion (every frame on the main thread, on the current HD camera frame) and the
// multi-class model for the semantic pre-check of a localisation request (on the pre-check's worker,
// on a frame the caller supplies). One native model instance serves both; it is created at the first
// run from the model folder and destroyed with the component. One lock serialises creation, each run
// together with the handler that reads its mask, and destruction, so a mask is never overwritten by
// the other model while its handler reads it.
//
// Threads: Instance, RunSegModelForOcclusion, PrepareForWorker, StopSegModel: main thread.
// RunSegModelForQUOR: any thread (it uses the values PrepareForWorker took on the main thread).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Screen.h"
#include "platform/native/abi/SegmentationAbi.h"

class VxSegPluginProvider : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;
  static constexpr const char* kObjectName = "VxSegPluginProvider";
  static constexpr const char* kModelFolder = "/SemanticSegmentation/Model/";
  static constexpr int kMaskSize = platform::native::kSegMaskSize;

  // (mask, mask width, mask height, normal frame, its width, its height, rotation in degrees)
  using OcclusionHandler =
      std::function<void(const std::uint8_t*, int, int, const std::uint8_t*, int, int, int)>;
  // (status, mask, mask width, mask height); called on the running thread under the runner's lock.
  using QUORHandler = std::function<void(int, const std::uint8_t*, int, int)>;

  // The runner on its scene object (not kept across scene changes), created on first use. Main thread.
  static VxSegPluginProvider* Instance();

  // Screen rotation in degrees for the model: portrait 90, landscape right 180, portrait upside down
  // 270, otherwise 0.
  static int Rotation(platform::engine::ScreenOrientation orientation);
  // The frame size the model reads: width * height * 1.5 in single precision, truncated.
  static std::int32_t DataBuffSize(int width, int height);
  // The model parameters the model is created with: low frequency, the Caffe framework, an online model on
  // the NPU, YUV 4:2:0 semi-planar 8-bit input, no AIPP.
  static VxSlamDdkModelPara ModelPara();

  void RunSegModelForOcclusion(const OcclusionHandler& handler);
  // Takes the screen orientation and the app's data folder for RunSegModelForQUOR. Main thread.
  void PrepareForWorker();
  void RunSegModelForQUOR(const std::uint8_t* pImg, int width, int height, const QUORHandler& handler);
  void StopSegModel();

  bool RunFlag() const;

  void Awake() override;
  void OnDestroy() override;

  // The inputs of the last runs (for tests and the debug overlay); read under the lock.
  VxSlamSegModelInput vxSLAMSegModelHDInput{};
  VxSlamSegModelInput vxSLAMSegModelInput{};

  static void ResetStatics() { _instance = {}; }

 private:
  // Creates the model when there is none; a failed creation leaves RunFlag false. The caller holds the lock.
  void CreateModelLocked(bool logged);

  static inline platform::engine::Handle<VxSegPluginProvider> _instance;
  mutable std::mutex mutex_;
  bool runFlag_ = false;
  int workerRotation_ = 0;
  std::string dataFolder_;
  std::uint8_t* maskPc = nullptr;  // owned by the library until its next call
  std::uint8_t* maskMc = nullptr;
};
