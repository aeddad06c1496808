// The developer test scenes, as scene data: "ResourceTest" (the virtual-world camera flown with the
// movement pad over content loaded by hand), "WorldTest" (content with the real overlay, message boxes,
// click dispatcher and main screen, without an AR session), "CloudServiceTest" (the cloud-service test
// panel) and "LimitCpuTest" (the CPU-limit panel with the location-service provider). No scene of the app
// loads them; a developer build, or a test, registers and loads them by name.
//
// Threads: main thread.
#pragma once

#include <nlohmann/json.hpp>

namespace platform::engine {
class SceneManager;
}

class TestScenes {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr const char* kResourceTestScene = "ResourceTest";
  static constexpr const char* kWorldTestScene = "WorldTest";
  static constexpr const char* kCloudServiceTestScene = "CloudServiceTest";
  static constexpr const char* kLimitCpuTestScene = "LimitCpuTest";

  // The component types the scenes carry (idempotent).
  static void RegisterComponentTypes();
  // Registers the four scenes (and their component types) with `scenes`.
  static void Register(platform::engine::SceneManager& scenes);

  static Json ResourceTestSceneData();
  static Json WorldTestSceneData();
  static Json CloudServiceTestSceneData();
  static Json LimitCpuTestSceneData();
};
