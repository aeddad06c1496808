// A demonstration: a tap (first touch or left mouse button) that is not on the user interface shoots a
// copy of the bullet template "Prefabs/3D/Bullet" from this object's position along the ray from the camera
// through the pointer, pushed with `force`; only while the world is localised (session status Tracking).
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "world/ContentRef.h"

class FireShot : public platform::engine::Component {
 public:
  static constexpr const char* kBulletTemplate = "Prefabs/3D/Bullet";

  // Registers the component type "FireShot" with its content fields (and the bullet's) (idempotent).
  static void RegisterType();

  ContentRef c_Camera;
  platform::engine::Handle<platform::engine::SceneObject> m_Bullet;  // the bullet template
  int force = 3000;

  // Bullets shot so far.
  int shots() const { return shots_; }

  void Start() override;
  void Update() override;

 private:
  int shots_ = 0;
};
