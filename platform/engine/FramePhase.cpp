/*
 * Turns a frame phase into its enumerator's spelling, as a string literal the caller must not
 * free.
 */
#include "platform/engine/FramePhase.h"

namespace platform::engine {

const char* ToString(FramePhase phase) {
  switch (phase) {
    case FramePhase::BeforeInput:
      return "BeforeInput";
    case FramePhase::AfterInput:
      return "AfterInput";
    case FramePhase::FixedStep:
      return "FixedStep";
    case FramePhase::AfterUpdate:
      return "AfterUpdate";
    case FramePhase::AfterLateUpdate:
      return "AfterLateUpdate";
    case FramePhase::Render:
      return "Render";
    case FramePhase::EndOfFrame:
      return "EndOfFrame";
    case FramePhase::AfterFrame:
      return "AfterFrame";
  }
  // Reached by a value cast from outside the enumerators, so the result is never null.
  return "?";
}

}  // namespace platform::engine
