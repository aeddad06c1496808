// The app's two scenes as data over the component registry: the start scene "OstaroStart" (only the start
// manager) and the AR scene "Trevane" (session driver, data provider, session manager, location-service
// provider and host-link starter on "Trevane", the background camera "ARCamera" with the background
// renderer and the screen recording, the virtual-world camera "VireCamera" with its after-render step
// (occlusion composite and capture hook), the background switch, the handset-angle checker, the settings
// page "PreferenceRoot" with the tab buttons and controls it binds by name, closed at start, and the photo
// tool "TakePhoto" with the watermark).
// Register the component types and both scenes with the engine before loading the start scene.
//
// Threads: main thread.
#pragma once

#include <nlohmann/json.hpp>

namespace platform::engine {
class SceneManager;
}

class TrevaneScenes {
 public:
  static constexpr const char* kStartSceneName = "OstaroStart";
  static constexpr const char* kArSceneName = "Trevane";
  static constexpr const char* kSettingsPageName = "PreferenceRoot";
  // The layer of the anchored recognition effects, the only one the detection camera draws.
  static constexpr int kDetectEffectLayer = 14;

  TrevaneScenes() = delete;

  // Registers every component type the two scenes name (once; later calls do nothing).
  static void RegisterComponentTypes();
  // The scene descriptions as SceneData reads them.
  static nlohmann::ordered_json StartSceneData();
  static nlohmann::ordered_json ArSceneData();
  // The settings page of the AR scene: its own canvas carrying the page and every object its start binds
  // ("MenuView/Viewport/Content" with one tab button, "ContentRoot" with the three tab contents).
  static nlohmann::ordered_json SettingsPageData();
  // Registers the types and both scenes with `scenes`.
  static void Register(platform::engine::SceneManager& scenes);
};
