#include "foundation/DeviceChanged.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Engine.h"
#include "sdk/SampleScreenChange.h"

namespace Common {

DeviceChanged::DeviceChangeEvent DeviceChanged::OnDeviceChange;

namespace {

// The SDK's sample controllers follow the screen through this notifier; the SDK cannot name it, so it is
// handed down when the notifier's code is part of the program.
const bool kSamplesWired = [] {
  SampleScreenChange::Wire(
      [](SampleScreenChange::Handler handler) {
        return DeviceChanged::OnDeviceChange.Subscribe(std::move(handler));
      },
      [](int id) { DeviceChanged::OnDeviceChange.Unsubscribe(id); });
  return true;
}();

}  // namespace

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
