/*
 * Wires a panel's six child buttons to class-wide movement actions: Init attaches a ControlButton
 * to each, whose per-frame callback looks up the matching static action, while Show and Hide
 * switch the whole panel.
 */
#include "ui/UIController.h"

#include <string>

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "world/ControlButton.h"

void UIController::ResetStatics() {
  moveforward = {};
  moveback = {};
  moveleft = {};
  moveright = {};
  moveup = {};
  movedown = {};
}

void UIController::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("UIController")) registry.Register<UIController>("UIController");
}

void UIController::Init() {
  const struct {
    const char* child;
    std::function<void()>* action;
  } pads[] = {{"Forward", &moveforward}, {"Back", &moveback}, {"Left", &moveleft},
              {"Right", &moveright},     {"Up", &moveup},     {"Down", &movedown}};
  for (const auto& pad : pads) {
    // The two tests are ordered so that the component lookup runs only on a child that exists; a
    // pad lacking either is logged and skipped, and the others still work.
    platform::engine::Transform* child = transform().Find(pad.child);
    if (!child || !child->gameObject().GetComponent<platform::ui::Button>()) {
      VireLog::LogError(std::string("UIController Init: the pad has no button \"") + pad.child + "\"");
      continue;
    }
    // The callback keeps a pointer to a static member, so it stays valid after the local table is
    // gone.
    auto& hold = child->gameObject().AddComponent<ControlButton>();
    // The class-wide action is read at each press frame: one set after Init still runs.
    hold.PressOnUpdate = [action = pad.action] {
      if (*action) (*action)();
    };
  }
}

void UIController::Show() {
  gameObject().SetActive(true);
}

void UIController::Hide() {
  gameObject().SetActive(false);
}
