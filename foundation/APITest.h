// The scene component that connects the system to the host app. When it starts it fetches the host's service
// objects; at the first return to the foreground it opens the command link (message hub, bridge, callback
// proxy) and tells the host "vessaStart"; every frame it runs one queued host command and reports the
// phone's position to the host. It also holds the navigation progress listener that turns the navigation
// manager's reports into "navigateMessage" / "navigationComplete" with a walking-time estimate.
//
// Threads: the component's hooks and UpdateNavigationInfo run on the main thread. ExecuteOnMainThread is
// filled from host threads (the callback proxy) and emptied here, one action per frame.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "foundation/ConcurrentQueue.h"
#include "foundation/NavigationStatus.h"
#include "platform/engine/Component.h"
#include "platform/host/HostValue.h"

class APITest : public platform::engine::Component {
 public:
  using Action = std::function<void()>;

  // Host commands waiting for the main thread, oldest first; never replaced.
  static inline ConcurrentQueue<Action> ExecuteOnMainThread;
  // The last walking-speed samples, metres per second; at most 10 after each report; never cleared.
  static inline std::deque<double> speedQueue;
  // Metres per second: the speed without samples, and the lowest sample.
  static constexpr double kInitialDefaultSpeed = 0.8;
  static inline double defaultSpeed = kInitialDefaultSpeed;
  // Real seconds since app start of the previous navigation report (-1: none yet).
  static constexpr float kInitialLastUpdateTime = -1.0f;
  static inline float lastUpdateTime = kInitialLastUpdateTime;
  // Remaining metres of the previous navigation report (-1: none yet).
  static constexpr double kInitialLastDistance = -1.0;
  static inline double lastDistance = kInitialLastDistance;

  // Fetches the app environment, shared-data manager, app config and account manager, sends the start
  // test message, then fetches the analytics manager. A failing host call ends these steps.
  void Start() override;
  // On a resume while the link is not open: opens it (failures are logged; the next resume tries again).
  void OnApplicationPause(bool paused) override;
  // Runs the oldest queued host command (one per frame), then sends the newest GPS fix to the host.
  void Update() override;

  // The navigation progress listener (see the header comment). A distance or direction that is not a
  // number throws std::invalid_argument to the reporting navigation manager; nothing is sent then.
  static void UpdateNavigationInfo(const NavigationStatus& status);
  // The remaining-time text for whole seconds: " 1小时2分钟", " 2分钟" or " 3秒".
  static std::string WalkingTimeText(int seconds);

  // Empties the queue and the speed samples and restores the initial values: a new app run (each test
  // is one). Main thread, while no host thread enqueues.
  static void ResetStatics();

 private:
  // The host activity the platform's Android player publishes.
  static platform::host::HostValue CurrentActivity();
};
