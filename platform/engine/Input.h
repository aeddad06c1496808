// Input: touches, the pointer (mouse-like position and buttons) and keys, including the back key
// (KeyCode::Escape), with per-frame down/up semantics. Tests and the app script it by queueing events
// from any thread; the frame runner calls BeginFrame() at the start of each frame on the main thread,
// which applies everything queued so far. Reads are for the main thread.
#pragma once

#include <bitset>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {

enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,  // the back key
  Space = 32,
  Alpha0 = 48,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A = 97,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow,
  RightArrow,
  LeftArrow,
  F1 = 282,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  RightShift = 303,
  LeftShift,
  RightControl,
  LeftControl,
  RightAlt,
  LeftAlt,
  Menu = 319,
  Mouse0 = 323,
  Mouse1,
  Mouse2,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 deltaPosition;  // pixels moved since the previous frame
  float deltaTime = 0;    // seconds since the previous change (frames are not timed here: 0)
  int tapCount = 1;
};

class Input {
 public:
  static constexpr int kKeyCount = 512;
  static constexpr int kMouseButtons = 3;

  // --- Scripting: any thread. Events apply at the next BeginFrame (or later, see delayFrames) in
  // the order queued. delayFrames = 1 means "the frame after the next one". ------------------------
  void QueueKeyDown(KeyCode key, int delayFrames = 0);
  void QueueKeyUp(KeyCode key, int delayFrames = 0);
  // Key goes down in the next frame and up in the frame after it (a tap of the key).
  void QueueKeyPress(KeyCode key);
  // A touch event for a finger: Began starts it, Moved moves it, Ended/Canceled finish it (it stays
  // readable with that phase during that frame, and is gone the frame after). A finger that got no
  // event in a frame reads Stationary.
  void QueueTouch(int fingerId, TouchPhase phase, Vector2 position, int delayFrames = 0);
  // A tap: Began in the next frame, Ended at the same position in the frame after.
  void QueueTap(int fingerId, Vector2 position);
  void QueuePointerMove(Vector2 position, int delayFrames = 0);
  void QueuePointerButton(int button, bool down, int delayFrames = 0);
  void QueueClick(Vector2 position, int button = 0);  // moves, down next frame, up the frame after
  // --- Frame runner, main thread --------------------------------------------------------------------
  void BeginFrame();
  // Drops every queued event and the current state (all keys up, no touches).
  void Reset();

  // --- Reads, main thread --------------------------------------------------------------------------
  bool GetKey(KeyCode key) const;      // held during this frame
  bool GetKeyDown(KeyCode key) const;  // went down at the start of this frame
  bool GetKeyUp(KeyCode key) const;    // went up at the start of this frame
  bool anyKey() const;                 // a key or pointer button held
  bool anyKeyDown() const;             // a key or pointer button went down this frame

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const;  // 0 <= index < touchCount(); throws std::out_of_range otherwise
  const std::vector<Touch>& touches() const { return touches_; }
  bool touchSupported() const { return true; }
  bool multiTouchEnabled() const { return multiTouch_; }
  void SetMultiTouchEnabled(bool on) { multiTouch_ = on; }  // off: only the first finger is tracked

  // The pointer: moved by pointer events and, while simulateMouseWithTouches is on, by the first touch
  // (its Began/Ended press and release button 0).
  Vector2 pointerPosition() const { return pointer_; }
  Vector3 mousePosition() const { return {pointer_.x, pointer_.y, 0.0f}; }
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  bool simulateMouseWithTouches() const { return simulateMouse_; }
  void SetSimulateMouseWithTouches(bool on) { simulateMouse_ = on; }

 private:
  enum class EventKind { KeyDown, KeyUp, Touch, PointerMove, PointerButton };
  struct Event {
    EventKind kind;
    int delayFrames = 0;
    int code = 0;  // key code, finger id or button
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
  };
  void Queue(Event e);
  void Apply(const Event& e);
  void SetButton(int button, bool down);
  static int KeyIndex(KeyCode key);

  mutable std::mutex queueMutex_;
  std::vector<Event> queue_;

  std::bitset<kKeyCount> held_, down_, up_;
  bool buttonHeld_[kMouseButtons] = {}, buttonDown_[kMouseButtons] = {}, buttonUp_[kMouseButtons] = {};
  std::vector<Touch> touches_;
  Vector2 pointer_;
  bool multiTouch_ = true;
  bool simulateMouse_ = true;
};

}  // namespace platform::engine
