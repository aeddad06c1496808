// SceneManager: scenes registered by name (built by code or from data), loaded single (every other
// scene is unloaded; objects kept with DontDestroyOnLoad survive) or additive, the list of loaded
// scenes, the active scene (where new objects go), merging and unloading. Main thread only.
//
// Loads never happen inside the caller: LoadScene and LoadSceneAsync take effect in the scene-load
// phase of the next frame (so a component may load a scene from Update without its object being
// destroyed under it). There the old scenes are unloaded (OnDisable/OnDestroy), the builder runs with
// the new scene as the target of new objects, then Awake/OnEnable of the new objects run, then the
// sceneLoaded listeners, then the operation completes; Start follows in the same frame.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Scene.h"

namespace platform::engine {

class Engine;
class SceneObject;

enum class LoadSceneMode { Single, Additive };

class SceneManager {
 public:
  using Builder = std::function<void(Scene scene)>;
  using LoadedListener = std::function<void(Scene scene, LoadSceneMode mode)>;
  using UnloadedListener = std::function<void(Scene scene)>;

  static constexpr const char* kInitialSceneName = "Untitled";
  static constexpr const char* kKeptSceneName = "DontDestroyOnLoad";

  explicit SceneManager(Engine& engine);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // --- Registration ---------------------------------------------------------------------------------
  void RegisterScene(const std::string& name, Builder builder);
  // {"objects": [tree, ...]} with trees as SceneData reads them.
  void RegisterSceneData(const std::string& name, nlohmann::ordered_json data);
  bool HasScene(std::string_view name) const;

  // --- Loading --------------------------------------------------------------------------------------
  // Loads in the next frame. An unregistered name logs an error and does nothing.
  void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // The same, with an operation that completes once the scene is loaded (a routine can co_await it).
  // nullptr (and an error logged) for an unregistered name.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                 LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys the scene's objects in the next frame. The last loaded scene cannot be unloaded
  // (logged, nullptr).
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

  // --- Loaded scenes --------------------------------------------------------------------------------
  // Loaded scenes in load order (the DontDestroyOnLoad scene is not counted).
  int sceneCount() const;
  Scene GetSceneAt(int index) const;
  std::vector<Scene> loadedScenes() const;
  Scene GetSceneByName(std::string_view name) const;  // first loaded of that name, or invalid
  Scene GetActiveScene() const;
  bool SetActiveScene(Scene scene);  // false for a scene that is not loaded
  // Moves every root of `source` into `destination` and unloads `source` (its objects live on).
  void MergeScenes(Scene source, Scene destination);
  // Moves a root object into another loaded scene.
  void MoveGameObjectToScene(SceneObject& object, Scene scene);

  // --- Events ---------------------------------------------------------------------------------------
  int AddSceneLoadedListener(LoadedListener listener);
  int AddSceneUnloadedListener(UnloadedListener listener);
  void RemoveListener(int id);

  // --- Engine side ----------------------------------------------------------------------------------
  // The frame's scene-load phase: runs pending loads and unloads in request order.
  void ProcessPending();
  bool hasPending() const { return !pending_.empty(); }
  // The scene that receives newly created root objects.
  int creationSceneHandle() const;
  // Scene records: valid, loaded, name, kept scene, template store.
  bool IsValidHandle(int handle) const;
  bool IsLoadedHandle(int handle) const;
  std::string NameOf(int handle) const;
  int keptSceneHandle();  // made on first use
  static constexpr int kTemplateSceneHandle = -1;
  // Runs `fn` with new objects going to scene `handle`.
  void WithCreationScene(int handle, const std::function<void()>& fn);

 private:
  struct Record {
    int handle = 0;
    std::string name;
    bool loaded = true;
  };
  struct Pending {
    bool unload = false;
    std::string name;
    int handle = 0;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::shared_ptr<AsyncOperation> operation;
  };
  void Load(const Pending& p);
  void Unload(int handle);
  Record* FindRecord(int handle);
  const Record* FindRecord(int handle) const;
  int NewRecord(const std::string& name);

  Engine& engine_;
  std::map<std::string, Builder, std::less<>> builders_;
  std::vector<Record> records_;  // loaded scenes in load order, then the kept scene
  std::vector<Pending> pending_;
  int nextHandle_ = 1;
  int activeHandle_ = 0;
  int keptHandle_ = 0;
  std::vector<int> creationStack_;
  int nextListenerId_ = 1;
  std::vector<std::pair<int, LoadedListener>> loadedListeners_;
  std::vector<std::pair<int, UnloadedListener>> unloadedListeners_;
};

}  // namespace platform::engine
