// SampleText: the few text forms the sample panels share: numbers in the engine's fixed-decimal form, poses,
// and the names of the face health values. Any thread.
#pragma once

#include <string>

#include "sdk/ARTrackable.h"
#include "sdk/Pose.h"

namespace Common {

class SampleText {
 public:
  // Four decimals, "." as the decimal point.
  static std::string Number(float value);
  // "((x, y, z), (x, y, z, w))".
  static std::string PoseText(const OrvaneARSDK::Pose& pose);
  // The enumeration member's name ("PARAMETER_HEART_RATE", ...); the number for an unknown value.
  static std::string ParameterName(OrvaneARSDK::ARTrackable::ARParameterType type);
};

}  // namespace Common
