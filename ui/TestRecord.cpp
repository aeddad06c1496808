#include "ui/TestRecord.h"

#include <exception>

#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/render/Graphics.h"
#include "recognition/EnableDepthMapAndBlit.h"
#include "session/VireSessionManager.h"
#include "session/VireliaUtil.h"
#include "ui/WaterMark.h"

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
  EnsureTarget();
}

void TestRecord::StopRecord() {
  doRecord = false;
}

void TestRecord::EnsureTarget() {
  // A texture released by someone else sharing the pool (the photo tool) is taken anew.
  if (RenderTexture::Exists(renderTexture) && renderTexture->width() == picWidth &&
      renderTexture->height() == picHeight)
    return;
  renderTexture = VireliaUtil::GetShareRenderTexture(picWidth, picHeight);
}

void TestRecord::Mark(const RenderTexturePtr& source) {
  if (WaterMark* mark = WaterMark::Instance()) {
    mark->CreateWaterMark(source, renderTexture, picWidth, picHeight);
  } else {
    platform::render::Graphics::Blit(source.get(), renderTexture.get());
  }
}

void TestRecord::SendFrame() {
  AndroidBridge::sendTexture(renderTexture->GetNativeTextureId());
}

void TestRecord::Awake() {
  EnableDepthMapAndBlit::AddPostProcessHander(
      [self = platform::engine::Handle<TestRecord>(this)](const RenderTexturePtr& picture) {
        if (TestRecord* record = self.get()) record->OnPostProcess(picture);
      });
}

void TestRecord::Start() {
  if (bgCam || bgCamName.empty()) return;
  bgCam = platform::engine::Handle<platform::render::Camera>(platform::render::Camera::OnObject(bgCamName));
}

void TestRecord::Update() {
  VireliaUtil::PreWarmShareRenderTexture();
  if (doRecord) {
    if (VireSessionManager::IsTracking()) return;  // the capture handler sends this frame
    if (!bgCam) {
      if (!missingCameraLogged_) {
        VireLog::LogError("TestRecord: no background camera \"" + bgCamName + "\"");
        missingCameraLogged_ = true;
      }
      return;
    }
    EnsureTarget();
    const RenderTexturePtr frame =
        VireliaUtil::GetShareRenderTextureEeceptTarget(picWidth, picHeight, renderTexture);
    platform::render::Camera& camera = *bgCam;
    const RenderTexturePtr previous = camera.targetTexture();
    camera.SetTargetTexture(frame);
    camera.Render();
    camera.SetTargetTexture(previous);
    Mark(frame);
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
  if (!doRecord || !VireSessionManager::IsTracking()) return;
  EnsureTarget();
  Mark(picture);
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
