// Enumerations of the session configuration (AR type bits, focus, lens facing, hand and plane finding,
// lighting, update and power modes) with the names their texts print. Values are the engine's.
#pragma once

#include <cstdint>
#include <string>

namespace OrvaneARSDK {

enum class NDKARType : int32_t { WORLD_AR = 1, BODY_AR = 2, HAND_AR = 4, FACE_AR = 16, IMAGE_AR = 128 };
enum class ARConfigFocusMode : int32_t { FIXED_FOCUS = 0, AUTO_FOCUS = 1 };
enum class ARConfigCameraLensFacing : int32_t { REAR = 0, FRONT = 1 };
enum class ARConfigHandFindingMode : int32_t { DISABLED = 0, ENABLE_2D = 1, ENABLE_3D = 2 };
enum class ARConfigPlaneFindingMode : int32_t {
  DISABLE = 0,
  HORIZONTAL_ONLY = 1,
  VERTICAL_ONLY = 2,
  ENABLE = 3
};
enum class ARConfigLightingMode : int32_t { DISABLED = 0, AMBIENT_INTENSITY = 1 };
enum class ARConfigUpdateMode : int32_t { BLOCKING = 0, LATEST_CAMERA_IMAGE = 1 };
enum class ARConfigPowerMode : int32_t {
  NORMAL = 0,
  POWER_SAVING = 1,
  ULTRA_POWER_SAVING = 2,
  PERFORMANCE_FIRST = 3
};

// The member's name, or the number for a value without one (e.g. an AR type of several bits).
std::string ToString(NDKARType value);
std::string ToString(ARConfigFocusMode value);
std::string ToString(ARConfigCameraLensFacing value);
std::string ToString(ARConfigHandFindingMode value);
std::string ToString(ARConfigPlaneFindingMode value);
std::string ToString(ARConfigLightingMode value);
std::string ToString(ARConfigUpdateMode value);
std::string ToString(ARConfigPowerMode value);

}  // namespace OrvaneARSDK
