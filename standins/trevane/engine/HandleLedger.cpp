#include "standins/trevane/engine/HandleLedger.h"

namespace standin::trevane {

void HandleLedger::Add(const char* family, const void* handle) {
  std::lock_guard lock(mutex_);
  live_[family].insert(handle);
}

bool HandleLedger::Remove(const char* family, const void* handle) {
  std::lock_guard lock(mutex_);
  auto it = live_.find(std::string_view(family));
  return it != live_.end() && it->second.erase(handle) == 1;
}

bool HandleLedger::Contains(const char* family, const void* handle) const {
  if (handle == nullptr) return false;
  std::lock_guard lock(mutex_);
  auto it = live_.find(std::string_view(family));
  return it != live_.end() && it->second.count(handle) == 1;
}

int64_t HandleLedger::Count(const std::string& family) const {
  std::lock_guard lock(mutex_);
  int64_t total = 0;
  for (const auto& [name, handles] : live_)
    if (family.empty() || name == family) total += static_cast<int64_t>(handles.size());
  return total;
}

}  // namespace standin::trevane
