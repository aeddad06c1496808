// The 3D recognition driver's scene component, as far as the recognition switch, the motion gate and the
// orchestrator reach it: the class-wide switches `checkRecon3D` (set by the orchestrator every frame, read
// by coupling) and `init3DDatabase` (set when a region marker reports in range), the status gate's wait
// clock, the clearing of the anchored effects and the waiting animation's reset. The database load, the
// per-frame recognition, the effects and the animation itself come with the 3D recognition work; until then
// no effect is ever shown, so ClearObjects has nothing to clear.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class Recognition3DManager : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;

  // The waiting sign over the 2D box of the class being looked for.
  struct waitingEffectController {
    bool breakAnim = true;  // the animation is asked to end (set when the controller is made)
    bool alreadyStarted = false;
    bool flagException = false;
    int dispX = 0;  // screen pixels
    int dispY = 0;
    bool detectFlag = false;

    // Asks the running animation to end.
    void stopWaitingEffect(Recognition3DManager& owner);
    // stopWaitingEffect, then the animation counts as not started.
    void reset(Recognition3DManager& owner);
  };

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    checkRecon3D = false;
    init3DDatabase = false;
    _instance = {};
  }

  // The component published when it was created, or none.
  static Recognition3DManager* Instance() { return _instance.get(); }

  static inline bool checkRecon3D = false;    // 3D recognition wanted (set by the orchestrator every frame)
  static inline bool init3DDatabase = false;  // the database may be loaded; never cleared

  waitingEffectController waitEffectControl;
  int waitClock = 0;              // consecutive frames past the status gate
  bool flagWaitFinished = false;  // the status gate is open
  bool APIStarted = false;        // object recognition was switched on by this component

  // Closes the status gate: waitClock 0, flagWaitFinished false.
  void resetWaitClock();
  // Destroys every anchored effect (none are shown yet).
  void ClearObjects();

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<Recognition3DManager> _instance;
};
