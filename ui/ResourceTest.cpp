/*
 * Drives a test panel for world content. Start sends the engine log to files, ties the controls to
 * class-wide callbacks and switches, and ends in Initialisation, which sets the test values, has
 * the hub load its configuration and fills the world list. After that, clicks and Update do the
 * work: Update shows the camera position and, when enabled, hands the typed position to
 * WorldControl, while a row click stores the world index and then switches. Callbacks that need
 * scene objects hold handles, since static ones can outlive the panel; the log subscription holds
 * the panel itself and ends in OnDestroy.
 */
#include "ui/ResourceTest.h"

#include <fstream>
#include <optional>
#include <vector>

#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/io/NumberText.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "session/LocalTimeText.h"
#include "ui/UIController.h"
#include "world/ResourceLoader.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"
#include "world/YawJudgerVisibleControl.h"

using platform::engine::EngineObject;
using platform::engine::Handle;
using platform::engine::LogType;
using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::engine::Vector3;
using platform::ui::Button;
using platform::ui::InputField;
using platform::ui::Text;

namespace {

constexpr const char* kGrid = "InfoScrollView/Viewport/Content/Grid";

void LogMissing(const std::string& path) {
  VireLog::LogError("ResourceTest Start: the panel has no \"" + path + "\"");
}

SceneObject* Child(SceneObject& object, const char* path) {
  Transform* found = object.transform().Find(path);
  return found ? &found->gameObject() : nullptr;
}

// Logs the path both when the object is absent and when it lacks the component, then returns null,
// so each caller can skip that control while the rest of the panel is still bound.
template <class T>
T* ComponentAt(SceneObject& root, const char* path) {
  SceneObject* object = Child(root, path);
  T* found = object ? object->GetComponent<T>() : nullptr;
  if (!found) LogMissing(path);
  return found;
}

// Accepts null, so callers can pass the result of an emptied handle directly.
void ShowCheck(Button* button, bool on) {
  if (!button) return;
  if (SceneObject* check = Child(button->gameObject(), "Check")) check->SetActive(on);
}

}  // namespace

void ResourceTest::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  // Makes repeated calls harmless: the type and its three scene fields are registered once.
  if (registry.HasType("ResourceTest")) return;
  registry.Register<ResourceTest>("ResourceTest")
      .Field("check_gps", &ResourceTest::check_gps)
      .Field("defaultLongitude", &ResourceTest::defaultLongitude)
      .Field("defaultLatitude", &ResourceTest::defaultLatitude);
}

// The returned name starts with a slash because HandleLog appends it directly to the folder. Null
// means the message is not stored, which is the case for warnings.
const char* ResourceTest::LogFileOf(LogType type) {
  switch (type) {
    case LogType::Log:
      return "/log.txt";
    case LogType::Error:
      return "/error.txt";
    case LogType::Exception:
      return "/exception.txt";
    case LogType::Assert:
      return "/assert.txt";
    case LogType::Warning:
      return nullptr;
  }
  return nullptr;
}

std::string ResourceTest::LogEntry(const std::string& time, const std::string& message,
                                   const std::string& trace) {
  return "log (" + time + ") ==> " + message + "\ntrace ==>" + trace + "\n";
}

void ResourceTest::HandleLog(const std::string& message, const std::string& stackTrace, LogType type) {
  const char* file = LogFileOf(type);
  if (!file) return;
  // "yyyy/MM/dd HH:mm:ss": the log-line time text without its hundredths.
  std::string time = Virelia::Trevane::LocalTimeText();
  // Cuts the separator and the two digits of the hundredths, 22 characters down to 19. The size
  // test keeps the unsigned subtraction from wrapping on a shorter text.
  if (time.size() > 3) time.resize(time.size() - 3);
  std::lock_guard lock(logFileMutex_);
  // A line that cannot be appended is dropped without a report: reporting it would log again.
  std::ofstream out(logFolder_ + file, std::ios::app);
  // The stream is declared after the lock and so closes before the lock is released: an entry is
  // written out completely before another thread can open the same file.
  out << LogEntry(time, message, stackTrace);
}

void ResourceTest::Start() {
  // 1. The engine log into files.
  logFolder_ = platform::engine::Engine::Current().resources().persistentDataPath().string();
  // The folder is set before subscribing because a message may reach HandleLog at once. The
  // handler captures the bare panel pointer, so the id must be kept for OnDestroy.
  logHandlerId_ = platform::engine::EngineLog::Global().Subscribe(
      [this](const std::string& message, const std::string& stackTrace, LogType type) {
        HandleLog(message, stackTrace, type);
      });
  // 2. The relays only log here.
  StaticEventCall::UIMessageBoxCall = [](const std::string& text) {
    VireLog::Log("UIMessageBoxMsg: " + text);
  };
  StaticEventCall::UIDebugLogCall = [](const std::string& text) { VireLog::Log("UIDebugLogMsg: " + text); };
  // 3. The camera and the two labels.
  m_VireCamera = SceneObject::Find("VireCamera");
  if (!m_VireCamera) LogMissing("VireCamera (scene object)");
  m_VireInfoText = Handle<Text>(ComponentAt<Text>(gameObject(), "CameraInfo"));
  m_LoadingInfoText = Handle<Text>(ComponentAt<Text>(gameObject(), "LoadingInfo"));
  // 4. Loading progress.
  ResourceLoader::m_FrameLoadProgressCallBack = [label = m_LoadingInfoText](float current, float maximum,
                                                                            const std::string& text) {
    // The callback is static and may be called after the panel is gone; the emptied label handle
    // then turns it into a no-op.
    if (Text* info = label.get())
      info->SetText(platform::io::NumberText::Format(current) + " " +
                    platform::io::NumberText::Format(maximum) + " " + text);
  };
  // 5. The movement pad moves the camera in its own axes, once a frame while a button is held.
  if (UIController* pad = ComponentAt<UIController>(gameObject(), "UIControl")) {
    pad->Init();
    // Wraps a camera move as a call without arguments. The camera handle is copied here, so
    // m_VireCamera has to be resolved before this point; the object is looked up again at each
    // call.
    const auto onCamera = [camera = m_VireCamera](std::function<void(Transform&)> move) {
      return [camera, move = std::move(move)] {
        if (SceneObject* object = camera.get()) move(object->transform());
      };
    };
    // Every call is one whole step, so 30 frames of holding forward move the camera 30 units.
    UIController::moveforward = onCamera([](Transform& t) { t.Translate(Vector3::forward()); });
    UIController::moveback = onCamera([](Transform& t) { t.Translate(Vector3::back()); });
    // Left and right turn the camera about its up axis by 1 per call instead of shifting it
    // sideways.
    UIController::moveleft = onCamera([](Transform& t) { t.Rotate(Vector3::up(), -1.0f); });
    UIController::moveright = onCamera([](Transform& t) { t.Rotate(Vector3::up(), 1.0f); });
    UIController::moveup = onCamera([](Transform& t) { t.Translate(Vector3::up()); });
    UIController::movedown = onCamera([](Transform& t) { t.Translate(Vector3::down()); });
  }
  // 6. Content from the configured servers or from the app's data folder.
  BindSourceToggles();
  // 7. The whole download cache.
  if (Button* clear = ComponentAt<Button>(gameObject(), "ClearCacheBtn"))
    clear->onClick().AddListener([] {
      if (ResourceManager* hub = ResourceManager::Instance()) hub->ClearCaches();
    });
  // 8. The picker is hidden while the rest is bound; the start button does nothing.
  SceneObject* picker = Child(gameObject(), "InfoScrollView");
  if (!picker) LogMissing("InfoScrollView");
  if (picker) picker->SetActive(false);
  SceneObject* startButton = Child(gameObject(), "StartBtn");
  if (!startButton) LogMissing("StartBtn");
  // 9. Removal of digital objects by name.
  InputField* nameField = ComponentAt<InputField>(gameObject(), "rmdigital");
  // The name is read at the click, not when the button is bound, and each object the search hands
  // to the callback is destroyed.
  if (Button* remove = ComponentAt<Button>(gameObject(), "rmdigital/Button"))
    remove->onClick().AddListener([field = Handle<InputField>(nameField)] {
      if (InputField* input = field.get())
        WorldControl::FindObjInDigital(input->text(),
                                       [](SceneObject& object) { EngineObject::Destroy(&object); });
    });
  // 10, 11. The typed test position.
  BindGps();
  // 12.
  if (picker) picker->SetActive(true);
  if (startButton) startButton->SetActive(false);
  // 13.
  Initialisation();
}

void ResourceTest::BindSourceToggles() {
  SceneObject* group = Child(gameObject(), "ToggleGroup");
  if (!group || group->transform().childCount() < 2) {
    LogMissing("ToggleGroup/<two buttons>");
    return;
  }
  std::vector<Handle<Button>> toggles;
  for (Transform* child : group->transform().children()) {
    Button* button = child->gameObject().GetComponent<Button>();
    ShowCheck(button, false);
    // Every child loses its check mark, but only the first two become the source choice. A child
    // without a Button still takes its place as an empty handle, which the test below catches.
    if (toggles.size() < 2) toggles.emplace_back(button);
  }
  if (!toggles[0] || !toggles[1]) {
    LogMissing("ToggleGroup/<button>");
    return;
  }
  const auto bind = [&toggles](std::size_t pressed, bool testDownload) {
    // The listener copies the handles, because the local vector ends with this function.
    toggles[pressed]->onClick().AddListener([toggles, pressed, testDownload] {
      ResourceManager::m_TestResourcesDownload = testDownload;
      ShowCheck(toggles[pressed].get(), true);
      // With two entries, 1 - pressed is the other one: 0 gives 1 and 1 gives 0, so exactly one
      // stays marked after a click.
      ShowCheck(toggles[1 - pressed].get(), false);
    });
  };
  bind(0, false);
  bind(1, true);
  // The first mark follows the static flag already in force, so binding does not change the
  // source.
  ShowCheck(toggles[ResourceManager::m_TestResourcesDownload ? 1 : 0].get(), true);
}

void ResourceTest::BindGps() {
  if (Button* toggle = ComponentAt<Button>(gameObject(), "Gps/Toggle")) {
    // Shows the value the scene gave check_gps before any click flips it.
    ShowCheck(toggle, check_gps);
    toggle->onClick().AddListener([self = Handle<ResourceTest>(this), button = Handle<Button>(toggle)] {
      ResourceTest* panel = self.get();
      if (!panel) return;
      panel->check_gps = !panel->check_gps;
      ShowCheck(button.get(), panel->check_gps);
    });
  }
  const struct {
    const char* path;
    double ResourceTest::*value;
    double initial;
  } fields[] = {{"Gps/InputField1", &ResourceTest::mLongitude, defaultLongitude},
                {"Gps/InputField2", &ResourceTest::mLatitude, defaultLatitude}};
  for (const auto& f : fields) {
    InputField* input = ComponentAt<InputField>(gameObject(), f.path);
    if (!input) continue;
    input->onValueChanged().AddListener(
        [self = Handle<ResourceTest>(this), value = f.value](const std::string& text) {
          ResourceTest* panel = self.get();
          const std::optional<double> parsed = platform::io::NumberText::ParseDouble(text);
          // Text that is not a number, or 0, keeps the position in force.
          if (panel && parsed && *parsed != 0.0) panel->*value = *parsed;
        });
    // Written after the listener is added, so a change event raised by this default also reaches
    // the position. A default of 0 would be ignored by the listener like a typed 0.
    input->SetText(platform::io::NumberText::Format(f.initial));
  }
}

void ResourceTest::Initialisation() {
  YawJudgerVisibleControl::callback = [] { VireLog::LogError("11111"); };
  WorldControl::check_lodLow_model = true;
  // The switches are set before the hub is asked to load, so loading already runs under the test
  // values.
  VireSwitch::switchData().cloudService = 0;
  VireLog::m_UseLog = true;
  ResourceManager::m_ShowRealWorld = true;
  if (ResourceManager* hub = ResourceManager::Instance()) {
    hub->LoadMaterials();
    hub->LoadConfig();
  }
  SetWorldInfos();
}

void ResourceTest::Update() {
  SceneObject* camera = m_VireCamera.get();
  // Without a camera the frame ends here, and the position check below is not made either.
  if (!camera) return;
  if (Text* info = m_VireInfoText.get()) info->SetText(camera->transform().position().ToString(1));
  if (check_gps)
    if (WorldControl* worlds = WorldControl::Instance())
      worlds->AutoCheckWorldInfoList(mLongitude, mLatitude, WorldControl::visible_range);
}

void ResourceTest::OnDestroy() {
  // The id 0 stands for no subscription, so a panel destroyed before Start has nothing to undo.
  // Otherwise the log would keep calling into a destroyed panel.
  if (logHandlerId_ != 0) platform::engine::EngineLog::Global().Unsubscribe(logHandlerId_);
  logHandlerId_ = 0;
}

void ResourceTest::SetWorldInfos() {
  const auto config = ResourceManager::m_GameConfig;
  const std::size_t count = config ? config->WorldInfos.size() : 0;
  // Leaves the grid untouched when there is no configuration or it lists no worlds.
  if (count == 0) {
    StaticEventCall::AddMessageBoxMsg("WorldInfo为空");
    return;
  }
  Transform* grid = transform().Find(kGrid);
  if (!grid || grid->childCount() == 0) {
    LogMissing(std::string(kGrid) + "/<row>");
    return;
  }
  const auto bindRow = [this](SceneObject& row) {
    Button* button = nullptr;
    if (SceneObject* object = Child(row, "Button")) button = object->GetComponent<Button>();
    if (!button) {
      LogMissing(std::string(kGrid) + "/<row>/Button");
      return;
    }
    // Keeps one listener per row when a row is bound again; with two, a single click would switch
    // the world twice.
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener([self = Handle<ResourceTest>(this), target = Handle<SceneObject>(&row)] {
      ResourceTest* panel = self.get();
      SceneObject* clicked = target.get();
      if (panel && clicked) panel->DealOnWorldInfoSelect(*clicked);
    });
  };
  SceneObject& rowTemplate = grid->GetChild(0)->gameObject();
  // The first row is both the template and the entry of world 0. The loop below binds only the
  // copies, so this one is bound here.
  bindRow(rowTemplate);
  const int rows = static_cast<int>(count);
  while (grid->childCount() < rows) {
    Handle<SceneObject> copy = EngineObject::Instantiate(rowTemplate, grid);
    // A failed copy leaves the child count unchanged, and without the break the loop would never
    // end. The later loops therefore also stop at the real child count.
    if (!copy) break;
    copy->transform().SetLocalScale(Vector3::one());
    bindRow(*copy);
    copy->SetActive(true);
  }
  // Surplus rows are hidden, not destroyed: with 3 rows and 2 worlds, the row at index 2 goes
  // inactive.
  for (int i = rows; i < grid->childCount(); ++i)
    grid->GetChild(i)->gameObject().SetActive(false);
  for (int i = 0; i < rows && i < grid->childCount(); ++i) {
    SceneObject* field = Child(grid->GetChild(i)->gameObject(), "InputField");
    if (auto* input = field ? field->GetComponent<InputField>() : nullptr)
      input->SetText(config->WorldInfos[static_cast<std::size_t>(i)].name);
  }
  // The initial marking only marks: the world choice stays as it is.
  const int selected = ResourceManager::m_DefaultWorldInfoIndex;
  for (int i = 0; i < rows && i < grid->childCount(); ++i)
    if (SceneObject* mark = Child(grid->GetChild(i)->gameObject(), "Button/Select"))
      mark->SetActive(i == selected);
}

void ResourceTest::DealOnWorldInfoSelect(SceneObject& row) {
  const auto config = ResourceManager::m_GameConfig;
  const int count = config ? static_cast<int>(config->WorldInfos.size()) : 0;
  Transform* grid = row.transform().parent();
  if (!grid) return;
  for (int i = 0; i < count && i < grid->childCount(); ++i) {
    Transform* child = grid->GetChild(i);
    // The row's place among the grid's children is its world index, so the grid must keep the
    // order of WorldInfos. Clicking the third row stores 2, marks that row and clears the others.
    const bool isRow = child == &row.transform();
    if (isRow) ResourceManager::m_DefaultWorldInfoIndex = i;
    if (SceneObject* mark = Child(child->gameObject(), "Button/Select")) mark->SetActive(isRow);
  }
  WorldControl::Instance();
  // Comes after the loop so that the switch finds the newly stored index.
  WorldControl::SwitchDefaultWorldInfo();
}
