// The one place through which the system talks to the host app: it holds the host's service objects (each
// set once, the first object stored stays for the life of the app) and sends every system-to-host message
// on the host's message hub, boxed as the host's types. Before the host link is open (no hub held) every
// message is a silent no-op; a message the host refuses is not caught here, it reaches the sender.
//
// Threads: messages are sent from the main thread, except "taskComplete" (photo and recording completion)
// and the immediate navigation refusal, which run on the host thread that called the callback proxy. The
// holders are written on the main thread and read from any thread, so each is an atomic reference.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/host/HostObject.h"
#include "platform/host/HostValue.h"

class AndroidCallbacks;

class AndroidBridge {
 public:
  using HostObjectRef = std::shared_ptr<platform::host::HostObject>;

  AndroidBridge() = delete;

  // --- Holders: the getter answers the object held (or nullptr); the setter stores only while empty ---
  static HostObjectRef AndroidVessaMessageHub() { return m_vessaMessageHub.load(); }
  static void SetAndroidVessaMessageHub(HostObjectRef hub) { SetOnce(m_vessaMessageHub, std::move(hub)); }
  static HostObjectRef AndroidVessaBridge() { return m_androidVessaBridge.load(); }
  static void SetAndroidVessaBridge(HostObjectRef bridge) {
    SetOnce(m_androidVessaBridge, std::move(bridge));
  }
  static HostObjectRef AppEnvironment() { return m_appEnvironment.load(); }
  static void SetAppEnvironment(HostObjectRef env) { SetOnce(m_appEnvironment, std::move(env)); }
  static HostObjectRef AccountManager() { return m_accountManager.load(); }
  static void SetAccountManager(HostObjectRef account) { SetOnce(m_accountManager, std::move(account)); }
  static HostObjectRef SharedDataManager() { return m_sharedDataManager.load(); }
  static void SetSharedDataManager(HostObjectRef shared) { SetOnce(m_sharedDataManager, std::move(shared)); }
  static HostObjectRef AppConfig() { return m_appConfig.load(); }
  static void SetAppConfig(HostObjectRef config) { SetOnce(m_appConfig, std::move(config)); }
  static HostObjectRef StativaToolsManager() { return m_stativaToolsManager.load(); }
  static void SetStativaToolsManager(HostObjectRef tools) {
    SetOnce(m_stativaToolsManager, std::move(tools));
  }

  // Drops every holder: the end of the app's life (a new app run, as each test is, starts unlinked).
  // Main thread, while no host thread uses the bridge.
  static void Reset();

  // --- System-to-host messages (see the header comment for the threads) ---
  static void notifyStart();
  static void notifyResume();
  static void navigateMessage(double distance, const std::string& time, int direction,
                              const std::string& description);
  static void navigationComplete();
  static void navigationInterrupt();
  static void fireNavigationError(int id);
  // UTM metres.
  static void tuneUpNavigate(const std::string& title, double utm_x, double utm_y, double utm_z);
  // Degrees, degrees, metres, metres.
  static void getVessaLocation(double lon, double lat, double height, double accuracy);
  static void fireErrors(int id);
  static void serviceAreaStatus(bool flag);
  // id 0 shows the alert, 1 hides it.
  static void alertDangerous(int id, const std::string& content);
  static void closePanoramic(int index);
  static void startPanorama();
  // taskId 0 photo, 1 recording.
  static void taskComplete(int taskId, const std::string& path);
  static void setupOpenGL();
  static void sendTexture(int textureid);
  // id 0 shows the loading animation, 1 hides it.
  static void loadVessaResAni(int id);
  static void accountLogIn();

  // --- Calls on the other host objects (main thread) ---
  // Creates the callback proxy and registers it with the bridge.
  static void init();
  // "setAndroidCallback" on the bridge; skipped when no bridge is held.
  static void setAndroidCallback(const std::shared_ptr<AndroidCallbacks>& proxy);
  // The host's answer; true when no app environment is held or the host fails (logged).
  static bool isInServiceArea();
  // One analytics event; skipped when no analytics manager is held.
  static void setProductEvent(const std::string& type);

  // Sends `method` with `args` on the hub; nothing while no hub is held. Any thread.
  static void SendToHub(const char* method, const platform::host::HostArgs& args = {});

 private:
  static void SetOnce(std::atomic<HostObjectRef>& holder, HostObjectRef object);

  static inline std::atomic<HostObjectRef> m_vessaMessageHub;
  static inline std::atomic<HostObjectRef> m_androidVessaBridge;
  static inline std::atomic<HostObjectRef> m_appEnvironment;
  static inline std::atomic<HostObjectRef> m_accountManager;
  static inline std::atomic<HostObjectRef> m_sharedDataManager;
  static inline std::atomic<HostObjectRef> m_appConfig;
  static inline std::atomic<HostObjectRef> m_stativaToolsManager;
};
