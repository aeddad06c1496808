// The UI fixture plus the AR scene's two cameras ("ARCamera" and "VireCamera", at the origin looking north
// along +z) and a session manager that holds them, its own per-frame work switched off: what the 3D effects
// and guides of the panels read.
#pragma once

#include "UIFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "session/VireSessionManager.h"

namespace uitest {

class SceneCamerasFixture : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    arCamera_ = platform::engine::SceneObject::Create("ARCamera");
    arCamera_->AddComponent<platform::render::Camera>();
    vireCamera_ = platform::engine::SceneObject::Create("VireCamera");
    vireCamera_->AddComponent<platform::render::Camera>();
    auto& manager =
        platform::engine::SceneObject::Create("VireSessionManager")->AddComponent<VireSessionManager>();
    manager.SetEnabled(false);
    VireLog::m_UseLog = true;  // the manager set it from the build switch (off)
  }

  platform::engine::Handle<platform::engine::SceneObject> arCamera_;
  platform::engine::Handle<platform::engine::SceneObject> vireCamera_;
};

}  // namespace uitest
