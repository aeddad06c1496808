#include "ui/TestRecord.h"

#include <exception>

#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "recognition/EnableDepthMapAndBlit.h"
#include "session/VireliaUtil.h"
#include "ui/CaptureSteps.h"

namespace {

using platform::render::RenderTexture;
using Virelia::Utility::VireliaUtil;

}  // namespace

void TestRecord::StartRecord(int width, int height) {
  (void)width;
  (void)height;
  doRecord = true;
  VireliaUtil::DisableScreenAutoRotation();
  AutoRotationDisabled = true;
  auto& screen = platform::engine::Engine::Current().screen();
  picWidth = screen.width();
  picHeight = screen.height();
  CaptureSteps::EnsureTarget(renderTexture, picWidth, picHeight);
}

void TestRecord::StopRecord() {
  doRecord = false;
}

void TestRecord::SendFrame() {
  // One frame a frame: a frame the hook and the update both reach (the capture path changing within it)
  // is sent once.
  const std::int64_t frame = platform::engine::Engine::Current().clock().frameCount();
  if (frame == lastSentFrame_) return;
  lastSentFrame_ = frame;
  AndroidBridge::sendTexture(renderTexture->GetNativeTextureId());
}

void TestRecord::Awake() {
  CaptureSteps::AddHandler(this, &TestRecord::OnPostProcess);
}

void TestRecord::Start() {
  CaptureSteps::FindCamera(bgCam, bgCamName);
}

void TestRecord::Update() {
  VireliaUtil::PreWarmShareRenderTexture();
  if (doRecord) {
    if (CaptureSteps::HookServes()) return;  // the capture handler sends this frame
    if (!steps_.RenderAndMark(bgCam, bgCamName, renderTexture, picWidth, picHeight)) return;
    RenderTexture::SetActive(nullptr);
    SendFrame();
    return;
  }
  if (AutoRotationDisabled) {
    VireliaUtil::RestoreScreenAutoRotation();
    AutoRotationDisabled = false;
  }
}

void TestRecord::OnPostProcess(const RenderTexturePtr& picture) {
  if (!doRecord || !CaptureSteps::HookServes()) return;
  CaptureSteps::EnsureTarget(renderTexture, picWidth, picHeight);
  steps_.Mark(picture, renderTexture, picWidth, picHeight);
  SendFrame();
}

void TestRecord::OnRenderImage(RenderTexture& source, RenderTexture& destination) {
  (void)source;
  (void)destination;
  // The first render can come before the host link is open; a message then would reach no one, and the
  // host would never set up its side. It is sent at the first render the host can hear.
  if (setupOpengl || !AndroidBridge::AndroidVessaMessageHub()) return;
  AndroidBridge::setupOpenGL();
  setupOpengl = true;
}

void TestRecord::OnDestroy() {
  try {
    doRecord = false;
    renderTexture.reset();
    VireliaUtil::ReleaseShareRenderTexture();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("TestRecord OnDestroy: ") + e.what());
  }
}
