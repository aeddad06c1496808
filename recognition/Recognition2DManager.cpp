#include "recognition/Recognition2DManager.h"

#include "recognition/SUInteractiveManager.h"

void Recognition2DManager::Awake() {
  _instance = platform::engine::Handle<Recognition2DManager>(this);
}

void Recognition2DManager::OnDestroy() {
  if (_instance.get() == this) _instance = {};
}

void Recognition2DManager::CloseDetect() {
  if (InitFlag != 1) return;
  SUInteractiveManager::Instance()->uInitID();
  InitFlag = 0;
}
