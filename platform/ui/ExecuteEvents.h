// ExecuteEvents: sends a pointer event to the handlers on an object, or finds the object that
// handles it by walking up from the element hit. Handlers are components (enabled, on an active
// object) that derive from a handler interface (PointerHandlers.h). An exception thrown by one
// handler is logged and the others still run. Main thread.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace platform::ui {

class ExecuteEvents {
 public:
  // The handlers of type H on `object` that may receive events now.
  template <class H>
  static std::vector<H*> Handlers(const engine::SceneObject& object) {
    std::vector<H*> out;
    if (!object.activeInHierarchy()) return out;
    for (H* h : object.GetComponents<H>()) {
      if (auto* c = dynamic_cast<engine::Component*>(h); c && c->isActiveAndEnabled()) out.push_back(h);
    }
    return out;
  }

  template <class H>
  static bool CanHandle(const engine::SceneObject& object) {
    return !Handlers<H>(object).empty();
  }

  // Calls call(handler) for each handler of type H on `object`; answers whether there was one.
  template <class H, class F>
  static bool Execute(engine::SceneObject& object, F&& call) {
    const std::vector<H*> handlers = Handlers<H>(object);
    for (H* h : handlers) {
      engine::Engine::Current().SafeCall("UI event handler", [&] { call(*h); });
    }
    return !handlers.empty();
  }

  // The first object at or above `object` with a handler of type H, or nullptr.
  template <class H>
  static engine::SceneObject* GetEventHandler(engine::SceneObject* object) {
    for (engine::Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
      if (CanHandle<H>(t->gameObject())) return &t->gameObject();
    }
    return nullptr;
  }

  // Executes on the first object at or above `object` that handles H; answers that object.
  template <class H, class F>
  static engine::SceneObject* ExecuteHierarchy(engine::SceneObject* object, F&& call) {
    engine::SceneObject* target = GetEventHandler<H>(object);
    if (target) Execute<H>(*target, call);
    return target;
  }
};

}  // namespace platform::ui
