#include "standins/trevane/engine/HandleLedger.h"

#include <cstdio>
#include <new>

namespace standin::trevane {

namespace {

constexpr const char* kSessionFamily = "Session";

std::string Address(const void* handle) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", handle);
  return text;
}

// "VxArPose_destroy" of a pretty function name such as "void VxArPose_destroy(VxArPose*)".
std::string ShortName(const char* function) {
  if (function == nullptr) return "?";
  const std::string pretty(function);
  const size_t open = pretty.find('(');
  const std::string head = pretty.substr(0, open);
  const size_t start = head.find_last_of(" :*&");
  return start == std::string::npos ? head : head.substr(start + 1);
}

std::string Text(const char* function, const std::string& what) {
  return ShortName(function) + ": " + what;
}

}  // namespace

uint32_t HandleLedger::FamilyLocked(const char* family) {
  // Families are named by the same constants everywhere, so the pointer almost always matches.
  for (uint32_t i = 0; i < familyNames_.size(); ++i)
    if (familyNames_[i] == family && families_[i] == family) return i;
  for (uint32_t i = 0; i < families_.size(); ++i)
    if (families_[i] == family) return i;
  families_.emplace_back(family);
  familyNames_.push_back(family);
  return static_cast<uint32_t>(families_.size() - 1);
}

void HandleLedger::CountLocked(Fault fault, const std::string& text) {
  switch (fault) {
    case Fault::StaleHandle:
      ++faults_.staleHandles;
      break;
    case Fault::UnknownHandle:
      ++faults_.unknownHandles;
      break;
    case Fault::DoubleRelease:
      ++faults_.doubleReleases;
      break;
    case Fault::UnknownRelease:
      ++faults_.unknownReleases;
      break;
    case Fault::WrongSession:
      ++faults_.wrongSessions;
      break;
    case Fault::HeldPastSession:
      ++faults_.heldPastSession;
      break;
  }
  faults_.last = text;
}

void HandleLedger::Count(Fault fault, const std::string& text) {
  std::lock_guard lock(mutex_);
  CountLocked(fault, text);
}

void HandleLedger::Add(const char* family, const void* handle, const void* owner) {
  std::lock_guard lock(mutex_);
  live_[handle] = Entry{FamilyLocked(family), owner};
  released_.erase(handle);  // only after a purge can an address come back
}

bool HandleLedger::Release(const char* family, const void* handle, const char* function, bool byEngine) {
  if (handle == nullptr) return false;
  std::lock_guard lock(mutex_);
  const uint32_t id = FamilyLocked(family);
  if (auto it = live_.find(handle); it != live_.end() && it->second.family == id) {
    live_.erase(it);
    released_[handle] = Released{id, byEngine};
    return true;
  }
  if (auto it = released_.find(handle); it != released_.end() && it->second.family == id)
    CountLocked(
        it->second.byEngine ? Fault::StaleHandle : Fault::DoubleRelease,
        Text(function, std::string(family) + " " + Address(handle) +
                           (it->second.byEngine ? " ended with its session" : " was released already")));
  else
    CountLocked(Fault::UnknownRelease,
                Text(function, std::string(family) + " " + Address(handle) + " was never handed out"));
  return false;
}

void HandleLedger::Retire(void* storage) {
  void* oldest = nullptr;
  {
    std::lock_guard lock(mutex_);
    retired_.push_back(storage);
    if (retired_.size() > kQuarantine) {
      // The oldest released handle leaves quarantine: its address may be handed out again, and a release of
      // it from now on counts as unknown rather than double.
      oldest = retired_.front();
      retired_.pop_front();
      released_.erase(oldest);
    }
  }
  ::operator delete(oldest);
}

HandleLedger::State HandleLedger::Check(const char* family, const void* handle, const char* function) {
  if (handle == nullptr) return State::None;
  std::lock_guard lock(mutex_);
  const uint32_t id = FamilyLocked(family);
  if (auto it = live_.find(handle); it != live_.end() && it->second.family == id) return State::Live;
  if (auto it = released_.find(handle); it != released_.end() && it->second.family == id) {
    CountLocked(Fault::StaleHandle, Text(function, std::string(family) + " " + Address(handle) +
                                                       (it->second.byEngine ? " ended with its session"
                                                                            : " is used after its release")));
    return State::Released;
  }
  CountLocked(Fault::UnknownHandle,
              Text(function, std::string(family) + " " + Address(handle) + " was never handed out"));
  return State::Unknown;
}

bool HandleLedger::CheckSession(const void* session, const void* owner, const char* function) {
  std::lock_guard lock(mutex_);
  const uint32_t id = FamilyLocked(kSessionFamily);
  std::string problem;
  if (session == nullptr) {
    problem = "no session";
  } else if (auto it = live_.find(session); it == live_.end() || it->second.family != id) {
    auto gone = released_.find(session);
    problem =
        "session " + Address(session) +
        (gone != released_.end() && gone->second.family == id ? " was destroyed" : " was never handed out");
  } else if (owner != nullptr && owner != session) {
    problem = "session " + Address(session) + " is not the session " + Address(owner) + " of the handle";
  } else {
    return true;
  }
  CountLocked(Fault::WrongSession, Text(function, problem));
  return false;
}

const void* HandleLedger::OwnerOf(const void* handle) const {
  std::lock_guard lock(mutex_);
  auto it = live_.find(handle);
  return it != live_.end() ? it->second.owner : nullptr;
}

std::vector<const void*> HandleLedger::OwnedBy(const char* family, const void* owner) const {
  std::lock_guard lock(mutex_);
  std::vector<const void*> handles;
  for (uint32_t id = 0; id < families_.size(); ++id) {
    if (families_[id] != family) continue;
    for (const auto& [handle, entry] : live_)
      if (entry.family == id && entry.owner == owner) handles.push_back(handle);
  }
  return handles;
}

bool HandleLedger::Contains(const char* family, const void* handle) const {
  if (handle == nullptr) return false;
  std::lock_guard lock(mutex_);
  auto it = live_.find(handle);
  return it != live_.end() && families_[it->second.family] == family;
}

int64_t HandleLedger::Count(const std::string& family) const {
  std::lock_guard lock(mutex_);
  int64_t total = 0;
  for (const auto& [handle, entry] : live_)
    if (family.empty() || families_[entry.family] == family) ++total;
  return total;
}

HandleLedger::Faults HandleLedger::faults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

void HandleLedger::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_ = Faults{};
}

void HandleLedger::Purge() {
  std::deque<void*> storage;
  {
    std::lock_guard lock(mutex_);
    storage.swap(retired_);
    released_.clear();
  }
  for (void* p : storage)
    ::operator delete(p);
}

}  // namespace standin::trevane
