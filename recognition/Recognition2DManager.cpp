/*
 * Drives the 2D detector from the frame update. Update checks the request flag and the status
 * gate, and Calculate fetches a frame, loads the model if needed, detects, applies the template
 * rule and passes the result to the 2D/3D switch. InitFlag pairs a load with one unload, and
 * detect2DStart makes the shutdown run once after the request ends. The results and their count
 * are kept between steps and handed to the detector again as input.
 */
#include "recognition/Recognition2DManager.h"

#include <algorithm>
#include <string>

#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/Quaternion.h"
#include "platform/io/Files.h"
#include "recognition/DetectManager.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/SUInteractiveManager.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireSessionManager.h"
#include "world/TemplateCopy.h"

using Virelia::Trevane::SlamSessionStatus;
using Virelia::Trevane::TrevaneDataProvider;

void Recognition2DManager::Awake() {
  _instance = platform::engine::Handle<Recognition2DManager>(this);
}

void Recognition2DManager::OnDestroy() {
  // A component that has published itself later keeps its place when this older one is destroyed.
  if (_instance.get() == this) _instance = {};
}

bool Recognition2DManager::checkStatus() const {
  TrevaneDataProvider* provider = TrevaneDataProvider::Instance();
  return PreferenceManager::m_allin2DSwitch() && provider != nullptr &&
         provider->GetStatus() == SlamSessionStatus::Tracking && VireSessionManager::IsTracking();
}

void Recognition2DManager::Update() {
  if (checkRecon2D) {
    // Losing tracking pauses detection without an unload, so the model need not be loaded again
    // when tracking returns. The fixed template also stays as it was.
    if (!checkStatus()) return;  // a loaded detector stays loaded
    detect2DStart = true;
    // The interval is a divisor, so both looptime values must stay above zero. In mode 1 with the
    // value 10, detection runs on frames 10, 20, 30 and so on.
    const int interval = detectMode == 1 ? looptime_mode1 : looptime_mode0;
    if (platform::engine::Engine::Current().clock().frameCount() % interval == 0) Calculate();
    return;
  }
  if (detect2DStart) {
    detect2DStart = false;
    CloseDetect();
  }
}

void Recognition2DManager::OnApplicationQuit() {
  if (InitFlag != 1) return;
  Recognition2D->Recon2DModelUint();
  InitFlag = 0;
}

void Recognition2DManager::CloseDetect() {
  // Done before the InitFlag test, so the template is hidden even if no detector is loaded.
  HideTemplate();
  if (InitFlag != 1) return;
  Recognition2D->Recon2DModelUint();
  InitFlag = 0;
}

void Recognition2DManager::Calculate() {
  TrevaneDataProvider* provider = TrevaneDataProvider::Instance();
  if (provider == nullptr) return;
  if (provider->GetStatus() != SlamSessionStatus::Tracking) {
    VireLog::UpdateLog("data_provider.GetStatus() != SlamSessionStatus.Tracking");
    return;
  }
  VireSessionManager* session = VireSessionManager::Instance();
  auto frame = session != nullptr ? session->AcquireCameraHDImageBytes() : nullptr;
  if (frame == nullptr || frame->intPtr() == nullptr) {
    VireLog::LogError(
        "DunHuangTrackManager VireSessionManager.Instance.AcquireCameraImageHDBytes IntPtr == null");
    return;
  }
  // A loaded model is kept until an unload clears the flag, so a change of regionInfoNow alone
  // does not load another one.
  if (InitFlag == 0) {
    const DetectManager::regionInfo& region = DetectManager::Instance()->regionInfoNow;
    // The name is checked before it is joined to the root folder, so a value carrying a path is
    // not looked up.
    if (!DetectManager::IsPlainFileName(region.file2D) ||
        !platform::io::Files::IsRegularFile(DetectManager::ROOT_DIR() + region.file2D))
      return;  // tried again next frame
    Recognition2D->Recon2DInit(frame->width, frame->height);
    // Recon2DInit returns no status, so 1 means that loading was carried out, including when the
    // library refused a step.
    InitFlag = 1;
  }
  // A frame whose bytes do not hold the NV21 image of its size is not handed to the library.
  const std::size_t needed = static_cast<std::size_t>(frame->width) * frame->height * 3 / 2;
  // The signs are tested first because a negative size would make `needed` meaningless. A 1920 x
  // 1080 frame needs 3,110,400 bytes.
  if (frame->width <= 0 || frame->height <= 0 || frame->length() < needed) {
    VireLog::LogError("Recognition2DManager: the HD frame holds " + std::to_string(frame->length()) +
                      " bytes, not the " + std::to_string(needed) + " of its size");
    return;
  }
  const int status = Recognition2D->Recon2DDetect(frame->intPtr(), frame->width, frame->height, results,
                                                  resultsNum, detectMode);
  // The count is checked before the template rule and the switch use it as an index limit.
  if (resultsNum < 0 || resultsNum > Recognition2DAPI::MAX_TRACKING_NUM) {
    VireLog::LogError("Recognition2DManager refuses the detector's result count " +
                      std::to_string(resultsNum) + ": outside 0.." +
                      std::to_string(Recognition2DAPI::MAX_TRACKING_NUM));
    resultsNum = 0;
  }
  // A status other than 0 leaves classid empty, which hides the template.
  FixedTemplateRule(status == 0);
  SUInteractiveManager* sw = SUInteractiveManager::Instance();
  sw->refresh2D(results, resultsNum);
  // The 2D display gives way to a recorded 3D object, and this is asked after the switch has taken
  // in the new result.
  if (!sw->Have3DObject())
    if (Recognition3DManager* manager = Recognition3DManager::Instance()) manager->DisplayIn2D();
}

void Recognition2DManager::FixedTemplateRule(bool answered) {
  classid.clear();
  if (answered && resultsNum <= static_cast<int>(results.trackID.size())) {
    const int n = std::min({resultsNum, static_cast<int>(results.classID.size())});
    for (int j = 0; j < n; ++j) {
      const int c = results.classID[static_cast<std::size_t>(j)];
      // Repeats are skipped: classes 23, 23, 27 and 5 leave 23 and 27, which shows the template,
      // while 23 and 23 leave one entry and hide it.
      if (std::find(static_classid.begin(), static_classid.end(), c) != static_classid.end() &&
          std::find(classid.begin(), classid.end(), c) == classid.end())
        classid.push_back(c);
    }
  }
  if (classid.size() >= 2)
    ShowTemplate();
  else
    HideTemplate();
}

void Recognition2DManager::ShowTemplate() {
  // The clone is made on the first show and reused afterwards; if making it fails, the next
  // qualifying result tries again.
  if (!obj) {
    obj = TemplateCopy::Make(kTemplatePath);
    if (!obj) {
      VireLog::LogError(std::string("Recognition2DManager: no template ") + kTemplatePath);
      return;
    }
    // Starting inactive lets the block below activate and log a new clone just like a hidden one.
    obj->SetActive(false);
  }
  if (!obj->activeSelf()) {
    obj->SetActive(true);
    VireLog::Log("show SculptureTracker.ScupltureDetect obj");
  }
  platform::engine::Transform& t = obj->transform();
  // The pose is written on each show, so a clone moved in the meantime returns to its fixed place.
  t.SetPositionAndRotation(
      {kTemplatePosition[0], kTemplatePosition[1], kTemplatePosition[2]},
      platform::engine::Quaternion::Euler(kTemplateEuler[0], kTemplateEuler[1], kTemplateEuler[2]));
  t.SetLocalScale({kTemplateScale, kTemplateScale, kTemplateScale});
}

void Recognition2DManager::HideTemplate() {
  // Testing activeSelf keeps the log to real changes, since this runs after each detection without
  // two classes.
  if (obj && obj->activeSelf()) {
    obj->SetActive(false);
    VireLog::Log("hide SculptureTracker.ScupltureDetect obj");
  }
}
