// A fresh engine (simulated clock) with the class-wide state reset as at an app start, the content
// behaviours registered, a settable local clock and the error lines of the system's log collected.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FakeWallClock.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "ui/AppStatics.h"
#include "world/ContentBehaviourTypes.h"

namespace behaviourtest {

using platform::engine::Engine;
using platform::engine::EngineLog;
using platform::engine::FakeWallClock;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::engine::Vector3;
using platform::engine::WallClock;

class BehaviourTest : public ::testing::Test {
 protected:
  explicit BehaviourTest(double frameTime = platform::engine::EngineClock::kDefaultFrameTime)
      : engine_(Options(frameTime)) {}

  void SetUp() override {
    AppStatics::ResetAll();
    VireLog::m_UseLog = true;
    ContentBehaviourTypes::Register();
    clock_ = std::make_shared<FakeWallClock>();
    previous_ = WallClock::SetCurrent(clock_);
    logId_ = EngineLog::Global().Subscribe(
        [this](const std::string& m, const std::string&, platform::engine::LogType type) {
          if (type != platform::engine::LogType::Error) return;
          std::lock_guard lock(mutex_);
          errors_.push_back(m);
        });
  }
  void TearDown() override {
    EngineLog::Global().Unsubscribe(logId_);
    WallClock::SetCurrent(previous_);
    AppStatics::ResetAll();
  }

  static platform::engine::EngineOptions Options(double frameTime) {
    platform::engine::EngineOptions options;
    options.frameTime = frameTime;
    return options;
  }

  // An object under `parent` (a root when null).
  static Handle<SceneObject> Make(const std::string& name, SceneObject* parent = nullptr) {
    Handle<SceneObject> o = SceneObject::Create(name);
    if (parent) o->transform().SetParent(&parent->transform(), false);
    return o;
  }
  // An object with a mesh renderer on one material of its own.
  static Handle<SceneObject> MakeDrawn(const std::string& name, SceneObject* parent = nullptr) {
    Handle<SceneObject> o = Make(name, parent);
    o->AddComponent<platform::render::MeshRenderer>().SetSharedMaterial(
        std::make_shared<platform::render::Material>("Standard"));
    return o;
  }

  bool ErrorLogged(const std::string& part) {
    std::lock_guard lock(mutex_);
    for (const auto& e : errors_)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }

  void Frames(int n) { engine_.RunFrames(n); }
  // Runs frames until the engine's time reaches `seconds` (scaled, since start).
  void RunUntil(double seconds) {
    while (engine_.clock().time() + 1e-9 < seconds)
      engine_.RunFrame();
  }

  Engine engine_;
  std::shared_ptr<FakeWallClock> clock_;
  std::shared_ptr<WallClock> previous_;
  std::mutex mutex_;
  std::vector<std::string> errors_;
  int logId_ = 0;
};

}  // namespace behaviourtest
