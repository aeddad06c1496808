#include "platform/engine/Permissions.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "platform/engine/MainThreadQueue.h"

namespace platform::engine {

struct Permissions::State {
  explicit State(MainThreadQueue& q) : queue(q) {}

  struct Script {
    PermissionAnswer answer;
    int delayFrames;
  };
  struct Request {
    uint64_t id;
    std::string name;
    PermissionCallbacks callbacks;
  };

  MainThreadQueue& queue;
  mutable std::mutex mutex;
  std::set<std::string> authorized;
  std::set<std::string> dontAskAgain;
  std::map<std::string, Script> scripts;
  std::map<std::string, int> counts;
  std::vector<Request> pending;
  uint64_t nextId = 1;
};

namespace {

using StatePtr = std::weak_ptr<Permissions::State>;

void Call(const PermissionCallbacks& cb, const std::string& name, PermissionAnswer answer) {
  const auto& fn = answer == PermissionAnswer::Granted  ? cb.PermissionGranted
                   : answer == PermissionAnswer::Denied ? cb.PermissionDenied
                                                        : cb.PermissionDeniedAndDontAskAgain;
  if (fn) fn(name);
}

}  // namespace

// Runs `fn` on the main thread at the (delayFrames + 1)-th drain from now. Each drain only runs what was
// posted before it began, so re-posting from inside a drain moves the action on by one drain. The
// weak reference drops the action when the Permissions object is gone.
static void PostAfter(const std::shared_ptr<Permissions::State>& state, int delayFrames,
                      std::function<void()> fn) {
  if (delayFrames <= 0) {
    state->queue.Post(std::move(fn));
    return;
  }
  std::weak_ptr<Permissions::State> weak = state;
  state->queue.Post([weak, delayFrames, fn = std::move(fn)]() mutable {
    if (auto s = weak.lock()) PostAfter(s, delayFrames - 1, std::move(fn));
  });
}

// Applies an answer to the permission's state (caller holds the mutex).
static void ApplyLocked(Permissions::State& s, const std::string& name, PermissionAnswer answer) {
  if (answer == PermissionAnswer::Granted) {
    s.authorized.insert(name);
    s.dontAskAgain.erase(name);
  } else {
    s.authorized.erase(name);
    if (answer == PermissionAnswer::DeniedAndDontAskAgain) s.dontAskAgain.insert(name);
  }
}

// Removes the pending requests for `name` (or just request `id` when non-zero), applies the answer
// and returns their callbacks (caller holds the mutex).
static std::vector<PermissionCallbacks> SettleLocked(Permissions::State& s, const std::string& name,
                                                     uint64_t id, PermissionAnswer answer) {
  std::vector<PermissionCallbacks> settled;
  std::erase_if(s.pending, [&](Permissions::State::Request& r) {
    if (r.name != name || (id != 0 && r.id != id)) return false;
    settled.push_back(std::move(r.callbacks));
    return true;
  });
  if (!settled.empty()) ApplyLocked(s, name, answer);
  return settled;
}

// Posts each callback as its own action, so one that throws does not keep the others from running.
static void PostCallbacks(const std::shared_ptr<Permissions::State>& state,
                          std::vector<PermissionCallbacks> cbs, const std::string& name,
                          PermissionAnswer answer) {
  for (auto& cb : cbs)
    state->queue.Post([cb = std::move(cb), name, answer] { Call(cb, name, answer); });
}

Permissions::Permissions(MainThreadQueue& mainThread) : state_(std::make_shared<State>(mainThread)) {}

Permissions::~Permissions() = default;

bool Permissions::HasUserAuthorizedPermission(const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  return state_->authorized.count(name) != 0;
}

void Permissions::RequestUserPermission(const std::string& name, PermissionCallbacks callbacks) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  ++s.counts[name];
  if (s.authorized.count(name) || s.dontAskAgain.count(name)) {
    const auto answer =
        s.authorized.count(name) ? PermissionAnswer::Granted : PermissionAnswer::DeniedAndDontAskAgain;
    s.queue.Post([cb = std::move(callbacks), name, answer] { Call(cb, name, answer); });
    return;
  }
  const uint64_t id = s.nextId++;
  s.pending.push_back({id, name, std::move(callbacks)});
  auto script = s.scripts.find(name);
  if (script == s.scripts.end()) return;  // waits for Answer() / SetAuthorized()
  const PermissionAnswer answer = script->second.answer;
  std::weak_ptr<State> weak = state_;
  PostAfter(state_, script->second.delayFrames, [weak, name, id, answer] {
    auto st = weak.lock();
    if (!st) return;
    std::vector<PermissionCallbacks> cbs;
    {
      std::lock_guard lock(st->mutex);
      cbs = SettleLocked(*st, name, id, answer);
    }
    // On the main thread already: call now, in request order (one request here).
    for (auto& cb : cbs)
      Call(cb, name, answer);
  });
}

std::vector<std::string> Permissions::pendingRequests() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> names;
  for (const auto& r : state_->pending)
    if (std::find(names.begin(), names.end(), r.name) == names.end()) names.push_back(r.name);
  return names;
}

bool Permissions::IsPending(const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  return std::any_of(state_->pending.begin(), state_->pending.end(),
                     [&](const State::Request& r) { return r.name == name; });
}

int Permissions::requestCount(const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->counts.find(name);
  return it == state_->counts.end() ? 0 : it->second;
}

void Permissions::SetAuthorized(const std::string& name, bool authorized) {
  const PermissionAnswer answer = authorized ? PermissionAnswer::Granted : PermissionAnswer::Denied;
  std::vector<PermissionCallbacks> cbs;
  {
    std::lock_guard lock(state_->mutex);
    cbs = SettleLocked(*state_, name, 0, answer);
    ApplyLocked(*state_, name, answer);
    if (authorized) state_->dontAskAgain.erase(name);
  }
  PostCallbacks(state_, std::move(cbs), name, answer);
}

void Permissions::ScriptAnswer(const std::string& name, PermissionAnswer answer, int delayFrames) {
  std::lock_guard lock(state_->mutex);
  state_->scripts[name] = {answer, std::max(0, delayFrames)};
}

void Permissions::ClearScript(const std::string& name) {
  std::lock_guard lock(state_->mutex);
  state_->scripts.erase(name);
}

bool Permissions::Answer(const std::string& name, PermissionAnswer answer) {
  std::vector<PermissionCallbacks> cbs;
  {
    std::lock_guard lock(state_->mutex);
    cbs = SettleLocked(*state_, name, 0, answer);
  }
  if (cbs.empty()) return false;
  PostCallbacks(state_, std::move(cbs), name, answer);
  return true;
}

}  // namespace platform::engine
