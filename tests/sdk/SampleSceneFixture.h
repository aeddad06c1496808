// Fixture of the SDK sample tests: the SDK fixture (engine stand-in, host, log capture, handle check at the
// end), the samples' class-wide state reset before and after, plus a scene engine on the simulated clock, and
// a frame step as a sample session driver runs it: the SDK task queue, the session update, then the engine
// frame with the samples' per-frame calls.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/GuiLabels.h"
#include "sdk/ARSession.h"
#include "sdk/AsyncTask.h"
#include "sdk/samples/scenes/SampleSceneStatics.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {

class SampleSceneFixture : public SdkFixture {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<platform::engine::Engine>();
    platform::render::GuiLabels::Reset();
    SdkFixture::SetUp();
    Common::SampleSceneStatics::ResetAll();
  }

  // The scene goes first (its views hold trackables and anchors), then the SDK fixture checks that every
  // native handle came back.
  void TearDown() override {
    log_.reset();
    engine_.reset();
    platform::render::GuiLabels::Reset();
    SdkFixture::TearDown();
    Common::SampleSceneStatics::ResetAll();
  }

  // One frame with the session driven by the test.
  void Frame() {
    OrvaneARSDK::AsyncTask<>::Update();
    ARSession::Update();
    engine_->RunFrame();
  }
  // One engine frame only (a session driver component does the rest).
  void EngineFrame() { engine_->RunFrame(); }

  // A tap of finger 0 at screen pixel (x, y) (origin bottom-left): Began in the next frame.
  void Tap(float x, float y) { engine_->input().QueueTap(0, platform::engine::Vector2(x, y)); }

  std::unique_ptr<platform::engine::Engine> engine_;
};

}  // namespace sdk_test
