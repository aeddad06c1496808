// ARFaceBlendShapeAdapter: reads a face's blend-shape weights from a native blend-shape object for one
// NDKSession (the session handle first), with the range checks of the count and the types. Main thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {

class NDKSession;

class ARFaceBlendShapeAdapter {
 public:
  explicit ARFaceBlendShapeAdapter(NDKSession& session) : m_ndkSession(session) {}

  // (type, weight) in the engine's order, legal types only; empty (one warning) for an illegal count.
  std::vector<std::pair<int32_t, float>> GetBlendShapeData(const VxArFaceBlendShapes* shapes);
  static void Release(VxArFaceBlendShapes* shapes);

 private:
  NDKSession& m_ndkSession;  // non-owning
};

}  // namespace OrvaneARInternal
