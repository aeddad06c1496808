// Ledger of the handles the stand-in engine has handed out, by family ("Frame", "Pose", ...), with the
// session each belongs to. Every API call checks its handles against it, so a stale, foreign or doubly
// released handle is refused instead of being dereferenced, and each such call is counted as a caller fault
// (with a text naming the call, the family and the handle). Live and released handles share one table, and a
// handle argument with its session is checked under one lock (CheckOwned), since every engine call makes
// such a check: the ledger's cost is part of every call. A released handle's storage is kept (its
// contents destroyed) until the ledger is purged or the handle is one of the kQuarantine most recent
// releases no longer, so its address is not handed out again in between: a stale release cannot hit a newer
// handle that happens to sit at the same address. The bound keeps a long visit's memory flat. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace standin::trevane {

class HandleLedger {
 public:
  enum class Fault {
    StaleHandle,      // a handle used after it was released
    UnknownHandle,    // a handle never handed out as that family
    DoubleRelease,    // a handle released again
    UnknownRelease,   // a release of a handle never handed out as that family
    WrongSession,     // a session argument that is none, released, unknown, or not the handle's session
    HeldPastSession,  // a handle of a session's world still held when the session was destroyed
  };
  struct Faults {
    int64_t staleHandles = 0, unknownHandles = 0, doubleReleases = 0, unknownReleases = 0, wrongSessions = 0,
            heldPastSession = 0;
    std::string last;  // the last fault's text, "" when none
    int64_t Total() const {
      return staleHandles + unknownHandles + doubleReleases + unknownReleases + wrongSessions +
             heldPastSession;
    }
  };
  // What a handle argument turned out to be.
  enum class State { None, Live, Released, Unknown };

  HandleLedger();

  // Records a new live handle; `owner` is the session handle it belongs to (nullptr for none).
  void Add(const char* family, const void* handle, const void* owner);
  // Moves a live handle to the released ones: true when it was live (the caller then destroys its contents
  // but keeps its storage for Retire). Counts DoubleRelease / UnknownRelease otherwise (a null handle is
  // no fault). `byEngine`: the engine ends the handle (its session went), so a later release is stale.
  bool Release(const char* family, const void* handle, const char* function, bool byEngine = false);
  // Released handles whose storage is kept out of reuse; older ones are freed and forgotten.
  static constexpr std::size_t kQuarantine = 1 << 14;

  // Keeps the storage of a released handle (allocated with operator new) until Purge, or until kQuarantine
  // newer handles are retired.
  void Retire(void* storage);
  // The state of a handle of `family`, counting StaleHandle / UnknownHandle for a caller's argument.
  State Check(const char* family, const void* handle, const char* function);
  // Counts WrongSession unless `session` is a live "Session" handle and, when `owner` is given, that owner.
  bool CheckSession(const void* session, const void* owner, const char* function);
  // Check, then (for a live handle) CheckSession against the handle's own session, in one step: true when
  // the handle is live and `session` is a live session that owns it (or the handle belongs to none).
  bool CheckOwned(const char* family, const void* handle, const void* session, const char* function);
  // The session handle a live handle belongs to (nullptr for none or not live).
  const void* OwnerOf(const void* handle) const;
  // Live handles of `family` that belong to `owner`.
  std::vector<const void*> OwnedBy(const char* family, const void* owner) const;
  void Count(Fault fault, const std::string& text);

  bool Contains(const char* family, const void* handle) const;
  int64_t Count(const std::string& family) const;  // "" counts all
  Faults faults() const;
  void ClearFaults();
  // Frees the storage of every released handle and forgets them (live handles are kept).
  void Purge();

 private:
  // A handle handed out, live or released (until purged or out of quarantine).
  struct Entry {
    uint32_t family = 0;
    bool live = true;
    bool byEngine = false;  // released: ended with its session rather than by the caller
    const void* owner = nullptr;
  };
  uint32_t FamilyLocked(const char* family);
  void CountLocked(Fault fault, const std::string& text);
  State CheckLocked(uint32_t family, const void* handle, const char* function, const void** owner);
  bool CheckSessionLocked(const void* session, const void* owner, const char* function);

  mutable std::mutex mutex_;
  std::vector<std::string> families_;
  // The family id of each name pointer seen, by a hash of the pointer (a name's constant is always the same
  // pointer); a miss or a collision falls back to the text.
  struct FamilyHint {
    const char* name = nullptr;
    uint32_t id = 0;
  };
  static constexpr std::size_t kFamilyHints = 64;
  FamilyHint familyHints_[kFamilyHints];
  uint32_t sessionFamily_ = 0;
  // Live handles, and released ones until purged; sized for a visit's handles up front, so that no call
  // pays for a rehash.
  std::unordered_map<const void*, Entry> entries_;
  Entry* FindLocked(const void* handle);
  const Entry* FindLocked(const void* handle) const;
  std::deque<void*> retired_;  // storage kept out of reuse, oldest first
  Faults faults_;
};

}  // namespace standin::trevane
