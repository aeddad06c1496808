// ValueLegalityChecker implementation: range check of enumeration values answered by the engine.
#include "sdk/ValueLegalityChecker.h"

#include "sdk/ARDebug.h"

namespace OrvaneARInternal {

bool ValueLegalityChecker::CheckInt(std::string_view methodName, int toCheckValue, int minValue,
                                    int maxValue) {
  if (toCheckValue >= minValue && toCheckValue <= maxValue) return true;
  OrvaneARSDK::ARDebug::LogWarning("{0}: value is {1}, while legal min value is {2}, max value is {3}",
                                   methodName, toCheckValue, minValue, maxValue);
  return false;
}

}  // namespace OrvaneARInternal
