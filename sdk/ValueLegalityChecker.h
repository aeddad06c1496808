// ValueLegalityChecker: range check of enumeration values answered by the engine.
#pragma once

#include <string_view>

namespace OrvaneARInternal {

class ValueLegalityChecker {
 public:
  // True when minValue <= toCheckValue <= maxValue; otherwise logs one warning and answers false.
  static bool CheckInt(std::string_view methodName, int toCheckValue, int minValue, int maxValue);
};

}  // namespace OrvaneARInternal
