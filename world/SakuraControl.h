// The cherry tree of a site's content, shown as a billboard: the full model (the first child) is hidden and
// the child named "billboard" is shown and turned to face the camera plane every frame. The flower records
// are part of the content's data and are not used; `ShowTree` brings the full model back.
//
// Threads: main thread.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class SakuraControl : public platform::engine::Component {
 public:
  // One flower's place in the tree: scale, rotation and translation numbers.
  struct SakuraFlowerTransform {
    std::vector<float> s;
    std::vector<float> r;
    std::vector<float> t;
  };
  struct SakuraFlowerData {
    std::vector<SakuraFlowerTransform> leafs;
  };

  // Registers the component type "SakuraControl" (idempotent).
  static void RegisterType();

  platform::engine::Handle<platform::engine::SceneObject> vire_camera;  // the camera object followed
  platform::engine::Handle<platform::engine::SceneObject> root;         // the first child: the full model
  platform::engine::Handle<platform::engine::SceneObject> billboard;    // the child named "billboard"
  platform::engine::Handle<platform::engine::SceneObject> flower_lowMid;
  SakuraFlowerData flowers;

  // Shows the full model and hides the billboard.
  void ShowTree();
  void LoadConfig() {}
  void GenerateFlower() {}

  void Awake() override;
  void Update() override;
};
