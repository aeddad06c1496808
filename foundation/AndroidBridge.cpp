/*
 * Passes the system's calls to the host's service objects, which the setters place in atomic
 * holders. A message function boxes any arguments in order and hands them to SendToHub, the one
 * step that looks up the hub and calls it. The calls on other host objects follow the same
 * pattern: load the holder once into a local, test it for null, then call. The holder must
 * therefore be filled before a call that is meant to reach the host.
 */
#include "foundation/AndroidBridge.h"

#include <exception>

#include "foundation/AndroidCallbacks.h"
#include "foundation/VireLog.h"
#include "platform/engine/MainThreadCheck.h"

using platform::host::HostArgs;
using platform::host::HostValue;

// The compare and the store are one atomic step, so when two callers race, one object gets in and
// the other is dropped. Storing null leaves the holder empty, and a later object is still
// accepted.
void AndroidBridge::SetOnce(std::atomic<HostObjectRef>& holder, HostObjectRef object) {
  HostObjectRef empty;
  // Only an empty holder takes the object: the first host object stays for the life of the app.
  holder.compare_exchange_strong(empty, std::move(object));
}

// Plain stores are needed here, since SetOnce would refuse to change a filled holder. Afterwards
// the setters accept a first object again.
void AndroidBridge::Reset() {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::Reset");
  m_vessaMessageHub.store(nullptr);
  m_androidVessaBridge.store(nullptr);
  m_appEnvironment.store(nullptr);
  m_accountManager.store(nullptr);
  m_sharedDataManager.store(nullptr);
  m_appConfig.store(nullptr);
  m_stativaToolsManager.store(nullptr);
}

// The local reference keeps the hub alive through the call even if the holder is emptied
// meanwhile, and the object tested is the object called.
void AndroidBridge::SendToHub(const char* method, const HostArgs& args) {
  HostObjectRef hub = m_vessaMessageHub.load();
  if (!hub) return;
  hub->call(method, args);
}

void AndroidBridge::notifyStart() {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::notifyStart");
  VireLog::Log("vessaStart ");
  SendToHub("vessaStart");
}

void AndroidBridge::notifyResume() {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::notifyResume");
  VireLog::Log("vessaResume ");
  SendToHub("vessaResume");
}

void AndroidBridge::navigateMessage(double distance, const std::string& time, int direction,
                                    const std::string& description) {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::navigateMessage");
  SendToHub("navigateMessage", {HostValue::Double(distance), HostValue::Text(time), HostValue::Int(direction),
                                HostValue::Text(description)});
}

void AndroidBridge::navigationComplete() {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::navigationComplete");
  SendToHub("navigationComplete");
}

void AndroidBridge::navigationInterrupt() {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::navigationInterrupt");
  SendToHub("navigationInterrupt");
}

// There is no main-thread check because the callback proxy sends refusal 18 straight from the
// host's thread, while refusal 12 comes from a queued action.
void AndroidBridge::fireNavigationError(int id) {
  SendToHub("fireNavigationError", {HostValue::Int(id)});
}

void AndroidBridge::tuneUpNavigate(const std::string& title, double utm_x, double utm_y, double utm_z) {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::tuneUpNavigate");
  SendToHub("tuneUpNavigate", {HostValue::Text(title), HostValue::Double(utm_x), HostValue::Double(utm_y),
                               HostValue::Double(utm_z)});
}

void AndroidBridge::getVessaLocation(double lon, double lat, double height, double accuracy) {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::getVessaLocation");
  SendToHub("getVessaLocation", {HostValue::Double(lon), HostValue::Double(lat), HostValue::Double(height),
                                 HostValue::Double(accuracy)});
}

void AndroidBridge::fireErrors(int id) {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::fireErrors");
  SendToHub("fireErrors", {HostValue::Int(id)});
}

void AndroidBridge::serviceAreaStatus(bool flag) {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::serviceAreaStatus");
  SendToHub("serviceAreaStatus", {HostValue::Bool(flag)});
}

void AndroidBridge::alertDangerous(int id, const std::string& content) {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::alertDangerous");
  VireLog::Log("alertDangerous ");
  SendToHub("alertDangerous", {HostValue::Int(id), HostValue::Text(content)});
}

void AndroidBridge::closePanoramic(int index) {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::closePanoramic");
  SendToHub("closePanoramic", {HostValue::Int(index)});
}

void AndroidBridge::startPanorama() {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::startPanorama");
  SendToHub("startPanorama");
}

void AndroidBridge::taskComplete(int taskId, const std::string& path) {
  SendToHub("taskComplete", {HostValue::Int(taskId), HostValue::Text(path)});
}

void AndroidBridge::setupOpenGL() {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::setupOpenGL");
  VireLog::Log("setupOpenGL!!!!!!!!!!!!!!!!!");
  SendToHub("setupOpenGL");
}

void AndroidBridge::sendTexture(int textureid) {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::sendTexture");
  // Both flags are tested before the call so that the text is not built for nothing when test
  // logging is off.
  if (VireLog::m_testLogSwitch && VireLog::m_UseLog)
    VireLog::TestLog("sendTexture!!!!!!!!!!!!!! " + std::to_string(textureid));
  SendToHub("sendTexture", {HostValue::Int(textureid)});
}

void AndroidBridge::loadVessaResAni(int id) {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::loadVessaResAni");
  VireLog::Log("loadVessaResAni ");
  SendToHub("loadVessaResAni", {HostValue::Int(id)});
}

void AndroidBridge::accountLogIn() {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::accountLogIn");
  VireLog::Log("accountLogIn ");
  SendToHub("accountLogIn");
}

// The bridge must be held before this runs. Without it the new proxy has no other owner and is
// destroyed when the call returns, so a bridge stored later has no callback until init runs again.
void AndroidBridge::init() {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::init");
  setAndroidCallback(AndroidCallbacks::Create());
}

void AndroidBridge::setAndroidCallback(const std::shared_ptr<AndroidCallbacks>& proxy) {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::setAndroidCallback");
  HostObjectRef bridge = m_androidVessaBridge.load();
  if (!bridge) return;
  bridge->call("setAndroidCallback", {HostValue(proxy)});
}

// A false result can come only from the host's own answer. The call and the conversion share one
// try block, so a standard exception from either takes the same fallback.
bool AndroidBridge::isInServiceArea() {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::isInServiceArea");
  HostObjectRef env = m_appEnvironment.load();
  if (!env) return true;
  try {
    return env->call("isInServiceArea").asBool();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("checkInVpsServiceArea error: ") + e.what());
    return true;
  }
}

// The event is logged before the holder is tested, so the log line alone does not show that the
// host received it.
void AndroidBridge::setProductEvent(const std::string& type) {
  VESSA_ASSERT_MAIN_THREAD("AndroidBridge::setProductEvent");
  VireLog::Log("AndroidBridge setProductEvent: " + type);
  HostObjectRef tools = m_stativaToolsManager.load();
  if (!tools) return;
  tools->call("setProductEvent", {HostValue::Text(type)});
}
