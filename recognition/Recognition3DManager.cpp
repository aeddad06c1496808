#include "recognition/Recognition3DManager.h"

void Recognition3DManager::Awake() {
  _instance = platform::engine::Handle<Recognition3DManager>(this);
}

void Recognition3DManager::OnDestroy() {
  if (_instance.get() == this) _instance = {};
}

void Recognition3DManager::resetWaitClock() {
  waitClock = 0;
  flagWaitFinished = false;
}

void Recognition3DManager::ClearObjects() {
  // No effect is ever created before the 3D recognition work places them: nothing to destroy.
}

void Recognition3DManager::waitingEffectController::stopWaitingEffect(Recognition3DManager&) {
  breakAnim = true;
}

void Recognition3DManager::waitingEffectController::reset(Recognition3DManager& owner) {
  stopWaitingEffect(owner);
  alreadyStarted = false;
}
