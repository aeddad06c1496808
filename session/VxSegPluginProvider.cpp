// The segmentation runner (see VxSegPluginProvider.h).
#include "session/VxSegPluginProvider.h"

#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/native/NativeFunction.h"
#include "session/VireSessionManager.h"

namespace {

using platform::native::kSegmentationLibrary;
using platform::native::NativeFunction;

const NativeFunction<decltype(SegSyncCreate)> NativeCreate(kSegmentationLibrary, "SegSyncCreate");
const NativeFunction<decltype(SegSyncProcess)> NativeProcess(kSegmentationLibrary, "SegSyncProcess");
const NativeFunction<decltype(SegSyncDestroy)> NativeDestroy(kSegmentationLibrary, "SegSyncDestroy");

}  // namespace

// Value-initialised first, so a field not set below reaches the library as zero.
VxSlamDdkModelPara VxSegPluginProvider::ModelPara() {
  using namespace platform::native;
  const auto value = [](auto e) { return static_cast<std::int32_t>(e); };
  VxSlamDdkModelPara para{};
  para.modelDescriptionFrequency = value(AiModelDescription_Frequency::AiModelDescription_Frequency_LOW);
  para.modelDescriptionFramework = value(AiModelDescription_Framework::NEXU_FRAMEWORK_CAFFE);
  para.modelDescriptionModelType = value(AiModelDescription_ModelType::NEXU_MODELTYPE_ONLINE);
  para.modelDescriptionDeviceType = value(AiModelDescription_DeviceType::AiModelDescription_DeviceType_NPU);
  para.tensorImageFormat = value(AiTensorImage_Format::AiTensorImage_YUV420SP_U8);
  para.isAIPP = 0;
  return para;
}

// Looks the runner up through a handle rather than a plain pointer, so once the handle no longer
// yields a live component the next call builds a new scene object and runner. If adding the
// component already runs Awake, the assignment afterwards stores the same component again.
VxSegPluginProvider* VxSegPluginProvider::Instance() {
  if (VxSegPluginProvider* live = _instance.get()) return live;
  auto object = platform::engine::SceneObject::Create(kObjectName);
  auto& added = object->AddComponent<VxSegPluginProvider>();
  _instance = platform::engine::Handle<VxSegPluginProvider>(&added);
  return &added;
}

// Registers a component that came to life without Instance, but leaves a live registered one in
// place. Taking the worker values here gives RunSegModelForQUOR a rotation and a folder even
// before the first explicit PrepareForWorker.
void VxSegPluginProvider::Awake() {
  if (!_instance) _instance = platform::engine::Handle<VxSegPluginProvider>(this);
  PrepareForWorker();
}

int VxSegPluginProvider::Rotation(platform::engine::ScreenOrientation orientation) {
  using platform::engine::ScreenOrientation;
  switch (orientation) {
    case ScreenOrientation::Portrait:
      return 90;
    case ScreenOrientation::LandscapeRight:
      return 180;
    case ScreenOrientation::PortraitUpsideDown:
      return 270;
    // LandscapeLeft ends here too, so it is the unrotated case.
    default:
      return 0;
  }
}

// 640 x 480 gives 460800; 3 x 3 gives 13.5, cut to 13.
std::int32_t VxSegPluginProvider::DataBuffSize(int width, int height) {
  return static_cast<std::int32_t>(static_cast<float>(width) * static_cast<float>(height) * 1.5f);
}

// Waits for a run in progress, since the runs hold the same lock. A handler must not call it: the
// mutex is not recursive and its thread already owns it.
bool VxSegPluginProvider::RunFlag() const {
  std::lock_guard lock(mutex_);
  return runFlag_;
}

// The engine is asked before the lock is taken, so the lock covers just the two assignments. A
// worker therefore sees a rotation and folder from the same call, never a mix of two.
void VxSegPluginProvider::PrepareForWorker() {
  auto& engine = platform::engine::Engine::Current();
  const int rotation = Rotation(engine.screen().orientation());
  std::string folder = engine.resources().persistentDataPath().string();
  std::lock_guard lock(mutex_);
  workerRotation_ = rotation;
  dataFolder_ = std::move(folder);
}

void VxSegPluginProvider::CreateModelLocked(bool logged) {
  if (runFlag_) return;
  // The model folder brings its own leading slash, so dataFolder_ is joined as it is. The string
  // is a local because the native call gets a bare pointer into it.
  const std::string folder = dataFolder_ + kModelFolder;
  if (logged) VireLog::Log("VXSegPlugin.SegSyncCreate Begin！");
  // Starting from the no-model status means a throwing native call is reported like a failed
  // creation, not taken for success.
  std::int32_t status = platform::native::kSegNoModel;
  try {
    status = NativeCreate(ModelPara(), folder.c_str());
  } catch (const std::exception& e) {
    VireLog::LogError(e.what());
  }
  if (logged) VireLog::Log("VXSegPlugin.SegSyncCreate End！");
  // A model that could not be created (its files not yet copied, say) is tried again at the next run
  // instead of leaving segmentation without a model for the rest of the app's life.
  if (status >= 0)
    runFlag_ = true;
  else
    VireLog::LogError("VXSegPlugin.SegSyncCreate failed with status " + std::to_string(status));
}

// Runs the person model on the HD frame, then hands the mask over together with the normal-size
// frame. If either frame is missing, the handler is not called at all, so callers cannot count on
// one callback per call.
void VxSegPluginProvider::RunSegModelForOcclusion(const OcclusionHandler& handler) {
  const int rotation = Rotation(platform::engine::Engine::Current().screen().orientation());
  VireSessionManager* manager = VireSessionManager::Instance();
  auto hd = manager ? manager->AcquireCameraHDImageBytes() : nullptr;
  if (!hd || hd->intPtr() == nullptr) {
    VireLog::LogError(
        "VxSegPluginProvider VireSessionManager.Instance.AcquireCameraImageBytes IntPtr == null");
    return;
  }
  // Held until the handler returns, which keeps the mask stable while it is read. The handler must
  // therefore not call back into a method that locks, and this call blocks while a worker run is
  // under way.
  std::lock_guard lock(mutex_);
  CreateModelLocked(true);
  vxSLAMSegModelInput = {hd->intPtr(),
                         hd->width,
                         hd->height,
                         3,
                         rotation,
                         DataBuffSize(hd->width, hd->height),
                         static_cast<std::int32_t>(platform::native::SegModelType::Person1C)};
  VireLog::TestLog("RunSegModelForOcclusion : vxSLAMSegModelHDInput Width: " +
                   std::to_string(vxSLAMSegModelHDInput.width) +
                   "Height: " + std::to_string(vxSLAMSegModelHDInput.height));
  try {
    NativeProcess(vxSLAMSegModelInput, kMaskSize, kMaskSize, &maskPc);
  } catch (const std::exception& e) {
    VireLog::LogError(e.what());
    // The handler below still runs after a throw, so clearing the pointer keeps it from getting an
    // earlier run's mask; it has to accept a null mask.
    maskPc = nullptr;
  }
  // The manager needs no second null test: without one, hd would have been null and the method
  // would have returned above.
  auto normal = manager->AcquireCameraImageBytes();
  if (!normal || normal->intPtr() == nullptr) {
    VireLog::LogError(
        "VxSegPluginProvider VireSessionManager.Instance.AcquireCameraImageBytes IntPtr == null");
    return;
  }
  if (handler)
    handler(maskPc, kMaskSize, kMaskSize, normal->intPtr(), normal->width, normal->height, rotation);
}

// Reads no engine state, which is what lets it run off the main thread: the rotation is the one
// stored by PrepareForWorker, so a later turn of the screen counts only after that is called
// again. The caller keeps pImg valid until this returns.
void VxSegPluginProvider::RunSegModelForQUOR(const std::uint8_t* pImg, int width, int height,
                                             const QUORHandler& handler) {
  std::lock_guard lock(mutex_);
  CreateModelLocked(false);
  vxSLAMSegModelHDInput = {pImg,
                           width,
                           height,
                           3,
                           workerRotation_,
                           DataBuffSize(width, height),
                           static_cast<std::int32_t>(platform::native::SegModelType::QUORMC)};
  VireLog::TestLog("RunSegModelForQUOR : vxSLAMSegModelHDInput Width: " + std::to_string(width) +
                   "Height: " + std::to_string(height));
  std::int32_t status = platform::native::kSegNoModel;
  try {
    status = NativeProcess(vxSLAMSegModelHDInput, kMaskSize, kMaskSize, &maskMc);
  } catch (const std::exception& e) {
    VireLog::LogError(e.what());
    maskMc = nullptr;
  }
  // A status of success without a mask cannot be read.
  if (status >= 0 && maskMc == nullptr) status = platform::native::kSegNoModel;
  // Called for failed runs as well, so a waiting caller gets an answer. The status tells whether
  // the mask may be read: a negative one passes through unchanged, while 0 with a null mask
  // arrives as the no-model status.
  if (handler) handler(status, maskMc, kMaskSize, kMaskSize);
}

// Waits for a current run and its handler to finish before the model goes. The flag is cleared
// even if the native call throws, so the next run creates a model again.
void VxSegPluginProvider::StopSegModel() {
  std::lock_guard lock(mutex_);
  try {
    NativeDestroy();
  } catch (const std::exception& e) {
    VireLog::LogError(e.what());
  }
  runFlag_ = false;
}

// Takes the lock so that a worker still inside a run finishes before the model is destroyed under
// it.
void VxSegPluginProvider::OnDestroy() {
  std::lock_guard lock(mutex_);
  try {
    NativeDestroy();
  } catch (const std::exception& e) {
    VireLog::LogError(e.what());
  }
  // Only the registered runner clears the handle; a second component going away leaves the
  // registration intact.
  if (_instance.get() == this) _instance = {};
}
