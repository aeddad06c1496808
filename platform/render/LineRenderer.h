// A polyline drawn with a width and colour gradient between its ends (recorded). Positions are world
// space when useWorldSpace, else local to the object. Main thread.
#pragma once

#include <span>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Renderer.h"

namespace platform::render {

class LineRenderer : public Renderer {
 public:
  using Vector3 = platform::engine::Vector3;

  float startWidth = 1.0f;
  float endWidth = 1.0f;
  float widthMultiplier = 1.0f;
  Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color endColor{1.0f, 1.0f, 1.0f, 1.0f};
  bool useWorldSpace = true;
  bool loop = false;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Resizes the point list (new points at the origin).
  void SetPositionCount(int count) { positions_.resize(static_cast<std::size_t>(count < 0 ? 0 : count)); }
  // Index outside 0..positionCount-1 is ignored (read gives zero).
  void SetPosition(int index, const Vector3& position);
  Vector3 GetPosition(int index) const;
  // Replaces all points (the count becomes the array's size).
  void SetPositions(std::span<const Vector3> positions) {
    positions_.assign(positions.begin(), positions.end());
  }
  const std::vector<Vector3>& positions() const { return positions_; }

 private:
  std::vector<Vector3> positions_;
};

}  // namespace platform::render
