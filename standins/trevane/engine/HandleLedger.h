// Ledger of the live handles the stand-in engine has handed out, by family ("Frame", "Pose", ...).
// Every API call checks its handles against it, so a stale or foreign handle is refused instead of
// being dereferenced, and tests can see that every handle was given back. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace standin::trevane {

class HandleLedger {
 public:
  void Add(const char* family, const void* handle);
  // False when the handle was not live (double release, foreign pointer).
  bool Remove(const char* family, const void* handle);
  bool Contains(const char* family, const void* handle) const;
  int64_t Count(const std::string& family) const;  // "" counts all

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::set<const void*>, std::less<>> live_;
};

}  // namespace standin::trevane
