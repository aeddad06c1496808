/*
 * Keeps the record of which handle addresses are live, released or forgotten, and turns misuse
 * into counted faults with a text. A handle enters through Add and is marked by Release; its
 * storage then goes to Retire, which holds it until newer releases push it out or Purge frees it.
 * Public methods take the one mutex, and the helpers ending in Locked expect it held; it is not
 * recursive, so a helper must not call a public method. Entries store their family as a position
 * in families_, so most checks compare numbers and need the name only for a fault's text.
 */
#include "standins/trevane/engine/HandleLedger.h"

#include <cstdio>
#include <new>

namespace standin::trevane {

namespace {

// Must read the same as the family name sessions are added under; the pointer may differ, since
// FamilyLocked falls back to the text.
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
  // Without a parenthesis the whole text is kept, so a bare "VxArSession_destroy" comes back
  // unchanged.
  const std::string head = pretty.substr(0, open);
  // Cuts off the return type, its * or &, and any qualifier: in "void VxArPose_destroy" the last
  // such character is at 4, so the name starts at 5.
  const size_t start = head.find_last_of(" :*&");
  return start == std::string::npos ? head : head.substr(start + 1);
}

std::string Text(const char* function, const std::string& what) {
  return ShortName(function) + ": " + what;
}

}  // namespace

HandleLedger::HandleLedger() {
  // Every handle of a visit passes through the table, and the released ones stay in it while quarantined:
  // sized for that from the start, so that no call pays for a rehash.
  entries_.reserve(2 * kQuarantine);
  families_.reserve(32);
  // Resolved once, so that CheckSessionLocked can recognise a session entry by its id.
  sessionFamily_ = FamilyLocked(kSessionFamily);
}

// The pointer may be used only while the mutex is held: another thread can erase the entry
// afterwards.
const HandleLedger::Entry* HandleLedger::FindLocked(const void* handle) const {
  const auto found = entries_.find(handle);
  return found != entries_.end() ? &found->second : nullptr;
}

HandleLedger::Entry* HandleLedger::FindLocked(const void* handle) {
  const auto found = entries_.find(handle);
  return found != entries_.end() ? &found->second : nullptr;
}

uint32_t HandleLedger::FamilyLocked(const char* family) {
  // Families are named by the same string constants everywhere (a constant's text never changes), so the
  // pointer's hint almost always answers; another pointer is matched by its text.
  FamilyHint& hint = familyHints_[(reinterpret_cast<uintptr_t>(family) >> 3) % kFamilyHints];
  // An unused slot has a null name; the null test keeps it from answering a null pointer with id
  // 0.
  if (hint.name == family && family != nullptr) return hint.id;
  uint32_t id = 0;
  // Ids are positions in families_, which only grows, so an id stored in an entry keeps its
  // meaning.
  while (id < families_.size() && families_[id] != family)
    ++id;
  if (id == families_.size()) {
    families_.emplace_back(family);
  }
  // Takes the slot from whatever name held it: two names sharing a slot cost repeated searches,
  // never a wrong id.
  hint = FamilyHint{family, id};
  return id;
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
  // Only after a purge can an address come back: a released entry of it is forgotten then.
  entries_[handle] = Entry{FamilyLocked(family), true, false, owner};
}

bool HandleLedger::Release(const char* family, const void* handle, const char* function, bool byEngine) {
  if (handle == nullptr) return false;
  std::lock_guard lock(mutex_);
  const uint32_t id = FamilyLocked(family);
  // A handle recorded under another family counts as unknown here and stays live.
  if (Entry* found = FindLocked(handle); found != nullptr && found->family == id) {
    Entry& entry = *found;
    if (entry.live) {
      // The entry stays in the table with its address, so of two racing releases just one gets
      // true and destroys the contents.
      entry.live = false;
      entry.byEngine = byEngine;
      return true;
    }
    CountLocked(entry.byEngine ? Fault::StaleHandle : Fault::DoubleRelease,
                Text(function, std::string(family) + " " + Address(handle) +
                                   (entry.byEngine ? " ended with its session" : " was released already")));
  } else {
    CountLocked(Fault::UnknownRelease,
                Text(function, std::string(family) + " " + Address(handle) + " was never handed out"));
  }
  return false;
}

// The object must already be destroyed: only raw memory is freed here, without running a
// destructor.
void HandleLedger::Retire(void* storage) {
  void* oldest = nullptr;
  {
    std::lock_guard lock(mutex_);
    retired_.push_back(storage);
    // With kQuarantine at 16384, the 16385th block retired pushes out the first.
    if (retired_.size() > kQuarantine) {
      // The oldest released handle leaves quarantine: its address may be handed out again, and a release of
      // it from now on counts as unknown rather than double.
      oldest = retired_.front();
      retired_.pop_front();
      // The entry goes before the memory is freed below, outside the lock; in the other order a
      // new handle could take the address and lose its own entry. A purge may have dropped the
      // entry already. When no block leaves, oldest is null and the delete does nothing.
      if (const Entry* entry = FindLocked(oldest); entry != nullptr && !entry->live) entries_.erase(oldest);
    }
  }
  ::operator delete(oldest);
}

HandleLedger::State HandleLedger::CheckLocked(uint32_t family, const void* handle, const char* function,
                                              const void** owner) {
  if (const Entry* found = FindLocked(handle); found != nullptr && found->family == family) {
    const Entry& entry = *found;
    if (entry.live) {
      // Written for a live handle only, so a caller must look at the state before using the owner.
      if (owner != nullptr) *owner = entry.owner;
      return State::Live;
    }
    CountLocked(Fault::StaleHandle, Text(function, families_[family] + " " + Address(handle) +
                                                       (entry.byEngine ? " ended with its session"
                                                                       : " is used after its release")));
    return State::Released;
  }
  CountLocked(Fault::UnknownHandle,
              Text(function, families_[family] + " " + Address(handle) + " was never handed out"));
  return State::Unknown;
}

HandleLedger::State HandleLedger::Check(const char* family, const void* handle, const char* function) {
  if (handle == nullptr) return State::None;
  std::lock_guard lock(mutex_);
  return CheckLocked(FamilyLocked(family), handle, function, nullptr);
}

// Reports the first reason that applies: no session, not a live one, or another than the owner. A
// null owner accepts any live session.
bool HandleLedger::CheckSessionLocked(const void* session, const void* owner, const char* function) {
  std::string problem;
  if (session == nullptr) {
    problem = "no session";
  } else if (const Entry* found = FindLocked(session);
             found == nullptr || found->family != sessionFamily_ || !found->live) {
    // An address known under another family is reported as never handed out, not as destroyed.
    const bool destroyed = found != nullptr && found->family == sessionFamily_;
    problem = "session " + Address(session) + (destroyed ? " was destroyed" : " was never handed out");
  } else if (owner != nullptr && owner != session) {
    problem = "session " + Address(session) + " is not the session " + Address(owner) + " of the handle";
  } else {
    return true;
  }
  CountLocked(Fault::WrongSession, Text(function, problem));
  return false;
}

bool HandleLedger::CheckSession(const void* session, const void* owner, const char* function) {
  std::lock_guard lock(mutex_);
  return CheckSessionLocked(session, owner, function);
}

bool HandleLedger::CheckOwned(const char* family, const void* handle, const void* session,
                              const char* function) {
  if (handle == nullptr) return false;
  std::lock_guard lock(mutex_);
  const void* owner = nullptr;
  // A bad handle stops here, so one call counts one fault even when its session is wrong too.
  if (CheckLocked(FamilyLocked(family), handle, function, &owner) != State::Live) return false;
  return CheckSessionLocked(session, owner, function);
}

const void* HandleLedger::OwnerOf(const void* handle) const {
  std::lock_guard lock(mutex_);
  const Entry* found = handle != nullptr ? FindLocked(handle) : nullptr;
  return found != nullptr && found->live ? found->owner : nullptr;
}

// Returns a copy in no fixed order, so the caller can release the handles while walking it.
std::vector<const void*> HandleLedger::OwnedBy(const char* family, const void* owner) const {
  std::lock_guard lock(mutex_);
  std::vector<const void*> handles;
  for (uint32_t id = 0; id < families_.size(); ++id) {
    // Compared by text, because FamilyLocked would add an unknown name and cannot run in a const
    // method.
    if (families_[id] != family) continue;
    for (const auto& [handle, entry] : entries_)
      if (entry.live && entry.family == id && entry.owner == owner) handles.push_back(handle);
  }
  return handles;
}

bool HandleLedger::Contains(const char* family, const void* handle) const {
  if (handle == nullptr) return false;
  std::lock_guard lock(mutex_);
  const Entry* found = FindLocked(handle);
  return found != nullptr && found->live && families_[found->family] == family;
}

int64_t HandleLedger::Count(const std::string& family) const {
  std::lock_guard lock(mutex_);
  int64_t total = 0;
  // Walks released entries too, so the cost grows with the quarantine and not just with the live
  // handles.
  for (const auto& [handle, entry] : entries_)
    if (entry.live && (family.empty() || families_[entry.family] == family)) ++total;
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
    // Taken out under the lock and freed after it, so other calls do not wait for thousands of
    // deletes.
    storage.swap(retired_);
    // A handle released but not yet retired loses its entry here; its storage still reaches Retire
    // later and waits there.
    std::erase_if(entries_, [](const auto& item) { return !item.second.live; });
  }
  for (void* p : storage)
    ::operator delete(p);
}

}  // namespace standin::trevane
