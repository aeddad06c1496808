/*
 * Builds strings for the sample panels without keeping any changing state: numbers and poses go to
 * the engine's formatters with four decimals, and parameter names come from a constant table.
 */
#include "sdk/samples/SampleText.h"

#include <iterator>

#include "platform/engine/MathText.h"

namespace Common {

std::string SampleText::Number(float value) {
  return platform::engine::math_text::Number(value, 4);
}

std::string SampleText::PoseText(const OrvaneARSDK::Pose& pose) {
  return "(" + pose.position.ToString(4) + ", " + pose.rotation.ToString(4) + ")";
}

std::string SampleText::ParameterName(OrvaneARSDK::ARTrackable::ARParameterType type) {
  // Indexed by the enumeration's numeric value, so the order here must match the enumeration's; an
  // entry inserted out of place would shift the names after it.
  static const char* const kNames[] = {"PARAMETER_INVILID",
                                       "PARAMETER_HEART_RATE",
                                       "PARAMETER_HEART_RATE_SNR",
                                       "PARAMETER_HEART_RATE_CONFIDENCE",
                                       "PARAMETER_BREATH_RATE",
                                       "PARAMETER_BREATH_RATE_SNR",
                                       "PARAMETER_BREATH_RATE_CONFIDENCE",
                                       "PARAMETER_FACE_AGE",
                                       "PARAMETER_GENDER_MALE_WEIGHT",
                                       "PARAMETER_GENDER_FEMALE_WEIGHT",
                                       "PARAMETER_RACE_WHITE_WEIGHT",
                                       "PARAMETER_RACE_YELLOW_WEIGHT",
                                       "PARAMETER_RACE_BLACK_WEIGHT",
                                       "PARAMETER_FACE_HEALTH_STATUS",
                                       "PARAMETER_FACE_HEALTH_PROC_PROGRESS",
                                       "PARAMETER_HEART_WAVE"};
  const int i = static_cast<int>(type);
  // The 16 names cover 0 to 15: 3 gives "PARAMETER_HEART_RATE_CONFIDENCE", while 16 or -1 falls
  // outside and comes back as "16" or "-1".
  return i >= 0 && i < static_cast<int>(std::size(kNames)) ? kNames[i] : std::to_string(i);
}

}  // namespace Common
