// EventSystem: turns the engine's pointer (the left mouse button, which the first touch drives)
// into UI pointer events. Each frame, right after input is applied (FramePhase::AfterInput), it
// ray-casts the pointer over the graphics of every active screen-space canvas and sends, to the
// element hit or the nearest object above it with a handler: pointer down on a press; begin drag,
// drag on moves beyond the drag threshold; pointer up, click (when released over the object that
// took the press and no drag on another object intervened) and end drag on release.
//
// The front-most graphic wins: canvases by sorting order, then later-drawn (deeper and later
// siblings) before earlier ones. Only the most recently enabled event system is current and
// processes input. Main thread.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/FrameHookSlot.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RaycastResult.h"

namespace platform::ui {

class EventSystem : public engine::Component {
 public:
  using Vector2 = engine::Vector2;

  EventSystem() = default;
  // A clone keeps the settings; its pointer state starts fresh.
  EventSystem(const EventSystem& other)
      : Component(other),
        pixelDragThreshold_(other.pixelDragThreshold_),
        sendPointerEvents_(other.sendPointerEvents_) {}

  // The event system that processes input, or nullptr.
  static EventSystem* current();

  // Pointer movement (pixels) before a press becomes a drag (default 10).
  int pixelDragThreshold() const { return pixelDragThreshold_; }
  void SetPixelDragThreshold(int pixels) { pixelDragThreshold_ = pixels; }
  // When off, the frame's pointer is not processed (ray casts still work).
  bool sendPointerEvents() const { return sendPointerEvents_; }
  void SetSendPointerEvents(bool on) { sendPointerEvents_ = on; }

  // Every ray-cast target under the screen point, front-most first.
  std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;
  // Whether any UI element is under the engine's pointer right now.
  bool IsPointerOverGameObject() const;
  // Whether any UI element is under the screen point.
  bool IsPointerOverUI(Vector2 screenPoint) const;

  // The pointer as the last processed frame left it.
  const PointerEventData& pointer() const { return pointer_; }

  // Feeds one pointer sample as a frame would: position, whether the button went down, whether it
  // went up (down first when both). Used by the frame hook and by test helpers.
  void ProcessPointer(Vector2 position, bool pressed, bool released);
  // A press and release at a screen point (down, up, click). Answers the object that took the
  // press, or nullptr when nothing under the point handles it.
  engine::SceneObject* PressAt(Vector2 screenPoint);

  ~EventSystem() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ProcessFrame();
  void Press(Vector2 position);
  void Move(Vector2 position);
  void Release(Vector2 position);

  int pixelDragThreshold_ = 10;
  bool sendPointerEvents_ = true;
  PointerEventData pointer_;
  bool held_ = false;
  engine::Handle<engine::SceneObject> lastPress_;  // for counting double clicks
  FrameHookSlot hook_;
};

}  // namespace platform::ui
