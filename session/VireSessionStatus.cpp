/*
 * Maps the status to its log name in a switch without a default, so a number such as 7 cast to the
 * type prints "7".
 */
#include "session/VireSessionStatus.h"

std::string ToString(VireSessionStatus status) {
  switch (status) {
    case VireSessionStatus::None:
      return "None";
    case VireSessionStatus::Ready:
      return "Ready";
    case VireSessionStatus::Tracking:
      return "Tracking";
    case VireSessionStatus::LostTracking:
      return "LostTracking";
    case VireSessionStatus::NotTracking:
      return "NotTracking";
  }
  return std::to_string(static_cast<std::int32_t>(status));
}
