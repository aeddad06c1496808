// EngineClock: the engine's frame time base. Simulated (a fixed frame step, default 1/30 s, used by
// tests and the default run) or real time (steady clock). The frame runner advances it once a frame
// and asks how many fixed steps are due; everyone else reads it. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace platform::engine {

enum class ClockMode {
  Simulated,  // every frame lasts simulatedFrameTime() seconds of real time
  Realtime,   // frame time measured with the steady clock (or an injected time source)
};

class EngineClock {
 public:
  static constexpr double kDefaultFrameTime = 1.0 / 30.0;        // seconds
  static constexpr double kDefaultFixedDeltaTime = 0.02;         // seconds
  static constexpr double kDefaultMaximumDeltaTime = 1.0 / 3.0;  // seconds

  explicit EngineClock(ClockMode mode = ClockMode::Simulated, double simulatedFrameTime = kDefaultFrameTime);

  ClockMode mode() const { return mode_; }
  // Switching mode keeps all accumulated times; the next frame's step follows the new mode.
  void SetMode(ClockMode mode);
  double simulatedFrameTime() const { return simulatedFrameTime_; }
  void SetSimulatedFrameTime(double seconds);
  // Real-time mode reads this source (seconds, monotonic); default is std::chrono::steady_clock.
  void SetRealTimeSource(std::function<double()> secondsNow);

  // --- Called by the frame runner -----------------------------------------------------------------
  // Starts a new frame: frameCount + 1, computes this frame's delta times and advances time; returns
  // the number of fixed steps due this frame (also available as fixedStepsDue()). The first frame
  // is frame 1 and has time == its delta time (time is the sum of the scaled deltas so far).
  int AdvanceFrame();
  // Bracket each fixed step: inside, deltaTime() reads fixedDeltaTime() and time() reads fixedTime()
  // (as in a physics step). BeginFixedStep advances fixedTime by one fixed step; the next frame's
  // steps continue after this frame's due steps even if the runner skipped some.
  void BeginFixedStep();
  void EndFixedStep();
  bool inFixedStep() const { return inFixedStep_; }
  int fixedStepsDue() const { return fixedStepsDue_; }

  // --- Read by everyone (main thread) ---------------------------------------------------------------
  int64_t frameCount() const { return frameCount_; }  // frames started so far (0 before the first)
  float deltaTime() const;                            // scaled seconds of this frame (fixed step inside one)
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
  double time() const;  // scaled seconds since start, this frame included (fixedTime in a step)
  double unscaledTime() const { return unscaledTime_; }  // unscaled seconds since start, this frame included
  double fixedTime() const { return fixedTime_; }        // scaled time of the last fixed step done
  // Real seconds since the clock was made. Simulated: advances with the unscaled frame time only
  // (deterministic); real time: read live from the time source on every call.
  double realtimeSinceStartup() const;

  float fixedDeltaTime() const { return static_cast<float>(fixedDelta_); }
  void SetFixedDeltaTime(double seconds);  // > 0
  float timeScale() const { return static_cast<float>(timeScale_); }
  void SetTimeScale(double scale);  // >= 0; 0 freezes time and fixed steps
  // Upper bound of one frame's unscaled delta (a long stall counts as this much).
  float maximumDeltaTime() const { return static_cast<float>(maximumDelta_); }
  void SetMaximumDeltaTime(double seconds);

 private:
  double RealNow() const;

  ClockMode mode_;
  double simulatedFrameTime_;
  std::function<double()> realSource_;
  double realStart_ = 0;      // source reading at construction
  double lastRealFrame_ = 0;  // source reading at the previous frame start
  double simulatedReal_ = 0;  // simulated realtimeSinceStartup

  int64_t frameCount_ = 0;
  double unscaledDelta_ = 0;
  double delta_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  double fixedTime_ = 0;      // end time of the fixed step running or last run
  double fixedFrameEnd_ = 0;  // end time of the last step due this frame
  double fixedDelta_ = kDefaultFixedDeltaTime;
  double timeScale_ = 1;
  double maximumDelta_ = kDefaultMaximumDeltaTime;
  int fixedStepsDue_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace platform::engine
