/*
 * Measures frame rate over windows of real time: Start opens the first window, Update counts
 * frames, closes the window and opens the next, and Instance makes the persistent object whose
 * handle OnDestroy clears.
 */
#include "session/FPSCounter.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace Virelia::Utility {

namespace {

double RealTime() {
  return platform::engine::Engine::Current().clock().realtimeSinceStartup();
}

}  // namespace

FPSCounter* FPSCounter::Instance() {
  if (FPSCounter* counter = _instance.get()) return counter;
  auto object = platform::engine::SceneObject::Create("FPSManager");
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  _instance = platform::engine::Handle<FPSCounter>(&object->AddComponent<FPSCounter>());
  return _instance.get();
}

void FPSCounter::Start() {
  lastInterval = RealTime();
  frames = 0;
}

void FPSCounter::Update() {
  ++frames;
  const double now = RealTime();
  if (now > lastInterval + updateInterval) {
    // Divides by the span really measured, not by updateInterval: 31 frames in 0.52 s give about
    // 59.6.
    fps = static_cast<float>(frames / (now - lastInterval));
    frames = 0;
    lastInterval = now;
  }
}

void FPSCounter::OnDestroy() {
  if (_instance.get() == this) _instance = {};
}

}  // namespace Virelia::Utility
