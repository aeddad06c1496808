// The 3D-introduction panel: six introduction texts, hidden when the 3D object is lost. Reached only from
// scenes or templates.
//
// Threads: main thread.
#pragma once

#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform::ui {
class Text;
}

class UIAllim3D : public platform::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/UI/UIAllim3D";
  static constexpr int kIntroductionCount = 6;

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { _instance = {}; }
  // Registers the component type "UIAllim3D" (idempotent).
  static void RegisterType();

  // On first use copies the template (an empty object when there is none), names the copy "UIAllim3D" and
  // runs Init.
  static UIAllim3D* Instance();
  // Binds the six texts "Panel/Text0" .. "Panel/Text5" and hides them.
  void Init();
  // Hides all six texts.
  void Lost3Dtrack();

  // "Panel/Text0" .. "Panel/Text5" (Introduction0 .. Introduction5).
  std::array<platform::engine::Handle<platform::engine::SceneObject>, kIntroductionCount> Introduction0to5;
  // Set in the template; nothing reads them.
  platform::engine::Handle<platform::ui::Text> m_text;
  std::vector<platform::engine::Handle<platform::engine::SceneObject>> Introduction;

  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<UIAllim3D> _instance;
};
