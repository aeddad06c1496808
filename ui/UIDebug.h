// The debug overlay of the AR view: one object for the app, made from the built-in template
// "Prefabs/UI/UIDebug" on first use and kept across scene changes. Here its shell (the content root, the
// log view and the tip view with their toggles, the clear and close buttons) and its on-screen log: the
// eleven most recent lines that components leave for developers.
//
// Threads: main thread (Instance creates the overlay there), except Log, which any thread may call (a line
// from another thread is logged at once and reaches the list on the main thread, in the next frame's queue
// step).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/VxGPSLocation.h"
#include "foundation/VxLbsEvent.h"
#include "foundation/VxOrientation.h"
#include "foundation/VxSensorEvent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/WallClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "sdk/Pose.h"
#include "session/ImageTime.h"
#include "session/SlamCameraIntrinsics.h"

// What the debug overlay's save of the frame capture did: nothing yet, wrote `file`, found no frame to
// write, or could not write `file` (`why`).
struct FrameDataOutcome {
  enum class Kind { NotSaved, Written, NothingCaptured, Failed };
  Kind kind = Kind::NotSaved;
  std::string file;
  std::string why;
};

class UIDebug : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    _instance = {};
    triggerHongbaoyu = false;
    m_FrameDataOutcome = {};
  }
  static constexpr const char* kTemplatePath = "Prefabs/UI/UIDebug";
  static constexpr std::size_t kMaxShownLength = 200;  // UTF-16 code units; longer lines are only logged
  static constexpr std::size_t kMaxEntries = 11;

  // The overlay; on first use copies the template, names the copy "UIDebug", runs Init and keeps it
  // across scene changes. Without a template the log list is still kept (nothing to show it on).
  static UIDebug* Instance();
  // Registers the component type "UIDebug" for templates made from data (idempotent).
  static void RegisterType();

  // Binds the content root, the two views (hidden), the toggles, the clear and close buttons; empties
  // the list and the tip text; hides the content.
  void Init();
  // Passes the line to the log facade and, unless it is longer than 200 UTF-16 code units, appends it
  // to the list (dropping the oldest beyond eleven); rebuilds the log view while it is shown.
  void Log(const std::string& value);
  // Joins every entry, each followed by "\n\n", into the log view's text.
  void SetLogResult();
  // false hides the content root only; true shows it with both views switched on.
  void Show(bool tag);

  // --- Sub-views, pickers and the tip block ---

  // Hides the sub-views "QUORoot", "WorldInfoRoot" and "PreferenceRoot" and clears their shown flags. The
  // app's settings page lives in the AR scene on a canvas of its own and is shown and hidden with
  // "PreferenceRoot".
  void CloseAllSubView();
  // Flips triggerHongbaoyu and hands the new value to the red-envelope component's test trigger.
  void TriggerHongbaoyu();
  // Keeps `value` as the tip text and shows it while the tip view is shown.
  void Tip(const std::string& value);
  // True while the tip view and the overlay content are both shown.
  bool TipActive() const;
  // Extra lines for the next tip block (dropped at the end of a frame in which the tip view is hidden).
  void AddFrameLogs(const std::string& log);
  // Prints the text to the engine log.
  void ShowPoseData(const std::string& text);
  // Fills the three pickers from the configuration: positioning services, content servers, worlds.
  void SetDefaultData();
  void SetQUOAddresses();
  void SetResourceAddresses();
  void SetWorldInfos();
  // Marks the clicked row of a picker and stores its index as the picker's selection; the world picker
  // also switches GPS-based world choice off.
  void DealOnQUOAddressSelect(platform::engine::SceneObject& row);
  void DealOnResourceAddressSelect(platform::engine::SceneObject& row);
  void DealOnWorldInfoSelect(platform::engine::SceneObject& row);
  // The tip block of this frame: both cameras' poses, the handset angle, the SLAM status, the extra lines.
  void RefreshFrameLogs();

  platform::engine::Handle<platform::engine::SceneObject> m_QUORoot;
  platform::engine::Handle<platform::engine::SceneObject> m_WorldInfoRoot;
  platform::engine::Handle<platform::engine::SceneObject> m_PreferenceRoot;
  platform::engine::Handle<platform::engine::SceneObject> m_ExitGame;
  bool m_ShowAddress = false;
  bool m_ShowPhotoType = false;
  bool m_ShowWorldInfo = false;
  bool m_ShowPreference = false;
  std::string extra_framelogs;
  std::string rfSb;  // reused for every tip block
  // The state of the red-envelope test trigger; alternates with each press, starting with true.
  static inline bool triggerHongbaoyu = false;

  // --- Frame-data capture (only while PreferenceManager::m_SaveFrameData is on) ---

  // One localisation answer: the frame time stamp (ns) current when it arrived, whether the request was a
  // manual or automatic scan, the answer's status (None 0, Success 1, Fail 2) and its raw text.
  struct QuorReceiveData {
    std::int64_t downLoadTime = 0;
    bool isFirst = false;
    int status = 0;
    std::string result;
  };
  // One AR frame as a localisation request would carry it. Times: time stamps in ns, the image's local
  // clock time in ms (texts); poses in the SLAM frame (metres).
  struct FrameData {
    std::int64_t timeStamp = 0;
    std::string imageTimeStamp;  // kept, not written
    std::string imageUTCTime;
    OrvaneARSDK::Pose slamPose2;  // the SLAM pose at the newest GPS fix; kept, not written
    OrvaneARSDK::Pose slamPose;
    Virelia::VxApi::VxLbsEvent lbs;
    Virelia::VxApi::VxGPSLocation gps;
    Virelia::Trevane::SlamCameraIntrinsics cameraIntrinsics;
    Virelia::VxApi::VxOrientation orientation;
    Virelia::VxApi::VxSensorEvent rotationVector;
    int displayRotation = 0;
    QuorReceiveData quorData;  // never filled: answers are kept in m_SaveQuorDataDic
  };

  // Stores one frame while capture is on; the first stored frame fixes the capture start time. Main thread.
  void AddFrameData(std::int64_t timeStamp, const Virelia::Trevane::ImageTime& imageTime,
                    const OrvaneARSDK::Pose& slam, const Virelia::VxApi::VxLbsEvent& lbs,
                    const Virelia::VxApi::VxGPSLocation& gps,
                    const Virelia::Trevane::SlamCameraIntrinsics& cameraIntrinsics, int displayRotation,
                    const Virelia::VxApi::VxOrientation& orientation,
                    const Virelia::VxApi::VxSensorEvent& rotationVector, const OrvaneARSDK::Pose& slam2);
  // Records an answer under its upload time (the request's camera frame time stamp, ns), replacing an
  // earlier one with the same key. The caller tests the capture switch. Main thread.
  void AddSaveQuorData(std::int64_t uploadtime, std::int64_t downloadtime, int status,
                       const std::string& result, bool isFirst);
  // Writes the capture file "Frames_<yyyyMMddHHmm of the start>.txt" into the log folder, once per run and
  // only while capture is on; with no frame stored there is nothing to name the file after and nothing is
  // written. Runs at quit and when the overlay is destroyed, whichever comes first. Its outcome is kept in
  // m_FrameDataOutcome.
  void SaveFrameData();
  // What SaveFrameData did in this run. Class-wide, since the overlay may be gone by the time the run
  // reports it.
  using FrameDataOutcome = ::FrameDataOutcome;
  static inline FrameDataOutcome m_FrameDataOutcome;
  // The file's text for the stored frames and answers, with the indoor-location interface version that
  // decides where the floor values come from.
  std::string FrameDataText(int lbsVersion) const;
  // "Frames_" + the start time as yyyyMMddHHmm.
  static std::string FrameFileName(const platform::engine::LocalDateTime& start);

  std::vector<FrameData> m_SaveFrameDataList;
  std::map<std::int64_t, QuorReceiveData> m_SaveQuorDataDic;
  bool m_SavedFrameData = false;

  // The shown entries, oldest first.
  const std::vector<std::string>& m_LogResults() const { return logResults_; }

  platform::engine::Handle<platform::engine::SceneObject> m_ContentRoot;
  platform::engine::Handle<platform::engine::SceneObject> m_ScrollView;
  platform::engine::Handle<platform::ui::Text> m_ScrollViewText;
  platform::engine::Handle<platform::engine::SceneObject> m_FixedView;
  platform::engine::Handle<platform::ui::Text> m_FixedViewText;
  // The text last given to the tip view.
  std::string m_TipResults;
  platform::engine::Handle<platform::ui::Button> m_ToggleScrollView;
  platform::engine::Handle<platform::ui::Button> m_ToggleFixedView;

  void Start() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  // Switches a view and its toggle's "Check" mark to `on`.
  static void SwitchView(platform::ui::Button* toggle, platform::engine::SceneObject* view, bool on);
  static bool CheckShown(platform::ui::Button* toggle);
  void ToggleScrollView();
  void ToggleFixedView();
  void ClearLog();
  void Append(const std::string& value);
  // Binds a button found at `path` under the content root to `action` (an error line when missing).
  void BindContentButton(const std::string& path, void (UIDebug::*action)());
  void ToggleSubView(platform::engine::SceneObject* view, bool& shown);
  void ToggleAddress();
  void ToggleWorldInfo();
  void TogglePreference();
  void ToggleRealWorld();
  // One picker (see SetQUOAddresses): entry names, the grid path under its sub-view, the empty text, the
  // selected index and the row action.
  void FillPicker(const std::vector<std::string>& names, platform::engine::SceneObject* view,
                  const char* gridPath, const char* emptyText, int selected,
                  void (UIDebug::*select)(platform::engine::SceneObject&));
  // Marks `row` among the first `count` children of its grid; its index when found, else -1.
  static int MarkRow(platform::engine::SceneObject& row, std::size_t count);
  platform::engine::Routine RefreshAtEndOfFrame();

  static inline platform::engine::Handle<UIDebug> _instance;
  std::vector<std::string> logResults_;
  std::string logSB;  // reused for every rebuild of the log view
};
