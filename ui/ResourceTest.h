// The resource test scene's panel: content is loaded and viewed without an AR session. The virtual-world
// camera ("VireCamera") is flown with the on-screen movement pad (UIController under "UIControl"), worlds
// are chosen by hand from the configuration's list or by a typed GPS position, content comes from the
// configured servers or the app's data folder, and the download cache can be cleared. It also writes the
// engine log to files under the app's data folder, whatever the logging switches say.
//
// Children found by name: "CameraInfo", "LoadingInfo", "UIControl", "ToggleGroup" (two buttons with a
// "Check" each), "ClearCacheBtn", "InfoScrollView" (grid "InfoScrollView/Viewport/Content/Grid", rows with
// "InputField" and "Button/Select"), "StartBtn", "rmdigital" (an input field and "rmdigital/Button"),
// "Gps" (the button "Toggle" with "Check", the input fields "InputField1" and "InputField2").
//
// Threads: main thread, except the engine-log handler, which runs on whichever thread logs (one lock for
// the files).
#pragma once

#include <mutex>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Text.h"

class ResourceTest : public platform::engine::Component {
 public:
  // Registers the component type "ResourceTest" (fields "check_gps", "defaultLongitude",
  // "defaultLatitude") for scenes made from data (idempotent).
  static void RegisterType();

  // The default test position typed into "InputField1" and "InputField2" at start: the sample site
  // (degrees), a setting of the scene.
  double defaultLongitude = 121.4375641;
  double defaultLatitude = 31.23573482;

  platform::engine::Handle<platform::engine::SceneObject> m_VireCamera;
  platform::engine::Handle<platform::ui::Text> m_VireInfoText;
  platform::engine::Handle<platform::ui::Text> m_LoadingInfoText;
  double mLongitude = 0;
  double mLatitude = 0;
  bool check_gps = false;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Fills the world picker from the configuration's worlds; marks the stored choice.
  void SetWorldInfos();
  // A row of the world picker was clicked: stores its index, marks it and switches GPS selection off.
  void DealOnWorldInfoSelect(platform::engine::SceneObject& row);

  // The line a log entry appends: "log (" + time + ") ==> " + message + "\ntrace ==>" + trace + "\n".
  static std::string LogEntry(const std::string& time, const std::string& message, const std::string& trace);
  // The file under the data folder a line of `type` goes to ("/log.txt", ...); nullptr for warnings.
  static const char* LogFileOf(platform::engine::LogType type);

 private:
  void HandleLog(const std::string& message, const std::string& stackTrace, platform::engine::LogType type);
  void BindSourceToggles();
  void BindGps();
  void Initialisation();

  int logHandlerId_ = 0;
  std::string logFolder_;
  std::mutex logFileMutex_;
};
