#include "platform/engine/ComponentList.h"

#include "platform/engine/Component.h"

#include <atomic>

namespace platform::engine {

int ComponentList::NewKind() {
  // Process-wide: kinds number the component types once for the process, as the types themselves are.
  static std::atomic<int> next{1};
  return next.fetch_add(1);
}

void ComponentList::Add(Component& component) {
  component.list_ = this;
  component.listIndex_ = items_.size();
  items_.push_back(&component);
}

void ComponentList::Remove(Component& component) {
  const std::size_t at = component.listIndex_;
  if (at >= items_.size() || items_[at] != &component) return;
  // The last one takes the free place: removal stays constant time with many content objects.
  items_[at] = items_.back();
  items_[at]->listIndex_ = at;
  items_.pop_back();
  component.listIndex_ = static_cast<std::size_t>(-1);
  component.list_ = nullptr;
}

}  // namespace platform::engine
