// The main screen: the screen-space layer over the AR view. It owns the full-screen tap layer "Mask" that
// turns a tap on the camera image into a click on virtual content (a ray from the virtual-world camera
// into the clickable-content layer), the destination and building panel, the picture window, the waiting
// image that 3D recognition animates, and it feeds the button bar's download-progress label. It also gates
// the host's scan command: a manual cloud localisation starts only while the screen is ready to scan (SLAM
// tracking, session Ready or Tracking), with no upload in flight and after the cool-down since the last
// accepted scan.
//
// The cool-down runs on a monotonic clock (the engine's real-time clock, milliseconds since the engine
// started), never on the local wall clock: a wall clock set back would otherwise refuse every scan until
// it caught up again, and one set forward would let scans through early.
//
// One instance, made from the built-in template "Prefabs/UI/UILobby" on first use; not kept across scene
// changes. The template's children: "Waiting3D", "Destination" with "Common", "UIBuildingInfo", "Mask",
// "PictureWindow", "Logo", "ScanBtn".
//
// Threads: main thread only (the host's scan command reaches DealOnScan through the main-thread queue).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"

namespace platform::render {
class Sprite;
}
namespace platform::engine {
class Transform;
}
class UIBuildingInfo;
class DigitalPictureWindowControl;

class UILobby : public platform::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/UI/UILobby";
  static constexpr float kTapRayLength = 500.0f;        // units (metres) from the virtual-world camera
  static constexpr std::int32_t kClickableMask = 4096;  // layer 12 only: clickable content
  static constexpr float kLandscapeCommonScale = 1.0f;
  static constexpr float kPortraitCommonScale = 0.4f;

  // The main screen; on first use copies the template, names the copy "UILobby" and runs Init. nullptr
  // (with an error logged) when the template is missing.
  static UILobby* Instance();
  // Registers the component type "UILobby" (idempotent).
  static void RegisterType();
  // The class-wide state back to its start (a new app run, as each test is).
  static void ResetStatics();

  // A cloud localisation may start now (SLAM tracking and session Ready or Tracking); refreshed every
  // frame while the screen exists. Read by the automatic scan and by DealOnScan.
  static inline bool m_ReadyToScan = false;
  // Monotonic time of the last accepted scan: milliseconds of the engine's real-time clock. Meaningful
  // only once hasAcceptedScan is set; a refused scan moves neither.
  static inline double lastScanTime = 0;
  static inline bool hasAcceptedScan = false;

  // The host's "startScan" command: starts a manual cloud localisation when ready, with no upload in
  // flight and the cool-down passed; otherwise only logs why not (nothing goes to the user or the host).
  static void DealOnScan();
  // Milliseconds of the monotonic clock the cool-down is measured on.
  static double MonotonicNowMs();

  // Publishes the instance and binds the children (see the header comment); run once by Instance.
  void Init();
  void Show();
  void Hide();

  // The loader's progress: hides the button bar's loading label when max is 0 or current equals max,
  // otherwise shows the whole percentage current / max x 100 (truncated) followed by "%". The tip is kept.
  void SetDownProgress(float current, float max, const std::string& tip);

  // --- Click handlers of the content click dispatch and the per-location behaviours ---
  void ShowPictureWindow(platform::engine::SceneObject* clicked, int size);
  void ShowDestinationInfo(const std::string& type, bool show);
  void ShowPanoramaInfo(const std::string& type, const std::string& name, bool show);
  void ShowNoNavInfo(const std::string& type, bool show);
  void ObjectSwitch(platform::engine::SceneObject* clicked);

  // The tap on the AR view (the click listener of "Mask").
  void OnMaskClick();

  platform::engine::Handle<platform::engine::SceneObject> waitingEffect;  // "Waiting3D", hidden at start
  std::vector<std::shared_ptr<platform::render::Sprite>> detectSprite;    // waiting-animation frames
  platform::engine::Handle<platform::ui::Button> m_MaskBtn;
  platform::engine::Handle<platform::ui::Button> debugBtn;
  std::function<void()> m_MaskOnClickCallBack;  // one-shot action for the next tap, or none
  float m_DownCurrentProgressValue = 0;
  float m_DownMaxProgressValue = 0;
  std::string m_DownProgressTip;
  platform::engine::Handle<UIBuildingInfo> m_BuildingInfo;
  platform::engine::Handle<platform::engine::SceneObject> destination;
  platform::engine::Handle<platform::engine::Transform> destination_common;
  platform::engine::Handle<DigitalPictureWindowControl> m_PicWindowControl;
  bool bo = false;  // ObjectSwitch's toggle, one flag for the whole screen

  void Update() override;

 private:
  void HideBuildingInfoOnNextTap();

  static inline platform::engine::Handle<UILobby> _instance;
};
