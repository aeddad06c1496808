// What one cloud localisation answer says: outcome, explanation, the camera pose in UTM coordinates and its
// confidence, the raw answer, and what started the request.
//
// Threads: main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Quaterniond.h"
#include "foundation/Vector3d.h"
#include "session/RequestType.h"

namespace Virelia::QuorModule {

enum class LocalizationStatus : std::int32_t {
  None = 0,  // no usable answer was found
  Success = 1,
  Fail = 2,
};

class LocalizationData {
 public:
  LocalizationData() = default;

  LocalizationStatus status = LocalizationStatus::None;
  std::optional<std::string> information;  // the answer's "information", or the transport error text
  Vector3d UtmPosition{0.0, 0.0, 0.0};     // easting, northing, height (metres)
  // Camera rotation in the UTM frame (x, y, z, w); all zero, not the identity, until a parser sets it.
  Quaterniond UtmRotation{0.0, 0.0, 0.0, 0.0};
  bool IsAligned = false;
  std::optional<std::string> ResultText;  // the raw answer text that was parsed
  float Confidence = 0.0f;
  RequestType requestType = RequestType::MunualClick;
};

}  // namespace Virelia::QuorModule
