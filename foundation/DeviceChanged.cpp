#include "foundation/DeviceChanged.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace Common {

DeviceChanged::DeviceChangeEvent DeviceChanged::OnDeviceChange;

int DeviceChanged::DeviceChangeEvent::Subscribe(Handler handler) {
  int id = nextId_.fetch_add(1);
  auto current = handlers_.load();
  while (true) {
    auto next = std::make_shared<List>(*current);
    next->push_back({id, handler});
    if (handlers_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return id;
  }
}

void DeviceChanged::DeviceChangeEvent::Unsubscribe(int id) {
  auto current = handlers_.load();
  while (true) {
    auto next = std::make_shared<List>(*current);
    std::erase_if(*next, [id](const Entry& e) { return e.id == id; });
    if (handlers_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
  }
}

void DeviceChanged::DeviceChangeEvent::Raise(int width, int height) const {
  auto list = handlers_.load();
  for (const auto& entry : *list)
    entry.handler(width, height);
}

bool DeviceChanged::DeviceChangeEvent::empty() const {
  return handlers_.load()->empty();
}

void DeviceChanged::DeviceChangeEvent::Clear() {
  handlers_.store(std::make_shared<const List>());
}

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
