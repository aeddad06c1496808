// The app's runtime preferences and the settings page of the debug overlay.
//
// Class-wide: read-only views of the build switches that many components test, and static settings with
// fixed defaults (coupling timing, the navigation re-plan distance, debug captures, occlusion options, the
// chosen positioning service). They live for the process and are never stored: every start begins with the
// defaults, and the session manager runs InitNoise when it is created.
//
// The instance is the settings page: three tabs ("Noise", "BatteryTest", "ClearCache") whose buttons and
// input fields change some of those settings, the logging switches and two build switches, raise a test
// danger alert on the host and clear the download cache. It is bound to its template's objects by name:
// "ContentRoot" (tab contents), "MenuView/Viewport/Content" (tab buttons, each with children "Text" and
// "Select"), and the controls of "ContentRoot/NoiseModel" and "ContentRoot/ClearCacheModel".
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/WallClock.h"

class BatteryTest;

class PreferenceManager : public platform::engine::Component {
 public:
  // The on-device pre-check that runs before a localisation.
  enum class PredectionType : std::int32_t { None = 0, QUORSemanticSeg = 1, VPSPredetection = 2 };

  // One tab of the page: its content object and its button object.
  class PreferenceModel {
   public:
    platform::engine::Handle<platform::engine::SceneObject> content;
    platform::engine::Handle<platform::engine::SceneObject> tab;
  };

  // The danger-alert test text shown by the host.
  static constexpr const char* kDangerAlertText = "危险区域，请注意安全！";

  // --- Views of the build switches (read on every call) ---
  // vpsPredetection taken as the enumeration, unchecked (values outside 0..2 select no known pre-check).
  static PredectionType m_PredectionType();
  static bool m_allin2DSwitch();
  static bool m_allin3DSwitch();
  static bool m_CouplingSwitch();
  static bool m_ShowCouplingLog();
  static bool m_MapOffsetSwitch();
  static bool m_ReceiveShadow();
  static bool m_LoadDigital();
  static bool m_LoadRealWorld();
  static bool m_GpsLbsSwitch();

  // --- Static settings, in declaration order, with their start values ---
  static inline bool checkRgbOcclusionConfig = false;
  static constexpr bool kInitialAutoCheckRgbOcclusion = true;
  static inline bool m_autoCheckRgbOcclusion = kInitialAutoCheckRgbOcclusion;
  static inline bool m_SaveFrameData = false;
  static inline std::optional<platform::engine::LocalDateTime> m_StartSaveFrameTime;
  // Coupling timing: x the coupling interval (s), y the retry interval after a failed or low-confidence
  // answer (s), z the confidence below which an answer is not loaded into tracking. Set by InitNoise.
  static inline platform::engine::Vector3 m_PosNoise;
  // Shown and editable on the page; no other reader. Set by InitNoise.
  static inline platform::engine::Vector3 m_QuatNoise;
  static constexpr std::int32_t kInitial3DCheckRangeMax = 10;
  static constexpr std::int32_t kInitial3DCheckRangeMin = 2;
  static inline std::int32_t m_3DCheckRangeMax = kInitial3DCheckRangeMax;
  static inline std::int32_t m_3DCheckRangeMin = kInitial3DCheckRangeMin;
  static inline bool m_SaveCloudPoints = false;
  static inline std::int32_t m_OcclusionAction = 0;
  static inline std::int32_t m_DefaultQuorServiceIndex = 0;
  // Metres from the drawn route beyond which navigation re-plans.
  static constexpr float kInitialNavResetValue = 5.0f;
  static inline float navResetValue = kInitialNavResetValue;
  static inline bool useOnlineCameraIntrinsics = false;

  // Sets the coupling timing from the local hour now: the confidence threshold is 0.3 from 20:00 to
  // midnight, else 0.4, and stays so for the run.
  static void InitNoise();
  // Every static setting back to its start value (what a new start of the app sees).
  static void ResetStatics();

  // --- The page ---
  // Selects the tab of ModelStatic entry `index` (by its label); an index outside the table changes nothing.
  void SetCurPreferenceModel(int index);
  // Hides every tab's "Select" mark and content, then shows those of the tab labelled `key` and makes it
  // current; an unknown label is logged and changes nothing.
  void SetCurPreferenceModel(const std::string& key);

  // Builds the page from its template (see the header comment).
  void Start() override;

  // The tab table: label and content object name, joined by a comma.
  std::vector<std::string> ModelStatic = {"Noise,NoiseModel", "BatteryTest,BatteryTestModel",
                                          "ClearCache,ClearCacheModel"};
  std::map<std::string, PreferenceModel> preferenceModelDic;
  PreferenceModel m_CurPreferenceModel;
  bool m_SRTest = false;
  // The battery-test panel of the page's template.
  platform::engine::Handle<BatteryTest> m_BatteryTest;

 private:
  void BuildTabs();
  void SetupNoiseModel();
  void SetupClearCacheModel();
  void OnClearCache();

  static constexpr bool kInitialShowContent = true;  // the panda, the video and the squirrel
  static inline bool m_ShowPanda = kInitialShowContent;
  static inline bool m_ShowVideo = kInitialShowContent;
  static inline bool m_Showsquirrel = kInitialShowContent;
};
