/*
 * Bounds-checked access to single points of the line. Writing here never grows the list;
 * SetPositionCount or SetPositions must size it first.
 */
#include "platform/render/LineRenderer.h"

namespace platform::render {

void LineRenderer::SetPosition(int index, const Vector3& position) {
  if (index < 0 || index >= positionCount()) return;
  positions_[static_cast<std::size_t>(index)] = position;
}

LineRenderer::Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return positions_[static_cast<std::size_t>(index)];
}

}  // namespace platform::render
