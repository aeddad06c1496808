// Watches the screen and raises an event with the new width and height when the screen size or
// orientation changes, tested every CheckDelay seconds. State is shared by all notifiers; once any
// notifier is destroyed the checks stop for good. Checks run on the main thread; subscribing is safe
// from any thread (the handler list is replaced atomically).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/SharedHandlerList.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Screen.h"

namespace Common {

class DeviceChanged : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    OnDeviceChange.Clear();
    CheckDelay = kInitialCheckDelay;
    resolution = {};
    orientation = kInitialOrientation;
    isAlive = kInitialIsAlive;
  }
  using Handler = std::function<void(int width, int height)>;

  // The screen-change event, raised with (width, height): Subscribe returns an id for Unsubscribe.
  using DeviceChangeEvent = SharedHandlerList<int, int>;

  static DeviceChangeEvent OnDeviceChange;
  // Seconds between two checks.
  static constexpr float kInitialCheckDelay = 0.06f;
  static inline float CheckDelay = kInitialCheckDelay;
  // Last seen screen width and height.
  static inline std::pair<int, int> resolution{0, 0};
  static constexpr platform::engine::ScreenOrientation kInitialOrientation =
      platform::engine::ScreenOrientation::Unknown;
  static inline platform::engine::ScreenOrientation orientation = kInitialOrientation;
  // The checks go on while true; a destroyed notifier clears it for good.
  static constexpr bool kInitialIsAlive = true;
  static inline bool isAlive = kInitialIsAlive;

  void Start() override;
  void OnDestroy() override;

 private:
  platform::engine::Routine CheckForChange();
};

}  // namespace Common
