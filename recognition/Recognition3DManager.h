// The 3D recognition driver's scene component. While a region marker has reported in range
// (`init3DDatabase`) it makes the Recognition3DAPI instance and loads the region's 3D object database once.
// While the orchestrator wants 3D recognition (`checkRecon3D`, also read by coupling) and a status gate has
// passed six consecutive good frames, it switches the engine's object recognition on, shows one effect
// (from the region's effect bundle) per recognised 3D id mapped to the class that entered 3D, at the
// object's centre pose with an anchor on it, hides it when the object is lost, reports every 3D frame to the
// 2D/3D switch and animates a waiting sign on the main screen over the 2D box of that class.
//
// A database file that does not load is damaged: it is deleted and downloaded again through the file loader,
// once a run (a copy that fails again stays until the next run). Without a loaded database the 2D/3D
// switch's window still runs, so 3D ends after its 5 s.
//
// Ids come from the engine and the region's files: a 3D id without an entry in the region's effect names,
// or with a name too short to hold the 8-character ending, yields no effect (logged); ids are never used as
// indexes without such a check.
//
// Threads: main thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "recognition/Recon3DObject.h"

namespace OrvaneARSDK {
class ARAnchor;
}
class Recognition3DAPI;

class Recognition3DManager : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;
  // Characters of an effect name's ending that the loader cuts off to find the asset.
  static constexpr std::size_t kEffectNameEnding = 8;
  static constexpr float kWaitBeforeShow = 0.2f;  // seconds before the waiting sign shows
  static constexpr float kSpriteTime = 0.033f;    // seconds each waiting sprite shows
  // Times a run downloads a database file again after it failed to load.
  static constexpr int kDatabaseReloads = 1;

  // The waiting sign over the 2D box of the class being looked for.
  struct waitingEffectController {
    bool breakAnim = true;  // the animation is asked to end (set when the controller is made)
    bool alreadyStarted = false;
    bool flagException = false;
    int dispX = 0;  // screen pixels
    int dispY = 0;
    bool detectFlag = false;

    // Starts the animation routine on `owner` unless it runs.
    void startWaitingEffect(Recognition3DManager& owner);
    // Asks the running animation to end.
    void stopWaitingEffect(Recognition3DManager& owner);
    // stopWaitingEffect, then the animation counts as not started.
    void reset(Recognition3DManager& owner);
    // The position pass over the switch's last 2D result.
    void getPosition();

   private:
    platform::engine::Routine Animate();
  };

  // An effect and its anchor on the recognised object (or none).
  struct ObjectWithAnchor {
    platform::engine::Handle<platform::engine::SceneObject> obj;
    std::shared_ptr<OrvaneARSDK::ARAnchor> objectAnchor;
  };

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    checkRecon3D = false;
    init3DDatabase = false;
    Initialed = false;
    waitClockthreshold = 5;
    _instance = {};
  }

  // The component published when it was created, or none.
  static Recognition3DManager* Instance() { return _instance.get(); }

  static inline bool checkRecon3D = false;    // 3D recognition wanted (set by the orchestrator every frame)
  static inline bool init3DDatabase = false;  // the database may be loaded; never cleared
  static inline bool Initialed = false;       // the database load has been started; never cleared
  static inline int waitClockthreshold = 5;

  waitingEffectController waitEffectControl;
  std::map<int, ObjectWithAnchor> mVirtualContents;  // effects by 3D id
  int waitClock = 0;                                 // consecutive frames past the status gate
  bool flagWaitFinished = false;                     // the status gate is open
  bool APIStarted = false;                           // object recognition was switched on by this component
  bool clear3DFlag = false;  // the effects were cleared for 2D and none was shown since
  int currentRegionId = 0;   // kept by ResetDataBase; nothing reads it

  // Closes the status gate: waitClock 0, flagWaitFinished false.
  void resetWaitClock();
  // Destroys every effect, detaches its anchor and forgets the ensured 3D id.
  void ClearObjects();
  // ClearObjects once until an effect is shown again.
  void DisplayIn2D();
  // Shows the effect of the object's 3D id at its centre pose (created on first sight); false when there is
  // none to show.
  bool Object3DDetect(const Recon3DObject& object);
  // Hides the object's effect.
  void Object3DLost(const Recon3DObject& object);
  // A clone of the effect of 3D id `id` from the region's effect bundle, its particle systems restarted;
  // none when the id, its name or the bundle does not give one (logged).
  platform::engine::Handle<platform::engine::SceneObject> CreatObject(int id);
  // The status gate's check of this frame.
  bool checkStatus() const;

  // Wiring for scenes and templates.
  void ResetDataBase(int id);
  void DestoryObjectWithAnchor(platform::engine::SceneObject* obj);
  void fading(int countA);
  void displayFade() {}

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Step3D();
  static void DestroyEffect(ObjectWithAnchor& effect);
  // Starts the load of the database file `file3D` of the recognition folder.
  void LoadDatabase(Recognition3DAPI& api, const std::string& file3D);
  // The database file `file3D` failed to load: deleted and downloaded again, kDatabaseReloads times a run.
  void DatabaseDamaged(const std::string& file3D);

  std::map<std::string, int> databaseReloads_;  // per database file: downloads again after a failed load

  static inline platform::engine::Handle<Recognition3DManager> _instance;
};
