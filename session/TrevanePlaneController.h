// TrevanePlaneController: the plane debug view. Created on first use from its built-in template, it lives
// until the app ends; every frame it puts a plane visualiser (a copy of the built-in plane-visualiser
// template, under the view) on each plane that the tracking engine reports as new, and the visualiser then
// follows its plane. The whole view is shown or hidden with ShowPlane.
//
// Threads: main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "sdk/ARPlane.h"

class TrevanePlaneController : public platform::engine::Component {
 public:
  // The view's template (its root carries this controller) and the template copied onto each new plane
  // (a mesh filter, a mesh renderer and a Common::TrackedPlaneVisualizer). Registered by code on first use
  // unless the app registered its own under the same path.
  static constexpr const char* kTemplatePath = "Prefabs/Debug/PlaneView";
  static constexpr const char* kPlaneTemplatePath = "Prefabs/Debug/PlaneVisualizer";

  // The view's controller, created (from its template, kept across scene loads) on first use.
  static TrevanePlaneController* Instance();
  // Shows or hides the view (its visualisers with it).
  void ShowPlane(bool show);

  // Planes reported as new in the last frame (reused every frame).
  const std::vector<std::shared_ptr<OrvaneARSDK::ARPlane>>& NewPlanes() const { return newPlanes; }

  // Registers the type "TrevanePlaneController" so an app's own view template can carry it as data. Safe to
  // call again.
  static void RegisterType();

  // Forgets the instance (a new app run, as each test is).
  static void ResetStatics() { m_instance = {}; }

  void Update() override;

 private:
  static void EnsureTemplates();

  static inline platform::engine::Handle<TrevanePlaneController> m_instance;
  std::vector<std::shared_ptr<OrvaneARSDK::ARPlane>> newPlanes;
};
