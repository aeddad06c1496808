#include "platform/io/bundle/BundleConverters.h"

namespace platform::io {

std::mutex& BundleConverters::Mutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_map<std::type_index, BundleConverters::Erased>& BundleConverters::Table() {
  // Process-wide: the converters of field types, registered once for the process by the code that defines
  // them.
  static std::unordered_map<std::type_index, Erased> table;
  return table;
}

void BundleConverters::RegisterErased(std::type_index type, Erased converter) {
  std::lock_guard lock(Mutex());
  Table().insert_or_assign(type, std::move(converter));
}

BundleConverters::Erased BundleConverters::Find(std::type_index type) {
  std::lock_guard lock(Mutex());
  auto it = Table().find(type);
  return it == Table().end() ? Erased{} : it->second;
}

void BundleConverters::Remove(std::type_index type) {
  std::lock_guard lock(Mutex());
  Table().erase(type);
}

}  // namespace platform::io
