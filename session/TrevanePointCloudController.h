// TrevanePointCloudController: the point-cloud debug view. Created on first use from its built-in template
// (which shows the frame's feature points through a Common::PointcloudVisualizer), it lives until the app
// ends and is only shown or hidden.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class TrevanePointCloudController : public platform::engine::Component {
 public:
  // The view's template: this controller, a mesh filter, a mesh renderer and a point-cloud visualiser.
  // Registered by code on first use unless the app registered its own under the same path.
  static constexpr const char* kTemplatePath = "Prefabs/Debug/PointCloudView";

  // The view's controller, created (from its template, kept across scene loads) on first use.
  static TrevanePointCloudController* Instance();
  void ShowPointCloud(bool show);

  // Registers the type "TrevanePointCloudController" so an app's own view template can carry it as data. Safe
  // to call again.
  static void RegisterType();

  // Forgets the instance (a new app run, as each test is).
  static void ResetStatics() { m_instance = {}; }

 private:
  static inline platform::engine::Handle<TrevanePointCloudController> m_instance;
};
