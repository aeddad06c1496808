// The semantic segmentation pre-check (see QUORSemanticProvider.h).
#include "session/QUORSemanticProvider.h"

#include <fmt/format.h>
#include <chrono>

#include "foundation/GlobalStatic.h"
#include "foundation/VireLog.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireConversion.h"
#include "session/VxSegPluginProvider.h"
#include "ui/UIDebug.h"

namespace {
// Pause between the worker's looks at the stop flag; a join can wait about this long for an idle
// worker.
constexpr auto kPoll = std::chrono::milliseconds(33);
}  // namespace

QUORSemanticProvider* QUORSemanticProvider::Instance() {
  if (QUORSemanticProvider* live = _instance.get()) return live;
  auto object = platform::engine::SceneObject::Create(kObjectName);
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  auto& added = object->AddComponent<QUORSemanticProvider>();
  // Makes later calls find this component whether or not its Awake has already registered it.
  _instance = platform::engine::Handle<QUORSemanticProvider>(&added);
  return &added;
}

void QUORSemanticProvider::Awake() {
  // The first live instance stays registered; a further component does not replace it.
  if (!_instance) _instance = platform::engine::Handle<QUORSemanticProvider>(this);
}

void QUORSemanticProvider::ResetStatics() {
  hdFrameSource = nullptr;
  _instance = {};
}

// Gathers the inputs on the calling thread, then starts a worker that judges the frame once;
// Update delivers the answer. A joinable thread means a check is still undelivered, so a second
// call is refused and its handler is dropped without being called.
void QUORSemanticProvider::StartQUORSemanticSeg(Handler handler) {
  VireLog::TestLog("QUORSemanticProvider StartQUORSemanticSeg!!");
  if (QUORSemanticSegThread.joinable()) {
    VireLog::TestLog("QUORSemanticSeg is running.");
    return;
  }
  QUORSemanticSegCallBack = std::move(handler);
  started_ = true;
  // Relaxed order is enough, because starting the thread below makes all earlier writes visible to
  // it.
  QUORSemanticSegComplete.store(false, std::memory_order_relaxed);
  judged_ = false;
  // The answer is not needed: without a usable frame pImg is empty, and the worker reports -1, so
  // the handler is still called.
  SetQUORSideJudgeData();
  VxSegPluginProvider* runner = VxSegPluginProvider::Instance();
  runner->PrepareForWorker();
  stop_.store(false);
  // The worker uses this object through a plain pointer, so it must be joined before the object
  // goes away.
  QUORSemanticSegThread = std::thread([this, runner] { Worker(runner); });
}

bool QUORSemanticProvider::SetQUORSideJudgeData() {
  std::shared_ptr<VireSessionManager::ARCameraImageData> frame;
  if (hdFrameSource)
    frame = hdFrameSource();
  else if (VireSessionManager* manager = VireSessionManager::Instance())
    frame = manager->AcquireCameraHDImageBytes();
  // The frame takes three bytes for every two pixels: 1920 x 1080 needs 3110400. Negative
  // dimensions count as 0 and are refused below along with a missing frame.
  const std::size_t size =
      frame ? static_cast<std::size_t>(std::max(frame->width, 0)) * std::max(frame->height, 0) * 3 / 2 : 0;
  if (!frame || !frame->bytes || size == 0 || frame->bytes->size() < size) {
    pImg.clear();
    VireLog::LogError("QUORSemanticProvider SetQUORSideJudgeData img == null");
    return false;
  }
  // The worker reads this private copy, not the shared frame. Bytes beyond the computed size are
  // left out.
  pImg.assign(frame->bytes->begin(), frame->bytes->begin() + static_cast<std::ptrdiff_t>(size));
  img_width = frame->width;
  img_height = frame->height;
  if (platform::engine::SceneObject* camera = VireSessionManager::m_ARCamera())
    camera_angle = camera->transform().eulerAngles();
  // Either provider may be absent; the fields it would fill then keep their earlier values.
  auto* data = Virelia::Trevane::TrevaneDataProvider::Instance();
  auto* location = Virelia::VxApi::VxApiProvider::Instance();
  if (data) {
    slam = data->GetSlamPose();
    time_stamp = data->GetTimestamp();
  }
  if (location) {
    lbs = location->GetLbs();
    gps = location->GetGPSPosition();
  }
  if (data) {
    camera_intrinsics = data->GetCameraIntrinsics();
    camera_Metadata = data->VerificationData6();
  }
  if (location) rotationVector = location->GetRV();
  if (data) imageRotation = data->GetDisplayRotation();
  if (location) mOrientation = location->GetVxOrientation();
  if (data) mImageTime = data->GetImageTime();
  if (location) {
    lbs_version = location->GetLbsVersion();
    slamPose2 = location->GetLastGpsSlamPose();
    mag = location->GetMAGNETIC_FIELD();
    gravity = location->GetGRAVITY();
  }
  // Derived from slam, so it must follow the read of the SLAM pose above.
  utmPose = Virelia::Utility::VireConversion::SlamPose2VpsPose(slam);
  return true;
}

// Makes one pass over the frame, then idles until EndWorker raises the stop flag. The completion
// flag keeps later rounds from judging the same frame again.
void QUORSemanticProvider::Worker(VxSegPluginProvider* runner) {
  while (!stop_.load(std::memory_order_acquire)) {
    if (started_ && !QUORSemanticSegComplete.load(std::memory_order_relaxed)) {
      if (!pImg.empty()) {
        // The callback must have finished when this call returns, because completion is announced
        // right after it and the main thread then reads the results.
        runner->RunSegModelForQUOR(
            pImg.data(), img_width, img_height, [this](int ret, const std::uint8_t* mask, int mw, int mh) {
              RunSegModelForQUORRet = ret;
              // A negative code means there is no mask to judge, so judged_ stays false. A handler
              // should therefore look at its first code before the second.
              if (ret >= 0) {
                CheckQUORSemanticSeg(mask, mw, mh, pImg.data(), img_width, img_height,
                                     [this](int ret2, const QUORSemanticAPI::OutputSegResult& result) {
                                       QUORSemanticSegRet = ret2;
                                       QUORSemanticSegOutputData = result;
                                       judged_ = true;
                                     });
              }
            });
      } else {
        // No frame was there to check: the handler gets a failure, not the previous check's values.
        RunSegModelForQUORRet = -1;
      }
      // Pairs with the acquire load in Update, so the main thread sees the codes and the output
      // written before it.
      QUORSemanticSegComplete.store(true, std::memory_order_release);
    }
    std::this_thread::sleep_for(kPoll);
  }
}

// Calls the handler before returning and passes a local result by reference, so the handler must
// copy what it wants to keep.
void QUORSemanticProvider::CheckQUORSemanticSeg(
    const std::uint8_t* mask, int mask_width, int mask_height, const std::uint8_t* img, int img_width_,
    int img_height_, const std::function<void(int, const QUORSemanticAPI::OutputSegResult&)>& handler) {
  QUORSemanticAPI::OutputSegResult result;
  const int ret2 = QUORSemanticSeg.QUORSegmentationMaskProcess(img_width_, img_height_, img, mask_width,
                                                               mask_height, mask, result);
  if (handler) handler(ret2, result);
}

void QUORSemanticProvider::Update() {
  if (!QUORSemanticSegThread.joinable() || !QUORSemanticSegComplete.load(std::memory_order_acquire)) return;
  VireLog::Log("QUORSemanticProvider QUORSemanticSegCallBack!!");
  if (judged_) {
    const auto& r = QUORSemanticSegOutputData;
    const std::string line = fmt::format(
        "QUORSegmentationMaskProcess nEdgeRatio:{0:.2f}, nPeopleRatio:{1:.2f},nTreeRatio:{2:.2f}, "
        "nBuildingRatio:{3:.2f}",
        r.nEdgeRatio, r.nPeopleRatio, r.nTreeRatio, r.nBuildingRatio);
    if (UIDebug* overlay = UIDebug::Instance()) overlay->Log(line);
  }
  // The handler and results are copied out first, because the handler may start the next check,
  // which replaces the stored handler and lets a new worker overwrite the results.
  Handler handler = QUORSemanticSegCallBack;
  const QUORSemanticAPI::OutputSegResult copy = QUORSemanticSegOutputData;
  const int ret = RunSegModelForQUORRet, ret2 = QUORSemanticSegRet;
  // Joining before the handler runs makes the thread non-joinable, so a new check started from
  // inside the handler is accepted. The frame is cleared after the join, when the worker no longer
  // reads it, and before the handler, which may gather a new one.
  EndWorker();
  pImg.clear();
  if (handler) handler(ret, ret2, copy);
}

// Blocks until the worker leaves its loop. The stop flag is tested only between rounds, so a model
// run in progress is finished first. Does nothing harmful when no worker exists.
void QUORSemanticProvider::EndWorker() {
  stop_.store(true, std::memory_order_release);
  if (QUORSemanticSegThread.joinable()) QUORSemanticSegThread.join();
}

void QUORSemanticProvider::SaveJpeg() {
  // The frame exists only from the start of a check until its delivery; outside that time nothing
  // is saved.
  if (pImg.empty()) return;
  const std::vector<std::uint8_t> jpeg = GlobalStatic::YuvToJpeg(pImg, img_width, img_height);
  GlobalStatic::SaveTextureToJpg(jpeg, "02_CheckQUORSemanticSeg_" + std::to_string(time_stamp), kSaveFolder);
}

void QUORSemanticProvider::OnDestroy() {
  // The worker is joined while the members it uses still exist. A check that has not been
  // delivered ends here without its handler being called.
  EndWorker();
  if (_instance.get() == this) _instance = {};
}
