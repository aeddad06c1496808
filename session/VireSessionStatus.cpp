#include "session/VireSessionStatus.h"

const char* ToString(VireSessionStatus status) {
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
  return "None";
}
