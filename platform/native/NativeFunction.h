// One C function of an outside library, resolved with dlsym on its first call. Calling a function
// that the library lacks throws UnsupportedOperationError naming it, at that call; the lookup is
// retried on later calls, so nothing is cached as missing. Thread-safe.
#pragma once

#include <atomic>
#include <string>

#include "platform/native/NativeLibrary.h"
#include "platform/native/UnsupportedOperationError.h"

namespace platform::native {

template <class Signature>
class NativeFunction;

template <class R, class... Args>
class NativeFunction<R(Args...)> {
 public:
  using Pointer = R (*)(Args...);

  // library: the name passed to NativeLibrary::Get; name: the exported C symbol. Both must outlive
  // the object (string literals).
  constexpr NativeFunction(const char* library, const char* name) : library_(library), name_(name) {}

  // Inline up to the call: a call made every frame (a pose read makes six) pays a load and a branch over
  // the bare call through a pointer.
  R operator()(Args... args) const {
    Pointer fn = pointer_.load(std::memory_order_acquire);
    if (fn == nullptr) [[unlikely]]
      fn = Lookup();
    return fn(args...);
  }

  // The function's address, resolving it now; throws UnsupportedOperationError when missing.
  Pointer Resolve() const {
    Pointer fn = pointer_.load(std::memory_order_acquire);
    return fn != nullptr ? fn : Lookup();
  }

  // True when the function can be called (resolves it if needed; never throws).
  bool IsAvailable() const {
    try {
      Resolve();
      return true;
    } catch (const UnsupportedOperationError&) {
      return false;
    }
  }

  const char* name() const { return name_; }
  const char* library() const { return library_; }

 private:
  // The first call's look-up, out of line.
  [[gnu::noinline]] Pointer Lookup() const {
    NativeLibrary& lib = NativeLibrary::Get(library_);
    if (!lib.isOpen())
      throw UnsupportedOperationError(name_, "cannot open " + lib.path() + ": " + lib.error());
    void* address = lib.Symbol(name_);
    if (address == nullptr) throw UnsupportedOperationError(name_, "not exported by " + lib.path());
    Pointer fn = reinterpret_cast<Pointer>(address);
    pointer_.store(fn, std::memory_order_release);
    return fn;
  }

  const char* library_;
  const char* name_;
  mutable std::atomic<Pointer> pointer_{nullptr};
};

}  // namespace platform::native
