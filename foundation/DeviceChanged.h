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
  using Handler = std::function<void(int width, int height)>;

  // The screen-change event, raised with (width, height): Subscribe returns an id for Unsubscribe.
  using DeviceChangeEvent = SharedHandlerList<int, int>;

  static DeviceChangeEvent OnDeviceChange;
  // Seconds between two checks.
  static inline float CheckDelay = 0.06f;
  // Last seen screen width and height.
  static inline std::pair<int, int> resolution{0, 0};
  static inline platform::engine::ScreenOrientation orientation =
      platform::engine::ScreenOrientation::Unknown;
  // The checks go on while true; a destroyed notifier clears it for good.
  static inline bool isAlive = true;

  void Start() override;
  void OnDestroy() override;

 private:
  platform::engine::Routine CheckForChange();
};

}  // namespace Common
