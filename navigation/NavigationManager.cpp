#include "navigation/NavigationManager.h"

#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "platform/engine/SceneObject.h"
#include "ui/UIDebug.h"

NavigationManager* NavigationManager::Instance() {
  if (NavigationManager* manager = _instance.get()) return manager;
  auto object = platform::engine::SceneObject::Create("NavigationManager");
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  NavigationManager& added = object->AddComponent<NavigationManager>();
  _instance = platform::engine::Handle<NavigationManager>(&added);
  added.Init();
  return &added;
}

void NavigationManager::Init() {
  RegisterNavigationListener(&APITest::UpdateNavigationInfo);
}

void NavigationManager::DoNavigation(double x, double y, double z, const std::string& destinationName) {
  if (m_IsNavigating) {
    AndroidBridge::fireNavigationError(18);
    UIDebug::Instance()->Log("Now is navigating...");
    return;
  }
  m_IsNavigating = true;
  m_DestinationPostion = Vector3d(x, y, z);
  m_CurrentDestinationName = destinationName;
}

void NavigationManager::CancleNavigation() {
  m_IsNavigating = false;
  m_StartIndex = -1;
  VireLog::Log("NavigationManager CancleNavigation!!!");
}

void NavigationManager::NavigationInterrupt() {
  m_IsNavigating = false;
  m_StartIndex = -1;
  AndroidBridge::navigationInterrupt();
}

void NavigationManager::RegisterNavigationListener(NavigationListener listener) {
  navigationListener = std::move(listener);
}

void NavigationManager::OnDestroy() {
  // A new manager (a new app run) starts idle.
  if (_instance.get() == this) m_IsNavigating = false;
}
