#include "ui/TakePhoto.h"

#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"

void TakePhoto::Awake() {
  _instance = platform::engine::Handle<TakePhoto>(this);
}

void TakePhoto::OnDestroy() {
  if (_instance.get() == this) {
    _instance = {};
    doScreenShot = false;
  }
}

void TakePhoto::CaptureCameraTexture(CompleteCallBack completeCallBack, int width, int height) {
  VireLog::Log("CaptureCameraTexture width " + std::to_string(width) + "height " + std::to_string(height));
  auto& engine = platform::engine::Engine::Current();
  doScreenShot = true;
  frameIndex = engine.clock().frameCount();
  picWidth = engine.screen().width();
  picHeight = engine.screen().height();
  screenShotCompleteCallBack = std::move(completeCallBack);
}
