/*
 * Turns a fixed step or a real time source into each frame's deltas, and counts the fixed steps
 * that fit into the scaled time so far. AdvanceFrame does the sums; BeginFixedStep and
 * EndFixedStep then bracket the steps it scheduled, switching what time() and deltaTime() answer.
 */
#include "platform/engine/EngineClock.h"

#include <algorithm>
#include <stdexcept>

namespace platform::engine {
namespace {

// Fixed steps compare accumulated sums of doubles; this tolerance keeps 30 frames of 1/30 s worth
// exactly 50 steps of 0.02 s instead of 49 plus one late.
constexpr double kStepTolerance = 1e-9;

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

EngineClock::EngineClock(ClockMode mode, double simulatedFrameTime)
    : mode_(mode), simulatedFrameTime_(simulatedFrameTime), realSource_(&SteadySeconds) {
  // The negated comparison also refuses NaN, which `<= 0` would let through.
  if (!(simulatedFrameTime > 0)) throw std::invalid_argument("EngineClock: simulated frame time must be > 0");
  realStart_ = lastRealFrame_ = realSource_();
}

void EngineClock::SetMode(ClockMode mode) {
  if (mode == mode_) return;
  if (mode == ClockMode::Realtime) {
    // Continue real time from where the simulated real time stands.
    const double now = realSource_();
    realStart_ = now - simulatedReal_;
    lastRealFrame_ = now;
  } else {
    // Read before mode_ changes, because realtimeSinceStartup() picks its source by mode_.
    simulatedReal_ = realtimeSinceStartup();
  }
  mode_ = mode;
}

void EngineClock::SetSimulatedFrameTime(double seconds) {
  if (!(seconds > 0)) throw std::invalid_argument("EngineClock: simulated frame time must be > 0");
  simulatedFrameTime_ = seconds;
}

void EngineClock::SetRealTimeSource(std::function<double()> secondsNow) {
  // Both spans are taken from the old source before it is replaced, since the new one may count
  // from another origin. Old source at 100, start 90, last frame 99.5, new source at 5: realStart_
  // becomes -5 and lastRealFrame_ 4.5.
  const double elapsed = realtimeSinceStartup();
  const double sinceFrame = mode_ == ClockMode::Realtime ? RealNow() - lastRealFrame_ : 0.0;
  realSource_ = secondsNow ? std::move(secondsNow) : std::function<double()>(&SteadySeconds);
  const double now = realSource_();
  realStart_ = now - elapsed;
  lastRealFrame_ = now - sinceFrame;
}

double EngineClock::RealNow() const {
  return realSource_();
}

int EngineClock::AdvanceFrame() {
  inFixedStep_ = false;
  double raw;
  if (mode_ == ClockMode::Simulated) {
    raw = simulatedFrameTime_;
    simulatedReal_ += raw;
  } else {
    const double now = RealNow();
    // A source that steps backwards gives a zero-length frame, so time never runs back.
    raw = std::max(0.0, now - lastRealFrame_);
    lastRealFrame_ = now;
  }
  ++frameCount_;
  // With the default cap a 2 s stall adds 1/3 s here, which also bounds the fixed steps due;
  // realtimeSinceStartup() still moves by 2 s.
  unscaledDelta_ = std::min(raw, maximumDelta_);
  delta_ = unscaledDelta_ * timeScale_;
  unscaledTime_ += unscaledDelta_;
  time_ += delta_;

  // Steps continue from where the previous frame's steps ended, whether or not the runner bracketed
  // each of them.
  fixedTime_ = fixedFrameEnd_;
  int due = 0;
  double scheduled = fixedFrameEnd_;
  // Frames of 1/30 s with 0.02 s steps owe 1, 2, 2 steps, ending at 0.02, 0.06 and 0.10 s; the
  // unused remainder carries over.
  while (scheduled + fixedDelta_ <= time_ + kStepTolerance) {
    scheduled += fixedDelta_;
    ++due;
  }
  fixedStepsDue_ = due;
  fixedFrameEnd_ = scheduled;
  return due;
}

void EngineClock::BeginFixedStep() {
  inFixedStep_ = true;
  // Calls beyond the due count stay at the schedule's end.
  fixedTime_ = std::min(fixedTime_ + fixedDelta_, fixedFrameEnd_);
}

void EngineClock::EndFixedStep() {
  inFixedStep_ = false;
}

float EngineClock::deltaTime() const {
  return static_cast<float>(inFixedStep_ ? fixedDelta_ : delta_);
}

double EngineClock::time() const {
  return inFixedStep_ ? fixedTime_ : time_;
}

double EngineClock::realtimeSinceStartup() const {
  return mode_ == ClockMode::Simulated ? simulatedReal_ : RealNow() - realStart_;
}

void EngineClock::SetFixedDeltaTime(double seconds) {
  if (!(seconds > 0)) throw std::invalid_argument("EngineClock: fixedDeltaTime must be > 0");
  // Steps already due this frame keep their count; the next AdvanceFrame schedules with the new
  // length.
  fixedDelta_ = seconds;
}

void EngineClock::SetTimeScale(double scale) {
  if (!(scale >= 0)) throw std::invalid_argument("EngineClock: timeScale must be >= 0");
  timeScale_ = scale;
}

void EngineClock::SetMaximumDeltaTime(double seconds) {
  if (!(seconds > 0)) throw std::invalid_argument("EngineClock: maximumDeltaTime must be > 0");
  maximumDelta_ = seconds;
}

}  // namespace platform::engine
