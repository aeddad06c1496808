// Optional record of host calls: which method of which class or proxy was called, with which typed arguments,
// on which thread. Installed on the HostRegistry; thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/host/HostValue.h"

namespace platform::host {

enum class HostCallKind : std::uint8_t { Instance, Static, Construct, Proxy };

struct HostCallRecord {
  HostCallKind kind = HostCallKind::Instance;
  std::string target;  // class name (Instance, Static, Construct) or interface name (Proxy)
  std::string method;  // "<init>" for a construction
  HostArgs args;
  std::thread::id thread;
  std::uint64_t sequence = 0;  // order of recording, from 0
};

class HostCallRecorder {
 public:
  void record(HostCallKind kind, std::string_view target, std::string_view method, const HostArgs& args);
  std::vector<HostCallRecord> records() const;
  // Records of one method name (any target), in order.
  std::vector<HostCallRecord> callsOf(std::string_view method) const;
  std::size_t size() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<HostCallRecord> records_;
  std::uint64_t next_ = 0;
};

}  // namespace platform::host
