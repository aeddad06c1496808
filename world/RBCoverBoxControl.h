// A content trigger that shows its children while the virtual-world camera (the user's place in the
// scene) stands inside a four-point area on the ground, and hides them otherwise. The area is the union of
// two axis-aligned rectangles, one spanning points 0, 1 and 2, the other points 0, 3 and 2 (x and z of the
// scene frame, metres; heights ignored, bounds inclusive), so a skewed quadrilateral counts its bounding
// rectangles. The same test serves the yaw-check marker.
//
// Threads: main thread (per-frame update).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

class RBCoverBoxControl : public platform::engine::Component {
 public:
  struct CoverBox {
    // Scene-frame points (metres); a new box has four points at the origin.
    std::vector<platform::engine::Vector3> points = std::vector<platform::engine::Vector3>(4);
  };

  // Registers the component type "RBCoverBoxControl" with its field "coverBox" (idempotent). The field
  // takes {"points": [[x, y, z], ...]} or the point array itself.
  static void RegisterType();
  // Reads a box from its content form; throws std::runtime_error for a malformed one.
  static CoverBox CoverBoxFromJson(const nlohmann::ordered_json& value);

  // Whether `position` lies in the area of `box` (false for a box with fewer than four points; further
  // points are ignored).
  static bool CheckPoint(const CoverBox& box, const platform::engine::Vector3& position);

  // Takes the children and the viewer once.
  void Awake() override;
  void Update() override;

  CoverBox coverBox;
  std::vector<platform::engine::Handle<platform::engine::SceneObject>> children;
  platform::engine::Handle<platform::engine::SceneObject> viewer;
};
