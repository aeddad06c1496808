// FramePhase: the points of the frame where other platform layers attach through Engine::AddFrameHook
// (render, physics, media, ...). See Engine.h for the whole frame order.
#pragma once

namespace platform::engine {

enum class FramePhase {
  BeforeInput,      // first thing in a frame, after the clock has advanced
  AfterInput,       // input of this frame applied
  FixedStep,        // once per fixed step, after FixedUpdate (physics steps here)
  AfterUpdate,      // after every Update
  AfterLateUpdate,  // after every LateUpdate
  Render,           // cameras render here
  EndOfFrame,       // after OnGUI and the end-of-frame routines
  AfterFrame,       // last, after deferred destroys
};

const char* ToString(FramePhase phase);

}  // namespace platform::engine
