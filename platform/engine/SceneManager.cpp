/*
 * Keeps a table of scene records and a queue of load and unload requests, which ProcessPending
 * carries out later. A load makes a record, runs the registered builder with that record's handle
 * on top of the creation stack, and then calls the loaded listeners. An unload destroys the roots
 * carrying the scene's handle, calls the unloaded listeners and erases the record. Records are
 * found by integer handle, and the kept scene shares the table but is skipped when loaded scenes
 * are counted or listed. Inserting or erasing a record can move the others, so code holds on to
 * handles, not Record pointers, across such steps.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {

// The initial scene gets a record directly, without a registered builder, so handle 1 is active
// before the first load.
SceneManager::SceneManager(Engine& engine) : engine_(engine) {
  activeHandle_ = NewRecord(kInitialSceneName);
}

SceneManager::~SceneManager() = default;

// With no kept scene keptHandle_ is 0, which no record carries, so the search ends at end() and
// the record is appended. With records 1 and 2, where 2 is the kept scene, a new handle 3 gives
// the order 1, 3, 2. The insert can invalidate pointers from FindRecord.
int SceneManager::NewRecord(const std::string& name) {
  const int handle = nextHandle_++;
  // Loaded scenes stay in load order ahead of the kept scene.
  auto pos = std::find_if(records_.begin(), records_.end(),
                          [&](const Record& r) { return r.handle == keptHandle_; });
  records_.insert(pos, Record{handle, name, true});
  return handle;
}

SceneManager::Record* SceneManager::FindRecord(int handle) {
  auto it =
      std::find_if(records_.begin(), records_.end(), [&](const Record& r) { return r.handle == handle; });
  return it == records_.end() ? nullptr : &*it;
}

const SceneManager::Record* SceneManager::FindRecord(int handle) const {
  auto it =
      std::find_if(records_.begin(), records_.end(), [&](const Record& r) { return r.handle == handle; });
  return it == records_.end() ? nullptr : &*it;
}

// --- Registration -----------------------------------------------------------------------------------

void SceneManager::RegisterScene(const std::string& name, Builder builder) {
  builders_[name] = std::move(builder);
}

void SceneManager::RegisterSceneData(const std::string& name, nlohmann::ordered_json data) {
  // The scene argument can be ignored because Load has already made that scene the target for new
  // objects. The data stays inside the builder, so the scene can be loaded repeatedly.
  RegisterScene(name, [data = std::move(data)](Scene) { SceneData::BuildAll(data); });
}

bool SceneManager::HasScene(std::string_view name) const {
  return builders_.find(name) != builders_.end();
}

// --- Loading ----------------------------------------------------------------------------------------

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  LoadSceneAsync(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  if (!HasScene(name)) {
    engine_.log().LogError("Scene '" + name + "' couldn't be loaded because it is not registered");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  // The handle stays 0 because a load gets its handle only when Load creates the record.
  pending_.push_back(Pending{false, name, 0, mode, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
  const Record* r = FindRecord(scene.handle());
  if (!r || r->handle == keptHandle_) {
    engine_.log().LogError("UnloadSceneAsync: the scene is not loaded");
    return nullptr;
  }
  // This check sees only the present state; queued unloads are not counted, so ProcessPending
  // checks again.
  if (sceneCount() <= 1) {
    engine_.log().LogError("Unloading the last loaded scene '" + r->name + "' is not supported");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  // The handle picks the scene even when several share a name; the name is carried for the error
  // message.
  pending_.push_back(Pending{true, r->name, r->handle, LoadSceneMode::Additive, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  return UnloadSceneAsync(GetSceneByName(name));
}

void SceneManager::ProcessPending() {
  // Loads requested by the builders or listeners below wait for the next frame.
  std::vector<Pending> work = std::move(pending_);
  pending_.clear();
  std::vector<Pending> held;
  for (const Pending& p : work) {
    if (!p.unload && p.operation && !p.operation->allowSceneActivation()) {
      // Ready, waiting for activation; later requests keep their order behind it.
      p.operation->SetProgress(0.9f);
      held.push_back(p);
      continue;
    }
    if (p.unload) {
      // Earlier requests in the same pass may have changed the count. With scenes A and B loaded,
      // unloading both passes the check at request time twice, but here A goes first and B is then
      // refused as the last one.
      if (FindRecord(p.handle) && sceneCount() > 1) {
        Unload(p.handle);
      } else if (FindRecord(p.handle)) {
        engine_.log().LogError("Unloading the last loaded scene '" + p.name + "' is not supported");
      }
    } else {
      Load(p);
    }
    if (p.operation) p.operation->Complete();
  }
  // Held loads go in front of requests queued during this pass, so the older ones are looked at
  // first next time.
  pending_.insert(pending_.begin(), held.begin(), held.end());
}

void SceneManager::Unload(int handle) {
  Record* r = FindRecord(handle);
  if (!r) return;
  // Cleared before anything is destroyed, so callbacks no longer find this scene through
  // sceneCount, loadedScenes or GetSceneByName, while NameOf still answers.
  r->loaded = false;
  // Roots of the scene, in creation order; their children go with them.
  std::vector<Handle<SceneObject>> roots;
  for (const auto& o : engine_.objects()) {
    if (o && !o->transform().parent() && o->sceneHandle_ == handle) roots.emplace_back(o.get());
  }
  for (const auto& h : roots) {
    if (h) engine_.DestroyObjectNow(*h);
  }
  const Scene scene(handle);
  // Listeners still see the scene's name; the record goes after them.
  auto listeners = unloadedListeners_;
  for (const auto& [id, fn] : listeners)
    engine_.SafeCall("sceneUnloaded", [&, &fn = fn] { fn(scene); });
  records_.erase(
      std::remove_if(records_.begin(), records_.end(), [&](const Record& x) { return x.handle == handle; }),
      records_.end());
  // The first remaining scene in load order takes over, or 0 if none is left. Load in Single mode
  // and MergeScenes set the active scene beforehand, so this step does nothing for them.
  if (activeHandle_ == handle) {
    activeHandle_ = 0;
    for (const Record& x : records_) {
      if (x.handle != keptHandle_) {
        activeHandle_ = x.handle;
        break;
      }
    }
  }
}

void SceneManager::Load(const Pending& p) {
  auto it = builders_.find(p.name);
  if (it == builders_.end()) return;
  // Copied so that the builder can register its own scene name again without destroying the
  // function that is running.
  const Builder builder = it->second;
  if (p.mode == LoadSceneMode::Single) {
    // Collected before NewRecord so the new scene is not among them, and as handles because Unload
    // erases from records_. With scene 1 and kept scene 2, the list is 1; scene 3 is added and
    // made active, then 1 is unloaded, leaving 3, 2.
    std::vector<int> old;
    for (const Record& r : records_) {
      if (r.handle != keptHandle_) old.push_back(r.handle);
    }
    // The new record exists before the old ones go, so there is always an active scene.
    const int handle = NewRecord(p.name);
    activeHandle_ = handle;
    for (int h : old)
      Unload(h);
    engine_.WithAwakeDeferred([&] { WithCreationScene(handle, [&] { builder(Scene(handle)); }); });
    auto listeners = loadedListeners_;
    for (const auto& [id, fn] : listeners) {
      engine_.SafeCall("sceneLoaded", [&, &fn = fn] { fn(Scene(handle), p.mode); });
    }
    return;
  }
  // An additive load leaves the other scenes and activeHandle_ alone; new objects go to this scene
  // only while its builder runs.
  const int handle = NewRecord(p.name);
  engine_.WithAwakeDeferred([&] { WithCreationScene(handle, [&] { builder(Scene(handle)); }); });
  auto listeners = loadedListeners_;
  for (const auto& [id, fn] : listeners)
    engine_.SafeCall("sceneLoaded", [&, &fn = fn] { fn(Scene(handle), p.mode); });
}

// --- Loaded scenes ----------------------------------------------------------------------------------

int SceneManager::sceneCount() const {
  int n = 0;
  for (const Record& r : records_)
    n += (r.handle != keptHandle_ && r.loaded) ? 1 : 0;
  return n;
}

std::vector<Scene> SceneManager::loadedScenes() const {
  std::vector<Scene> out;
  for (const Record& r : records_) {
    if (r.handle != keptHandle_ && r.loaded) out.emplace_back(r.handle);
  }
  return out;
}

// The index counts loaded scenes without the kept one; an index outside the range gives an invalid
// Scene.
Scene SceneManager::GetSceneAt(int index) const {
  const std::vector<Scene> scenes = loadedScenes();
  if (index < 0 || index >= static_cast<int>(scenes.size())) return Scene();
  return scenes[static_cast<std::size_t>(index)];
}

Scene SceneManager::GetSceneByName(std::string_view name) const {
  for (const Record& r : records_) {
    if (r.handle != keptHandle_ && r.loaded && r.name == name) return Scene(r.handle);
  }
  return Scene();
}

Scene SceneManager::GetActiveScene() const {
  return Scene(activeHandle_);
}

// Refuses the kept scene and a scene in the middle of unloading, as well as unknown handles.
bool SceneManager::SetActiveScene(Scene scene) {
  const Record* r = FindRecord(scene.handle());
  if (!r || !r->loaded || r->handle == keptHandle_) return false;
  activeHandle_ = r->handle;
  return true;
}

void SceneManager::MergeScenes(Scene source, Scene destination) {
  const Record* from = FindRecord(source.handle());
  const Record* to = FindRecord(destination.handle());
  if (!from || !to || from == to || from->handle == keptHandle_ || to->handle == keptHandle_) {
    engine_.log().LogError("MergeScenes: both scenes must be loaded and different");
    return;
  }
  // Copied out because Unload erases the record that `from` points to.
  const int src = from->handle;
  for (const auto& o : engine_.objects()) {
    // Only roots need a new handle, since children take their scene from their root.
    if (o && !o->transform().parent() && o->sceneHandle_ == src) o->sceneHandle_ = destination.handle();
  }
  // Done before Unload, which would otherwise activate the first remaining scene instead of the
  // destination.
  if (activeHandle_ == src) activeHandle_ = destination.handle();
  Unload(src);  // nothing left to destroy
}

void SceneManager::MoveGameObjectToScene(SceneObject& object, Scene scene) {
  const Record* r = FindRecord(scene.handle());
  if (!r || !r->loaded) {
    engine_.log().LogError("MoveGameObjectToScene: the scene is not loaded");
    return;
  }
  if (object.transform().parent()) {
    engine_.log().LogError("MoveGameObjectToScene: only root objects can be moved ('" + object.name() + "')");
    return;
  }
  // Templates are left where they are, without an error.
  if (object.isTemplate()) return;
  object.sceneHandle_ = r->handle;
}

// --- Events -----------------------------------------------------------------------------------------

int SceneManager::AddSceneLoadedListener(LoadedListener listener) {
  const int id = nextListenerId_++;
  loadedListeners_.emplace_back(id, std::move(listener));
  return id;
}

int SceneManager::AddSceneUnloadedListener(UnloadedListener listener) {
  const int id = nextListenerId_++;
  unloadedListeners_.emplace_back(id, std::move(listener));
  return id;
}

// Both lists draw ids from one counter, so an id matches at most one entry. An unknown id changes
// nothing.
void SceneManager::RemoveListener(int id) {
  std::erase_if(loadedListeners_, [&](const auto& p) { return p.first == id; });
  std::erase_if(unloadedListeners_, [&](const auto& p) { return p.first == id; });
}

// --- Engine side ------------------------------------------------------------------------------------

int SceneManager::creationSceneHandle() const {
  return creationStack_.empty() ? activeHandle_ : creationStack_.back();
}

// Stays true while a scene is unloading, until its record is erased; IsLoadedHandle turns false at
// the start of that.
bool SceneManager::IsValidHandle(int handle) const {
  return handle != 0 && FindRecord(handle) != nullptr;
}

bool SceneManager::IsLoadedHandle(int handle) const {
  const Record* r = FindRecord(handle);
  return r && r->loaded;
}

std::string SceneManager::NameOf(int handle) const {
  const Record* r = FindRecord(handle);
  return r ? r->name : std::string();
}

int SceneManager::keptSceneHandle() {
  if (keptHandle_ == 0) {
    keptHandle_ = nextHandle_++;
    // Appended at the end; NewRecord then inserts ahead of it, which keeps it last.
    records_.push_back(Record{keptHandle_, kKeptSceneName, true});
  }
  return keptHandle_;
}

void SceneManager::WithCreationScene(int handle, const std::function<void()>& fn) {
  creationStack_.push_back(handle);
  // The handle is popped on an exception too; left behind, it would keep drawing later objects
  // into this scene.
  try {
    fn();
  } catch (...) {
    creationStack_.pop_back();
    throw;
  }
  creationStack_.pop_back();
}

}  // namespace platform::engine
