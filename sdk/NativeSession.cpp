/*
 * Destroys the engine session the object holds, if one is set, and logs an exception from that
 * call.
 */
#include "sdk/NativeSession.h"

#include <exception>

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARDebug.h"

namespace OrvaneARInternal {

NativeSession::~NativeSession() {
  if (m_handle == nullptr) return;
  try {
    platform::native::TrevaneBindings::Get().VxArSession_destroy(m_handle);
  } catch (const std::exception& e) {
    // Logging may throw too, and an exception leaving a destructor would end the process.
    try {
      OrvaneARSDK::ARDebug::LogError("NDKSession release of {0} failed: {1}", "the session", e.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      OrvaneARSDK::ARDebug::LogError("NDKSession release of {0} failed", "the session");
    } catch (...) {
    }
  }
}

}  // namespace OrvaneARInternal
