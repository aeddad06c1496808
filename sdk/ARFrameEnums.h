// Enumerations of the frame API: trackable query filters, the world-mapping state and the alignment state.
#pragma once

#include <cstdint>

namespace OrvaneARSDK {

enum class ARTrackableQueryFilter : int32_t { ALL = 0, NEW = 1, UPDATED = 2 };
enum class ARWorldMappingState : int32_t { NOT_AVAILABLE = -1, LIMITED = 0, EXTENDING = 1, MAPPED = 2 };
enum class ARAlignState : int32_t { NONE = 0, FAILED = 1, PROCESSING = 2, SUCCESS = 3 };

}  // namespace OrvaneARSDK
