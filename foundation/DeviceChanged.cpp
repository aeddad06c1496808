#include "foundation/DeviceChanged.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace Common {

DeviceChanged::DeviceChangeEvent DeviceChanged::OnDeviceChange;

void DeviceChanged::Start() {
  StartRoutine(CheckForChange());
}

void DeviceChanged::OnDestroy() {
  isAlive = false;
}

platform::engine::Routine DeviceChanged::CheckForChange() {
  auto& screen = platform::engine::Engine::Current().screen();
  resolution = {screen.width(), screen.height()};
  orientation = screen.currentOrientation();
  while (isAlive) {
    if (resolution.first != screen.width() || resolution.second != screen.height()) {
      resolution = {screen.width(), screen.height()};
      OnDeviceChange.Raise(resolution.first, resolution.second);
    }
    if (orientation != screen.currentOrientation()) {
      orientation = screen.currentOrientation();
      OnDeviceChange.Raise(resolution.first, resolution.second);
    }
    co_await platform::engine::WaitForSeconds{CheckDelay};
  }
}

}  // namespace Common
