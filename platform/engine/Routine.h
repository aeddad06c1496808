// Routine: the engine's timed continuation routines, as C++20 coroutines. A component starts one with
// StartRoutine(MyRoutine()); it runs at once up to its first co_await and is then resumed by the frame:
//   co_await WaitForSeconds{s};          scaled time: the routine phase of the first frame at least s later
//   co_await WaitForSecondsRealtime{s};  the same in real (unscaled) time
//   co_await NextFrame{};                the routine phase of the next frame
//   co_await EndOfFrame{};               the end-of-frame phase of this frame (after rendering)
//   co_await NextFixedStep{};            right after the next fixed step (FixedUpdate and physics)
//   co_await WaitUntil{predicate};       continues at once when true, else checked in every routine phase
//   co_await operation;                  std::shared_ptr<T> with T an AsyncOperation: after it completes
//                                        (at once when already done or null); gives the pointer back
//   co_await OtherRoutine();             runs a nested routine to its end, then continues
// A routine belongs to the component that started it and ends with it: destruction, deactivation of its
// object and StopAllRoutines() stop it (its frame is destroyed at its current co_await, so its locals
// run their destructors). An exception escaping a routine is logged as an exception and ends that
// routine only. Main thread only.
//
// Member-function routines may use `this` freely (they never outlive the component). Lambda routines
// must not capture by reference anything that dies before the routine ends.
//
// GCC 12 destroys a lambda made inside a co_await expression twice (on every path), and so does a
// brace-made aggregate there. Captures that own something (shared_ptr, string, function) are then
// freed twice. So a wait condition that owns captures is a named local first:
//   auto loaded = [task] { return task->IsTaskCompleted(); };
//   co_await WaitUntil{loaded};
// (WaitUntil refuses such a lambda made in place at compile time; [this], [&], pointers and numbers
// are fine in place.)
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/engine/AsyncOperation.h"

namespace platform::engine {

// Identifies a started routine for StopRoutine; 0 is "none".
using RoutineId = std::uint64_t;

// What a running routine waits for; filled by the awaitables, read by the routine scheduler.
enum class RoutineWaitKind {
  None,
  NextFrame,
  Seconds,
  SecondsRealtime,
  EndOfFrame,
  FixedStep,
  Until,
  Operation
};

struct RoutineWait {
  RoutineWaitKind kind = RoutineWaitKind::None;
  double until = 0.0;      // Seconds: scaled time; SecondsRealtime: real time (seconds)
  std::int64_t since = 0;  // frame (or fixed step) counter when the wait began
  std::function<bool()> predicate;
  std::shared_ptr<AsyncOperation> operation;
  std::coroutine_handle<> leaf;  // the innermost routine frame to resume
};

class Routine {
 public:
  struct promise_type;
  using handle_type = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(handle_type h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineWait* wait = nullptr;           // shared by a routine and the routines nested in it
    std::coroutine_handle<> continuation;  // the routine awaiting this one (nested), or none
    std::exception_ptr error;

    Routine get_return_object() { return Routine(handle_type::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  handle_type handle() const { return handle_; }

  // Nested routine: `co_await Child();` starts the child and continues when it has ended; an
  // exception in the child continues in the parent.
  struct NestedAwaiter;
  NestedAwaiter operator co_await() &&;

 private:
  explicit Routine(handle_type h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  handle_type handle_;
};

struct Routine::NestedAwaiter {
  Routine child;
  bool await_ready() const noexcept { return child.done(); }
  std::coroutine_handle<> await_suspend(handle_type parent) noexcept {
    auto& p = child.handle_.promise();
    p.wait = parent.promise().wait;
    p.continuation = parent;
    return child.handle_;
  }
  void await_resume() {
    if (child.handle_ && child.handle_.promise().error) std::rethrow_exception(child.handle_.promise().error);
  }
};

inline Routine::NestedAwaiter Routine::operator co_await() && {
  return NestedAwaiter{std::move(*this)};
}

namespace detail {
// Records what the routine waits for (kind and arguments in `wait`), using the current engine's clock.
void BeginRoutineWait(Routine::handle_type h, RoutineWaitKind kind, double seconds = 0.0);
}  // namespace detail

struct WaitForSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) const {
    detail::BeginRoutineWait(h, RoutineWaitKind::Seconds, seconds);
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) const {
    detail::BeginRoutineWait(h, RoutineWaitKind::SecondsRealtime, seconds);
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) const {
    detail::BeginRoutineWait(h, RoutineWaitKind::NextFrame);
  }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) const {
    detail::BeginRoutineWait(h, RoutineWaitKind::EndOfFrame);
  }
  void await_resume() const noexcept {}
};

struct NextFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) const {
    detail::BeginRoutineWait(h, RoutineWaitKind::FixedStep);
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  // A constructor, not an aggregate (see above). A condition passed as a temporary must not own
  // anything: it is most likely a lambda made inside the co_await expression.
  WaitUntil() = default;
  template <class F>
  requires std::is_constructible_v<std::function<bool()>, F> WaitUntil(F&& condition)
      : predicate(std::forward<F>(condition)) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>> ||
                      std::is_same_v<std::remove_cvref_t<F>, std::function<bool()>>,
                  "WaitUntil: make a condition that owns its captures a named local before the co_await "
                  "(GCC 12 destroys a lambda made inside a co_await expression twice)");
  }

  std::function<bool()> predicate;
  bool await_ready() const { return !predicate || predicate(); }
  void await_suspend(Routine::handle_type h) const {
    detail::BeginRoutineWait(h, RoutineWaitKind::Until);
    h.promise().wait->predicate = predicate;
  }
  void await_resume() const noexcept {}
};

// co_await of an asynchronous operation (see AsyncOperation).
template <class T>
struct OperationAwaiter {
  std::shared_ptr<T> operation;
  bool await_ready() const { return !operation || operation->isDone(); }
  void await_suspend(Routine::handle_type h) const {
    detail::BeginRoutineWait(h, RoutineWaitKind::Operation);
    h.promise().wait->operation = operation;
  }
  std::shared_ptr<T> await_resume() const { return operation; }
};

template <class T>
requires std::is_base_of_v<AsyncOperation, T> OperationAwaiter<T>
operator co_await(std::shared_ptr<T> operation) {
  return OperationAwaiter<T>{std::move(operation)};
}

inline std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(handle_type h) noexcept {
  if (auto next = h.promise().continuation) return next;
  return std::noop_coroutine();
}

}  // namespace platform::engine
