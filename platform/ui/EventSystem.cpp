/*
 * Turns samples of one pointer into press, move and release steps that call UI handlers.
 * ProcessPointer is the single entry, reached from the frame hook, PressAt or direct calls, and
 * all steps share pointer_ and held_. Each step casts a ray first, so handlers see the front-most
 * element under the new position. Press chooses the objects that take the press and the drag, Move
 * and Release work on those choices, and Release clears them. Handlers run in the middle of a step
 * and may change this state, so object handles are read again after such calls.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandlers.h"

namespace platform::ui {

using engine::SceneObject;
using engine::Transform;
using engine::Vector2;

namespace {

// Enabled event systems, the most recently enabled last.
// Process-wide: the event systems enabled, each of which takes itself out when it is disabled.
std::vector<EventSystem*>& Enabled() {
  static std::vector<EventSystem*> list;
  return list;
}

constexpr double kDoubleClickSeconds = 0.3;

// Visits the objects below `t` in drawing order (a parent before its children, siblings in order)
// and records the graphics the point hits, numbering every graphic visited in `depth`.
void CollectHits(const Transform& t, Vector2 point, int& depth, std::vector<RaycastResult>& out) {
  const SceneObject& object = t.gameObject();
  if (!object.activeInHierarchy()) return;
  // The same counter runs through the whole recursion, so a child's graphics get higher numbers
  // than its parent's and later siblings higher than earlier ones.
  for (Graphic* g : object.GetComponents<Graphic>()) {
    ++depth;
    if (!g->Raycast(point)) continue;
    RaycastResult hit;
    hit.gameObject = const_cast<SceneObject*>(&object);
    hit.graphic = g;
    hit.screenPosition = point;
    hit.depth = depth;
    const Canvas* canvas = g->canvas();
    hit.sortingOrder = canvas ? canvas->effectiveSortingOrder() : 0;
    out.push_back(hit);
  }
  for (const Transform* child : t.children())
    CollectHits(*child, point, depth, out);
}

double Now() {
  return engine::Engine::Current().clock().realtimeSinceStartup();
}

}  // namespace

EventSystem* EventSystem::current() {
  return Enabled().empty() ? nullptr : Enabled().back();
}

EventSystem::~EventSystem() {
  // Repeats the removal in OnDisable so that the process-wide list holds no pointer to a destroyed
  // event system, whichever way it ends.
  std::erase(Enabled(), this);
}

void EventSystem::OnEnable() {
  auto& list = Enabled();
  // Erasing first keeps the list free of duplicates and moves a system that is enabled again to
  // the back, where current() looks.
  std::erase(list, this);
  list.push_back(this);
  // Each enabled system keeps its own hook but acts only while it is last in the list. When the
  // last one is disabled, the one before it takes over without registering anything.
  hook_.Set(engine::FramePhase::AfterInput, [this] {
    if (current() == this) ProcessFrame();
  });
}

void EventSystem::OnDisable() {
  std::erase(Enabled(), this);
  hook_.Reset();
  // A press in progress is dropped without up, click or end-drag events, and enabling again starts
  // with no button held.
  pointer_ = PointerEventData{};
  held_ = false;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) const {
  std::vector<RaycastResult> hits;
  for (Canvas* canvas : engine::EngineObject::FindObjectsOfType<Canvas>()) {
    // Nested canvases are skipped because the walk from their root already reaches their graphics;
    // starting from them too would report those graphics twice.
    if (!canvas->isActiveAndEnabled() || !canvas->isRootCanvas() ||
        canvas->renderMode() == RenderMode::WorldSpace) {
      continue;
    }
    int depth = 0;
    CollectHits(canvas->transform(), screenPoint, depth, hits);
  }
  // Depth restarts at 0 for each root canvas, so it orders hits properly only within one. Between
  // canvases of equal sorting order the depths are compared as plain numbers, and full ties keep
  // the order in which the canvases were found.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
  });
  return hits;
}

bool EventSystem::IsPointerOverUI(Vector2 screenPoint) const {
  return !RaycastAll(screenPoint).empty();
}

bool EventSystem::IsPointerOverGameObject() const {
  return IsPointerOverUI(engine::Engine::Current().input().pointerPosition());
}

void EventSystem::ProcessFrame() {
  if (!sendPointerEvents_) return;
  const engine::Input& input = engine::Engine::Current().input();
  ProcessPointer(input.pointerPosition(), input.GetMouseButtonDown(0), input.GetMouseButtonUp(0));
}

void EventSystem::ProcessPointer(Vector2 position, bool pressed, bool released) {
  pointer_.delta = position - pointer_.position;
  pointer_.position = position;
  pointer_.button = PointerButton::Left;
  // Press comes before Move and Release so that a sample with both flags set gives a complete
  // press and release. Move also runs in the sample that releases, so a drag receives its last
  // movement before it ends.
  if (pressed) Press(position);
  if (held_) Move(position);
  if (released && held_) Release(position);
}

SceneObject* EventSystem::PressAt(Vector2 screenPoint) {
  ProcessPointer(screenPoint, true, false);
  // Read between the two samples, because Release clears pointerPress.
  SceneObject* pressed = pointer_.pointerPress.get();
  ProcessPointer(screenPoint, false, true);
  return pressed;
}

void EventSystem::Press(Vector2 position) {
  held_ = true;
  pointer_.used = false;
  pointer_.dragging = false;
  pointer_.eligibleForClick = true;
  // The jump from the last known position to the press point is not a drag movement; zero keeps
  // the Move in this same sample from sending OnDrag.
  pointer_.delta = Vector2::zero();
  pointer_.pressPosition = position;
  const std::vector<RaycastResult> hits = RaycastAll(position);
  pointer_.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  pointer_.pointerPressRaycast = pointer_.pointerCurrentRaycast;

  SceneObject* target = pointer_.pointerCurrentRaycast.gameObject.get();
  SceneObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
      target, [this](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
  // Without a down handler the nearest click handler takes the press, so an object that handles
  // only clicks can still match in Release.
  if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);

  const double now = Now();
  // clickTime is stamped at each press, so the interval runs from press to press. Presses on one
  // object at 1.0, 1.2 and 1.6 seconds give counts 1, 2 and 1.
  if (press && lastPress_.get() == press && now - pointer_.clickTime < kDoubleClickSeconds) {
    ++pointer_.clickCount;
  } else {
    pointer_.clickCount = 1;
  }
  pointer_.clickTime = now;
  lastPress_ = press;

  pointer_.pointerPress = press;
  pointer_.rawPointerPress = target;
  pointer_.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(target);
}

void EventSystem::Move(Vector2 position) {
  const std::vector<RaycastResult> hits = RaycastAll(position);
  pointer_.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  SceneObject* drag = pointer_.pointerDrag.get();
  if (!drag) return;
  const float threshold = static_cast<float>(pixelDragThreshold_);
  // Compares squares to avoid a root, and measures from the press point, not from the last sample.
  // With a threshold of 10, an offset of (6, 8) gives 36 + 64 = 100 and starts the drag.
  if (!pointer_.dragging && (position - pointer_.pressPosition).sqrMagnitude() >= threshold * threshold) {
    ExecuteEvents::Execute<IBeginDragHandler>(*drag,
                                              [this](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
    pointer_.dragging = true;
    // A drag taken by another object than the press cancels the press: no click follows.
    if (pointer_.pointerPress.get() != drag) {
      if (SceneObject* press = pointer_.pointerPress.get()) {
        ExecuteEvents::Execute<IPointerUpHandler>(*press,
                                                  [this](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
      }
      pointer_.eligibleForClick = false;
      pointer_.pointerPress = nullptr;
      pointer_.rawPointerPress = nullptr;
    }
  }
  // The handle is read again because the handlers above may have changed it. The first OnDrag can
  // follow OnBeginDrag in the same sample, while a pointer that rests sends none.
  if (pointer_.dragging && pointer_.delta.sqrMagnitude() > 0.0f && (drag = pointer_.pointerDrag.get())) {
    ExecuteEvents::Execute<IDragHandler>(*drag, [this](IDragHandler& h) { h.OnDrag(pointer_); });
  }
}

void EventSystem::Release(Vector2 position) {
  held_ = false;
  const std::vector<RaycastResult> hits = RaycastAll(position);
  pointer_.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();

  if (SceneObject* press = pointer_.pointerPress.get()) {
    ExecuteEvents::Execute<IPointerUpHandler>(*press,
                                              [this](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
  }
  // The click handler is looked up from the element under the pointer now. If a child took the
  // press through a down handler alone, the lookup finds the click handler above it, the two
  // differ and no click is sent.
  SceneObject* clickHandler =
      ExecuteEvents::GetEventHandler<IPointerClickHandler>(pointer_.pointerCurrentRaycast.gameObject.get());
  if (SceneObject* press = pointer_.pointerPress.get();
      press && press == clickHandler && pointer_.eligibleForClick) {
    ExecuteEvents::Execute<IPointerClickHandler>(
        *press, [this](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
  }
  if (SceneObject* drag = pointer_.pointerDrag.get(); drag && pointer_.dragging) {
    ExecuteEvents::Execute<IEndDragHandler>(*drag, [this](IEndDragHandler& h) { h.OnEndDrag(pointer_); });
  }
  pointer_.pointerPress = nullptr;
  pointer_.rawPointerPress = nullptr;
  pointer_.pointerDrag = nullptr;
  pointer_.dragging = false;
  pointer_.eligibleForClick = false;
}

}  // namespace platform::ui
