// Digital content that follows the viewer: twice a second it jumps to the nearest of its placements
// (world position and world Euler angles, degrees) and, when asked, faces the viewer horizontally or, for
// a two-sided sprite, flips the sprite to the side the viewer sees. The viewer is the virtual-world camera
// (with `debug`, the scene camera "Main Camera", moved onto this object when started).
//
// Beyond 60 units from the nearest placement, with an up position set, the object only turns: its forward
// axis points horizontally from the up position towards the viewer; it is not moved.
//
// Threads: main thread.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"

class DigitalViewerControl : public platform::engine::Component {
 public:
  static constexpr float kStepInterval = 0.5f;     // seconds (scaled) between steps
  static constexpr float kPlacementRange = 60.0f;  // units (metres)

  struct LocationData {
    platform::engine::Vector3 position;  // world position, metres
    platform::engine::Vector3 rotation;  // world Euler angles, degrees
  };

  // Registers "DigitalViewerControl" with its fields (m_Locations as [{"position": [x, y, z], "rotation":
  // [x, y, z]}], m_UpPosition as [x, y, z], vdirecion, TwoSideSprite, debug) (idempotent).
  static void RegisterType();

  platform::engine::Handle<platform::engine::SceneObject> m_Viewer;
  std::vector<LocationData> m_Locations;
  platform::engine::Vector3 m_UpPosition;  // zero: unset
  bool vdirecion = false;                  // face the viewer
  bool TwoSideSprite = false;              // flip the first child's sprite instead of turning
  bool debug = false;                      // the viewer is the scene camera "Main Camera"
  float timer = 0;                         // seconds until the next step

  void Start() override;
  void Update() override;

 private:
  void Place(const platform::engine::Vector3& viewer);
  void Face(const platform::engine::Vector3& viewer);
};
