// The app's two scenes as data over the component registry: the start scene "OstaroStart" (only the start
// manager) and the AR scene "Trevane" (session driver, data provider, session manager, location-service
// provider, host-link starter, settings page, the background camera "ARCamera" with the background
// renderer, the virtual-world camera "VireCamera", the background switch and the handset-angle checker).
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

  TrevaneScenes() = delete;

  // Registers every component type the two scenes name (once; later calls do nothing).
  static void RegisterComponentTypes();
  // The scene descriptions as SceneData reads them.
  static nlohmann::ordered_json StartSceneData();
  static nlohmann::ordered_json ArSceneData();
  // Registers the types and both scenes with `scenes`.
  static void Register(platform::engine::SceneManager& scenes);
};
