// Axis-aligned 2D rectangle from a corner (x, y) and a size: screen areas, viewports (0..1), UI layout and
// sprite regions. y grows upwards as in screen space; width and height may be negative (then min/max swap).
#pragma once

#include <iosfwd>
#include <string>

#include "platform/engine/Mathf.h"
#include "platform/engine/Vector2.h"

namespace platform::engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_)
      : x(x_), y(y_), width(width_), height(height_) {}
  constexpr Rect(Vector2 position, Vector2 size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect zero() { return {}; }
  // Rectangle spanning [xmin, xmax] x [ymin, ymax].
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr float xMin() const { return Mathf::Min(x, x + width); }
  constexpr float xMax() const { return Mathf::Max(x, x + width); }
  constexpr float yMin() const { return Mathf::Min(y, y + height); }
  constexpr float yMax() const { return Mathf::Max(y, y + height); }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }

  void SetPosition(Vector2 p) {
    x = p.x;
    y = p.y;
  }
  void SetSize(Vector2 s) {
    width = s.x;
    height = s.y;
  }
  // Moves the rectangle so its centre is c, keeping its size.
  void SetCenter(Vector2 c) {
    x = c.x - width * 0.5f;
    y = c.y - height * 0.5f;
  }
  // Move one edge, keeping the opposite edge where it is (for a rectangle with non-negative size).
  void SetXMin(float v) {
    const float oldMax = xMax();
    x = v;
    width = oldMax - v;
  }
  void SetXMax(float v) { width = v - x; }
  void SetYMin(float v) {
    const float oldMax = yMax();
    y = v;
    height = oldMax - v;
  }
  void SetYMax(float v) { height = v - y; }
  // Sets all four edges.
  void SetMinMax(Vector2 mn, Vector2 mx) { *this = MinMaxRect(mn.x, mn.y, mx.x, mx.y); }

  // True when p is inside: min edges included, max edges excluded.
  constexpr bool Contains(Vector2 p) const {
    return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
  }
  // True when the interiors overlap (touching edges do not count).
  constexpr bool Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }

  // Point at normalised coordinates (0..1 across the rectangle, clamped).
  constexpr Vector2 NormalizedToPoint(Vector2 n) const {
    return {Mathf::Lerp(x, x + width, n.x), Mathf::Lerp(y, y + height, n.y)};
  }
  // Normalised coordinates (0..1, clamped) of p.
  constexpr Vector2 PointToNormalized(Vector2 p) const {
    return {Mathf::InverseLerp(x, x + width, p.x), Mathf::InverseLerp(y, y + height, p.y)};
  }

  // Exact comparison.
  friend constexpr bool operator==(const Rect&, const Rect&) = default;

  // "(x:.., y:.., width:.., height:..)" with `decimals` digits after the point; for logs and tests.
  std::string ToString(int decimals = 2) const;
};

// Writes ToString() with 5 decimals (test failure messages).
std::ostream& operator<<(std::ostream& os, const Rect& v);

}  // namespace platform::engine
