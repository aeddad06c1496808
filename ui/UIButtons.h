// The button bar over the AR view: the download-progress label, a back button whose action the current
// feature supplies, the waiting strip shown while a cloud localisation request is in flight, the debug
// button (wired by the main screen), a scan button that stays hidden and a profiling toggle for
// development builds. It lays itself out for portrait and landscape from one reference size of 2240
// pixels. One instance for the app, made from the built-in template "Prefabs/UI/UIButtons" on first
// use and kept across scene changes.
//
// The template names the objects behind the fields below as paths from the bar's root (fields
// "m_ScanBtn", "m_DebugBtn", "m_ProfilingBtn", "m_BackBtn", "m_LoadingUI", "m_LoadingUIText",
// "m_Grid"); they are bound when the component is created.
//
// Threads: main thread only.
#pragma once

#include <map>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class UIButtons : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { _instance = {}; }
  static constexpr const char* kTemplatePath = "Prefabs/UI/UIButtons";
  static constexpr float kReferenceSize = 2240.0f;  // pixels
  static constexpr float kWaitingSpeed = 300.0f;    // canvas units per second
  static constexpr const char* kProfilerLogFile =
      "/sdcard/Android/data/com.orvane.ostaro/files/myprofiler.raw";
  static constexpr std::int64_t kProfilerMaxMemory = 1073741824;  // bytes (1 GiB)

  enum class ScreenType { landscape = 0, portrait = 1 };

  // The bar; on first use copies the template, names the copy "UIButtons" and keeps it across scene
  // changes. Its initialisation runs when the component is created.
  static UIButtons* Instance();
  // Registers the component type "UIButtons" and its template fields (idempotent).
  static void RegisterType();

  // Sets the loading label's text and shows the label.
  void ShowLoading(const std::string& value);
  void HideLoading();
  // Shows the back button with one click listener running `callback` (none: a click does nothing).
  void ShowBackBtn(std::function<void()> callback);
  // Shows the waiting strip with its picture at (0, 0); nothing when it is already shown.
  void ShowVpsWaittingUI();
  void HideVpsWaittingUI();
  // Lays the bar out for `screenType` (scale factor and anchored positions).
  void ChangeScreen();
  void StarProfiling();
  void StopProfiling();

  platform::engine::Handle<platform::ui::Button> m_ScanBtn;
  platform::engine::Handle<platform::ui::Button> m_DebugBtn;
  platform::engine::Handle<platform::ui::Button> m_ProfilingBtn;
  platform::engine::Handle<platform::ui::Button> m_BackBtn;
  platform::engine::Handle<platform::engine::SceneObject> m_LoadingUI;
  platform::engine::Handle<platform::ui::Text> m_LoadingUIText;
  platform::engine::Handle<platform::ui::RectTransform> m_Grid;
  platform::engine::Handle<platform::engine::SceneObject> m_VPSWaittingUI;
  platform::engine::Handle<platform::ui::RectTransform> m_VPSWaittingImageRect;
  platform::engine::Handle<platform::ui::CanvasScaler> cs;
  bool profiling_running = false;
  ScreenType screenType = ScreenType::portrait;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BindTemplateFields();
  void OnProfilingClick();
  void ShowProfilingSelect();

  // Template field name -> path of its object under the bar's root.
  std::map<std::string, std::string> fieldPaths_;
  static inline platform::engine::Handle<UIButtons> _instance;
};
