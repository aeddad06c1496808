/*
 * Appends every reported call to one list under a mutex and hands out copies, so a reader keeps a
 * stable snapshot while other threads go on recording.
 */
#include "platform/host/HostCallRecorder.h"

namespace platform::host {

void HostCallRecorder::record(HostCallKind kind, std::string_view target, std::string_view method,
                              const HostArgs& args) {
  HostCallRecord r{kind, std::string(target), std::string(method), args, std::this_thread::get_id(), 0};
  std::lock_guard lock(mutex_);
  // Numbered under the same lock as the append, so list order and sequence order agree.
  r.sequence = next_++;
  records_.push_back(std::move(r));
}

std::vector<HostCallRecord> HostCallRecorder::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<HostCallRecord> HostCallRecorder::callsOf(std::string_view method) const {
  std::lock_guard lock(mutex_);
  std::vector<HostCallRecord> out;
  for (const auto& r : records_) {
    if (r.method == method) out.push_back(r);
  }
  return out;
}

std::size_t HostCallRecorder::size() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

void HostCallRecorder::clear() {
  std::lock_guard lock(mutex_);
  // Numbering goes on: after records 0 to 2 and a clear, the next one gets 3.
  records_.clear();
}

}  // namespace platform::host
