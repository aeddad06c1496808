// ScopedRelease: gives back a native handle that a call borrows (a camera, a list, a hit result) when the
// call's scope ends, also when it ends by an error. A release that throws (say, a release function the
// engine library lacks) is logged as an error and goes no further: a throw out of a destructor would end
// the process, and the scope may already be unwinding for another error. Any thread.
#pragma once

#include <exception>
#include <utility>

#include "sdk/ARDebug.h"

namespace OrvaneARInternal {

template <class Release>
class ScopedRelease {
 public:
  // `what` names the handle in the log line ("camera", "anchor list"); it must outlive the guard.
  ScopedRelease(const char* what, Release release) : m_what(what), m_release(std::move(release)) {}
  ~ScopedRelease() {
    if (!m_armed) return;
    try {
      m_release();
    } catch (const std::exception& e) {
      LogFailure(e.what());
    } catch (...) {
      LogFailure("unknown error");
    }
  }
  ScopedRelease(const ScopedRelease&) = delete;
  ScopedRelease& operator=(const ScopedRelease&) = delete;

  // The handle went to an owner of its own: nothing to release here.
  void Dismiss() { m_armed = false; }

 private:
  void LogFailure(const char* why) noexcept {
    try {
      OrvaneARSDK::ARDebug::LogError("{0} release failed: {1}", m_what, why);
    } catch (...) {
      // Not even the log line could be written; the release stays undone.
    }
  }

  const char* m_what;
  Release m_release;
  bool m_armed = true;
};

}  // namespace OrvaneARInternal
