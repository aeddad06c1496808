// The double-hour clock of the Bund content: twelve children, one for each two-hour period of the local
// time (hours 1-2 show child 0, ... 23 and midnight child 11), with a fade-out over the last seconds of an
// even hour and a fade-in over the first seconds of the odd hour that follows. The fades set the alpha of
// the main colour of the materials of the period's object and of its "SM_Zi_Shi" and "Reflection" parts.
// A fade belongs to the period and the minute it started in: one still running when the clock next runs in
// another minute or period (the content was off meanwhile) ends there, and a period that shows outside its
// fades while an earlier fade left it faded is shown whole.
// With `debug` the stored time advances one second a frame from the values given with the content.
// Settings that would divide by zero (`FadeTimeInSec` of 0 or less) are refused with a log line and the clock
// stays idle; with fewer than twelve children the periods without one show nothing (logged once).
//
// Threads: main thread.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class TheBundTimerControl : public platform::engine::Component {
 public:
  static constexpr int kPeriods = 12;

  // Registers the component type "TheBundTimerControl" with its content fields (idempotent).
  static void RegisterType();

  int hour = 0;
  int min = 0;
  int second = 0;
  int FadeTimeInSec = 10;
  bool debug = false;
  bool Fadein = false;
  bool Fadeout = false;
  bool Running = false;  // part of the content's data, not used
  std::vector<platform::engine::Handle<platform::engine::SceneObject>> children;
  platform::engine::Handle<platform::engine::SceneObject> current;
  platform::engine::Handle<platform::engine::SceneObject> target_child_shi;
  platform::engine::Handle<platform::engine::SceneObject> reflection;

  // The period shown (child index; -1 before the first frame or when that child is missing) and the alpha
  // last set by a fade (1 when none ran).
  int currentIndex() const { return currentIndex_; }
  float lastAlpha() const { return lastAlpha_; }
  bool configured() const { return configured_; }

  // The alpha of a fade at `second` with fade time `fadeSeconds` (> 0): fading out (60 - second) / fade,
  // fading in second / fade, 1 from the fade time on.
  static float FadeOutAlpha(int second, int fadeSeconds);
  static float FadeInAlpha(int second, int fadeSeconds);

  void Start() override;
  void Update() override;

 private:
  void Advance();
  // Looks up "SM_Zi_Shi" and "Reflection" of `current`.
  void LookUpParts();
  // The period shown becomes the one faded, with its parts.
  void BeginFade();
  // Sets the alpha of the faded period and its parts.
  void SetAlpha(float alpha);

  bool configured_ = true;
  bool warnedMissingPeriod_ = false;
  int currentIndex_ = -1;
  float lastAlpha_ = 1.0f;
  int fadeIndex_ = -1;  // the period the last fade was for
  platform::engine::Handle<platform::engine::SceneObject> fadePeriod_;
  std::vector<bool> faded_;  // per period: a fade left it below alpha 1
};
