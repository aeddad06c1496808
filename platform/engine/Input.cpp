/*
 * Turns queued input events into the per-frame state that the getters read. The Queue methods
 * append under a mutex; BeginFrame then clears last frame's edges, takes the events that are due
 * and applies them in queue order. Keys, mouse buttons and touches each keep a held state plus
 * changes that last one frame, so BeginFrame must run once a frame before the state is read. The
 * mutex guards the queue alone, not the state built from it.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <stdexcept>

namespace platform::engine {

int Input::KeyIndex(KeyCode key) {
  const int k = static_cast<int>(key);
  // Code 0 and codes past the table give -1, which Apply ignores and the key getters answer with
  // false.
  return (k > 0 && k < kKeyCount) ? k : -1;
}

void Input::Queue(Event e) {
  // BeginFrame treats exactly 0 as due, so a negative delay would count away from it and not come
  // due.
  e.delayFrames = std::max(0, e.delayFrames);
  std::lock_guard lock(queueMutex_);
  queue_.push_back(e);
}

void Input::QueueKeyDown(KeyCode key, int delayFrames) {
  Queue({EventKind::KeyDown, delayFrames, static_cast<int>(key), true, TouchPhase::Began, {}});
}

void Input::QueueKeyUp(KeyCode key, int delayFrames) {
  Queue({EventKind::KeyUp, delayFrames, static_cast<int>(key), false, TouchPhase::Began, {}});
}

void Input::QueueKeyPress(KeyCode key) {
  QueueKeyDown(key, 0);
  // The release comes one frame later so that the key reads as held for a frame; with both in the
  // same frame, GetKey would miss the press.
  QueueKeyUp(key, 1);
}

void Input::QueueTouch(int fingerId, TouchPhase phase, Vector2 position, int delayFrames) {
  Queue({EventKind::Touch, delayFrames, fingerId, false, phase, position});
}

void Input::QueueTap(int fingerId, Vector2 position) {
  QueueTouch(fingerId, TouchPhase::Began, position, 0);
  QueueTouch(fingerId, TouchPhase::Ended, position, 1);
}

void Input::QueuePointerMove(Vector2 position, int delayFrames) {
  Queue({EventKind::PointerMove, delayFrames, 0, false, TouchPhase::Began, position});
}

void Input::QueuePointerButton(int button, bool down, int delayFrames) {
  Queue({EventKind::PointerButton, delayFrames, button, down, TouchPhase::Began, {}});
}

void Input::QueueClick(Vector2 position, int button) {
  // The move is queued first, so the pointer is already at the position when the button goes down.
  QueuePointerMove(position, 0);
  QueuePointerButton(button, true, 0);
  QueuePointerButton(button, false, 1);
}

void Input::Reset() {
  {
    std::lock_guard lock(queueMutex_);
    queue_.clear();
  }
  // The pointer position and the touch settings are kept; the key, button and touch state is
  // cleared.
  held_.reset();
  down_.reset();
  up_.reset();
  for (int b = 0; b < kMouseButtons; ++b)
    buttonHeld_[b] = buttonDown_[b] = buttonUp_[b] = false;
  touches_.clear();
}

void Input::BeginFrame() {
  // Edges go before this frame's events are applied, so each is visible until the next BeginFrame.
  down_.reset();
  up_.reset();
  for (int b = 0; b < kMouseButtons; ++b)
    buttonDown_[b] = buttonUp_[b] = false;
  // Touches that ended last frame are gone; the others stand still until an event moves them.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }

  // Due events are collected under the lock and applied after it is released, so queueing threads
  // do not wait for Apply. An event queued with delay 2 is counted down by two calls and applied
  // by the third.
  std::vector<Event> due;
  {
    std::lock_guard lock(queueMutex_);
    std::vector<Event> later;
    for (Event& e : queue_) {
      if (e.delayFrames == 0) {
        due.push_back(e);
      } else {
        --e.delayFrames;
        later.push_back(e);
      }
    }
    queue_.swap(later);
  }
  for (const Event& e : due)
    Apply(e);
}

void Input::SetButton(int button, bool down) {
  if (button < 0 || button >= kMouseButtons) return;
  const int key = static_cast<int>(KeyCode::Mouse0) + button;
  // Only a change makes an edge: a repeated down while held, or an up while released, does
  // nothing. The button arrays and the key bits change together, so GetMouseButton(0) and
  // GetKey(Mouse0) agree.
  if (down && !buttonHeld_[button]) {
    buttonHeld_[button] = buttonDown_[button] = true;
    held_.set(key);
    down_.set(key);
  } else if (!down && buttonHeld_[button]) {
    buttonHeld_[button] = false;
    buttonUp_[button] = true;
    held_.reset(key);
    up_.set(key);
  }
}

void Input::Apply(const Event& e) {
  switch (e.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp: {
      const auto key = static_cast<KeyCode>(e.code);
      // Mouse buttons sent as keys take the same path as pointer buttons, which keeps both views
      // in step.
      if (key >= KeyCode::Mouse0 && key <= KeyCode::Mouse2) {
        SetButton(e.code - static_cast<int>(KeyCode::Mouse0), e.kind == EventKind::KeyDown);
        return;
      }
      const int k = KeyIndex(key);
      if (k < 0) return;
      if (e.kind == EventKind::KeyDown && !held_.test(k)) {
        held_.set(k);
        down_.set(k);
      } else if (e.kind == EventKind::KeyUp && held_.test(k)) {
        held_.reset(k);
        up_.set(k);
      }
      return;
    }
    case EventKind::PointerMove:
      pointer_ = e.position;
      return;
    case EventKind::PointerButton:
      SetButton(e.code, e.down);
      return;
    case EventKind::Touch:
      break;
  }

  auto it =
      std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.code; });
  if (e.phase == TouchPhase::Began) {
    if (it == touches_.end()) {
      // With multi-touch off a new finger is dropped while the list holds another, even one that
      // ended this frame, since ended touches stay until the next BeginFrame.
      if (!multiTouch_ && !touches_.empty()) return;
      touches_.push_back({});
      // push_back may move the storage, so the iterator is taken again.
      it = touches_.end() - 1;
    }
    *it = Touch{e.code, TouchPhase::Began, e.position, {}, 0.0f, 1};
  } else {
    if (it == touches_.end()) return;  // no such finger down: nothing to move or end
    // Several moves in one frame add up: x going from 10 to 14 to 20 gives a delta of 10.
    it->deltaPosition = it->deltaPosition + (e.position - it->position);
    it->position = e.position;
    // A finger that began this frame reads Began even if it also moved.
    if (e.phase != TouchPhase::Moved || it->phase != TouchPhase::Began) {
      // A Stationary event keeps the phase the touch already has, so it cannot hide a Began or
      // Moved of this frame.
      it->phase = e.phase == TouchPhase::Stationary ? it->phase : e.phase;
    }
  }
  // Just the first touch in the list drives the pointer and button 0; further fingers leave the
  // mouse alone.
  if (simulateMouse_ && it == touches_.begin()) {
    pointer_ = e.position;
    if (e.phase == TouchPhase::Began) SetButton(0, true);
    if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) SetButton(0, false);
  }
}

bool Input::GetKey(KeyCode key) const {
  const int k = KeyIndex(key);
  return k >= 0 && held_.test(k);
}

bool Input::GetKeyDown(KeyCode key) const {
  const int k = KeyIndex(key);
  return k >= 0 && down_.test(k);
}

bool Input::GetKeyUp(KeyCode key) const {
  const int k = KeyIndex(key);
  return k >= 0 && up_.test(k);
}

bool Input::anyKey() const {
  return held_.any();
}
bool Input::anyKeyDown() const {
  return down_.any();
}

// The reference points into the touch list, so copy the touch to keep it past the next BeginFrame
// or Reset.
const Touch& Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) throw std::out_of_range("Input::GetTouch: index out of range");
  return touches_[index];
}

bool Input::GetMouseButton(int button) const {
  return button >= 0 && button < kMouseButtons && buttonHeld_[button];
}
bool Input::GetMouseButtonDown(int button) const {
  return button >= 0 && button < kMouseButtons && buttonDown_[button];
}
bool Input::GetMouseButtonUp(int button) const {
  return button >= 0 && button < kMouseButtons && buttonUp_[button];
}

}  // namespace platform::engine
