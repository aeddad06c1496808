// Names of the configuration enumerations as their texts print them.
#include "sdk/ARConfigEnums.h"

namespace OrvaneARSDK {

namespace {
// Shared last step of the ToString overloads. A null name means no case matched, and the value is
// then printed as its decimal number.
template <class E>
std::string NameOr(E value, const char* name) {
  return name != nullptr ? std::string(name) : std::to_string(static_cast<int32_t>(value));
}
}  // namespace

// Matches whole values, not single bits: WORLD_AR with HAND_AR is 1 | 4 = 5, which has no case and
// prints "5". The switch has no default, so a compiler that checks enumeration switches can point
// out a new member without a case.
std::string ToString(NDKARType v) {
  const char* n = nullptr;
  switch (v) {
    case NDKARType::WORLD_AR:
      n = "WORLD_AR";
      break;
    case NDKARType::BODY_AR:
      n = "BODY_AR";
      break;
    case NDKARType::HAND_AR:
      n = "HAND_AR";
      break;
    case NDKARType::FACE_AR:
      n = "FACE_AR";
      break;
    case NDKARType::IMAGE_AR:
      n = "IMAGE_AR";
      break;
  }
  return NameOr(v, n);
}

// Values read back from the engine are cast from plain integers without a range check, so a number
// outside the enumeration can arrive here; 2 prints "2".
std::string ToString(ARConfigFocusMode v) {
  const char* n = nullptr;
  switch (v) {
    case ARConfigFocusMode::FIXED_FOCUS:
      n = "FIXED_FOCUS";
      break;
    case ARConfigFocusMode::AUTO_FOCUS:
      n = "AUTO_FOCUS";
      break;
  }
  return NameOr(v, n);
}

std::string ToString(ARConfigCameraLensFacing v) {
  const char* n = nullptr;
  switch (v) {
    case ARConfigCameraLensFacing::REAR:
      n = "REAR";
      break;
    case ARConfigCameraLensFacing::FRONT:
      n = "FRONT";
      break;
  }
  return NameOr(v, n);
}

// Names the values 0 to 2; 3 would print "3".
std::string ToString(ARConfigHandFindingMode v) {
  const char* n = nullptr;
  switch (v) {
    case ARConfigHandFindingMode::DISABLED:
      n = "DISABLED";
      break;
    case ARConfigHandFindingMode::ENABLE_2D:
      n = "ENABLE_2D";
      break;
    case ARConfigHandFindingMode::ENABLE_3D:
      n = "ENABLE_3D";
      break;
  }
  return NameOr(v, n);
}

// ENABLE is 3, which equals HORIZONTAL_ONLY | VERTICAL_ONLY (1 | 2), so combining the two prints
// "ENABLE" and not a number.
std::string ToString(ARConfigPlaneFindingMode v) {
  const char* n = nullptr;
  switch (v) {
    case ARConfigPlaneFindingMode::DISABLE:
      n = "DISABLE";
      break;
    case ARConfigPlaneFindingMode::HORIZONTAL_ONLY:
      n = "HORIZONTAL_ONLY";
      break;
    case ARConfigPlaneFindingMode::VERTICAL_ONLY:
      n = "VERTICAL_ONLY";
      break;
    case ARConfigPlaneFindingMode::ENABLE:
      n = "ENABLE";
      break;
  }
  return NameOr(v, n);
}

// The strings repeat the enumerators' spelling by hand, so renaming a member means changing its
// text here too.
std::string ToString(ARConfigLightingMode v) {
  const char* n = nullptr;
  switch (v) {
    case ARConfigLightingMode::DISABLED:
      n = "DISABLED";
      break;
    case ARConfigLightingMode::AMBIENT_INTENSITY:
      n = "AMBIENT_INTENSITY";
      break;
  }
  return NameOr(v, n);
}

std::string ToString(ARConfigUpdateMode v) {
  const char* n = nullptr;
  switch (v) {
    case ARConfigUpdateMode::BLOCKING:
      n = "BLOCKING";
      break;
    case ARConfigUpdateMode::LATEST_CAMERA_IMAGE:
      n = "LATEST_CAMERA_IMAGE";
      break;
  }
  return NameOr(v, n);
}

// Names the values 0 to 3. A member added to the enumeration prints as its number until it gets a
// case here.
std::string ToString(ARConfigPowerMode v) {
  const char* n = nullptr;
  switch (v) {
    case ARConfigPowerMode::NORMAL:
      n = "NORMAL";
      break;
    case ARConfigPowerMode::POWER_SAVING:
      n = "POWER_SAVING";
      break;
    case ARConfigPowerMode::ULTRA_POWER_SAVING:
      n = "ULTRA_POWER_SAVING";
      break;
    case ARConfigPowerMode::PERFORMANCE_FIRST:
      n = "PERFORMANCE_FIRST";
      break;
  }
  return NameOr(v, n);
}

}  // namespace OrvaneARSDK
