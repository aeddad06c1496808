// Runs one host handler the same way everywhere: records the call, turns foreign exceptions into host errors
// and checks the result against the declared result type. Internal to the host layer.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host/HostError.h"
#include "platform/host/HostSignature.h"

namespace platform::host::detail {

template <class F>
HostValue RunHandler(std::string_view owner, const HostSignature& signature, F&& fn) {
  HostValue result;
  try {
    result = std::forward<F>(fn)();
  } catch (const HostError&) {
    throw;
  } catch (const std::exception& e) {
    throw HostRaisedError("java.lang.RuntimeException",
                          std::string(owner) + "." + signature.name() + ": " + e.what());
  }
  if (signature.result().isVoid()) return HostValue();
  if (!result.matches(signature.result())) {
    throw HostTypeError(std::string(owner) + "." + signature.name() + " returned " + result.typeName() +
                        ", declared " + signature.result().name());
  }
  return result;
}

}  // namespace platform::host::detail
