// The 2D detector's scene component: while the orchestrator wants 2D detection (`checkRecon2D`, set every
// frame) and the status gate holds (the 2D preference on, SLAM and the session tracking), it runs one
// detection of the current HD camera frame every looptime frames (every frame in detect mode 0), loading the
// region's model on the first step that finds its file; it applies the fixed-template rule (two distinct
// classes of static_classid show the template "Prefabs/3D/wubaiqiangdao" at a fixed pose) and hands every
// result to the 2D/3D switch. When `checkRecon2D` goes off after detection ran, the detector is unloaded.
//
// A count the library reports outside 0..MAX_TRACKING_NUM is refused (logged) and counts as no result: no
// entry is read by it.
//
// Threads: main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "recognition/Recognition2DAPI.h"

class Recognition2DManager : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;
  static constexpr const char* kTemplatePath = "Prefabs/3D/wubaiqiangdao";
  // The fixed template's pose, scene coordinates: position, Euler angles (degrees), local scale.
  static constexpr float kTemplatePosition[3] = {-483.959f, 1273.66f, -584.471f};
  static constexpr float kTemplateEuler[3] = {0.0f, 15.31f, 0.0f};
  static constexpr float kTemplateScale = 0.1f;

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    checkRecon2D = false;
    _instance = {};
  }

  // The component published when it was created, or none.
  static Recognition2DManager* Instance() { return _instance.get(); }

  static inline bool checkRecon2D = false;  // 2D detection wanted (set by the orchestrator every frame)

  std::unique_ptr<Recognition2DAPI> Recognition2D = std::make_unique<Recognition2DAPI>();
  Recognition2DAPI::MultiObjectResult results = Recognition2DAPI::InitMultiObjectResult();
  int resultsNum = 0;  // valid entries of results
  int detectMode = 0;
  int InitFlag = 0;  // 1 while the detector is loaded
  int looptime_mode0 = 1;
  int looptime_mode1 = 10;
  std::vector<int> static_classid{23, 24, 25, 26, 27, 28, 29};
  std::vector<int> classid;  // distinct ids of static_classid in the last result
  platform::engine::Handle<platform::engine::SceneObject> obj;  // the fixed template's clone
  bool detect2DStart = false;  // detection has run since checkRecon2D was last off

  // One detection step (see the header comment).
  void Calculate();
  // Hides the fixed template; unloads the detector when it is loaded (the switch's class mapping emptied).
  void CloseDetect();
  // The 2D preference is on and both SLAM and the session are tracking.
  bool checkStatus() const;

  void Awake() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  // The fixed-template rule on the last result (`answered`: the detection's status was 0).
  void FixedTemplateRule(bool answered);
  void ShowTemplate();
  void HideTemplate();

  static inline platform::engine::Handle<Recognition2DManager> _instance;
};
