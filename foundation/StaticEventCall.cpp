/*
 * Forwards each text to its relay only when one is installed, because calling an empty
 * std::function throws.
 */
#include "foundation/StaticEventCall.h"

void StaticEventCall::AddUIDebugMsg(const std::string& msg) {
  if (UIDebugLogCall) UIDebugLogCall(msg);
}

void StaticEventCall::AddMessageBoxMsg(const std::string& msg) {
  if (UIMessageBoxCall) UIMessageBoxCall(msg);
}
