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

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class UIDebug : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { _instance = {}; }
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

  // Hides the sub-views "QUORoot", "WorldInfoRoot" and "PreferenceRoot" (when the overlay carries them) and
  // clears their shown flags.
  void CloseAllSubView();
  bool m_ShowAddress = false;
  bool m_ShowPhotoType = false;
  bool m_ShowWorldInfo = false;
  bool m_ShowPreference = false;

  // One localisation answer kept for the frame-capture files: frame time stamps (ns) of the request's
  // snapshot and of the frame the answer arrived in, the answer status, the raw answer, and whether the
  // request was a manual or automatic scan.
  struct QuorReceiveData {
    std::int64_t uploadtime = 0;
    std::int64_t downloadtime = 0;
    int status = 0;
    std::string result;
    bool isFirst = false;
  };
  // Records an answer under its upload time, replacing an earlier one with the same key. The caller tests
  // the frame-capture switch. Main thread.
  void AddSaveQuorData(std::int64_t uploadtime, std::int64_t downloadtime, int status,
                       const std::string& result, bool isFirst) {
    quorReceiveDataDic[uploadtime] = QuorReceiveData{uploadtime, downloadtime, status, result, isFirst};
  }
  std::map<std::int64_t, QuorReceiveData> quorReceiveDataDic;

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

  void OnDestroy() override;

 private:
  // Switches a view and its toggle's "Check" mark to `on`.
  static void SwitchView(platform::ui::Button* toggle, platform::engine::SceneObject* view, bool on);
  static bool CheckShown(platform::ui::Button* toggle);
  void ToggleScrollView();
  void ToggleFixedView();
  void ClearLog();
  void Append(const std::string& value);

  static inline platform::engine::Handle<UIDebug> _instance;
  std::vector<std::string> logResults_;
  std::string logSB;  // reused for every rebuild of the log view
};
