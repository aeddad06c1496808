// The colour the stand-in engine paints a recognisable object of a 2D class in, in NV21 (Y, U, V). Strongly
// coloured (V high, U low) so that no region of the synthetic scene comes near it, and classes apart by at
// least 10 in one channel. The site tool writes these colours into the 2D model it makes, which is how the
// detector stand-in learns what its classes look like. Header-only.
#pragma once

#include <cstdint>

namespace standin::trevane {

struct ObjectClassYuv {
  uint8_t y, u, v;
};

inline ObjectClassYuv ObjectClassColour(int32_t classId) {
  const uint32_t c = static_cast<uint32_t>(classId);
  return {static_cast<uint8_t>(80 + (c / 16 % 4) * 40), static_cast<uint8_t>(40 + (c / 4 % 4) * 15),
          static_cast<uint8_t>(200 + (c % 4) * 10)};
}

}  // namespace standin::trevane
