// A small UI scene for the tests: an engine with a 1080 x 2340 portrait screen, one root canvas
// (constant pixel size, so canvas units are pixels) and an event system.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIObject.h"

namespace uitest {

using platform::engine::Engine;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Vector2;
namespace ui = platform::ui;

class UITestScene {
 public:
  UITestScene() {
    engine.screen().SetResolution(1080, 2340);
    canvas = &ui::UIObject::CreateCanvas("Canvas");
    events = &SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
  }

  // A box with an Image at `centre` (pixels) of `size`, under `parent` (the canvas by default).
  Handle<SceneObject> Box(const std::string& name, Vector2 centre, Vector2 size,
                          SceneObject* parent = nullptr) {
    platform::engine::Transform* p = parent ? &parent->transform() : &canvas->transform();
    // Anchored at the parent's lower-left corner so that positions read as screen pixels.
    auto o = ui::UIObject::Create(name, p, {}, size, {0, 0}, {0, 0});
    auto* rt = ui::RectTransform::Of(*o);
    const auto parentRect = ui::RectTransform::Of(p->gameObject())->worldRect();
    rt->SetAnchoredPosition(centre - parentRect.position());
    o->AddComponent<ui::Image>();
    return o;
  }

  // A button with a click counter.
  ui::Button& MakeButton(const std::string& name, Vector2 centre, SceneObject* parent = nullptr) {
    auto o = Box(name, centre, {200, 100}, parent);
    auto& b = o->AddComponent<ui::Button>();
    b.onClick().AddListener([this, name] { clicks.push_back(name); });
    return b;
  }

  // Queues a tap at `p` and runs the frames it takes (down, then up).
  void Tap(Vector2 p) {
    engine.input().QueueClick(p);
    engine.RunFrames(2);
  }

  Engine engine;
  ui::Canvas* canvas = nullptr;
  ui::EventSystem* events = nullptr;
  std::vector<std::string> clicks;
};

// Records every pointer event it receives, with its object's name.
class PointerRecorder : public platform::engine::Component,
                        public ui::IPointerDownHandler,
                        public ui::IPointerUpHandler,
                        public ui::IPointerClickHandler,
                        public ui::IBeginDragHandler,
                        public ui::IDragHandler,
                        public ui::IEndDragHandler {
 public:
  explicit PointerRecorder(std::vector<std::string>* log) : log_(log) {}
  void OnPointerDown(ui::PointerEventData&) override { Add("down"); }
  void OnPointerUp(ui::PointerEventData&) override { Add("up"); }
  void OnPointerClick(ui::PointerEventData& e) override { Add("click" + std::to_string(e.clickCount)); }
  void OnBeginDrag(ui::PointerEventData&) override { Add("begin"); }
  void OnDrag(ui::PointerEventData&) override { Add("drag"); }
  void OnEndDrag(ui::PointerEventData&) override { Add("end"); }

 private:
  void Add(const std::string& what) { log_->push_back(name() + ":" + what); }
  std::vector<std::string>* log_;
};

}  // namespace uitest
