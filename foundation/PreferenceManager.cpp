/*
 * Answers queries about the build switches, keeps the process-wide settings, and wires a settings
 * page to its template objects by path. The page's Start builds the tabs first, then binds the
 * controls inside the tab contents, and finally initialises the battery panel. From then on
 * control comes from click and text listeners, which write straight into the static settings, the
 * switch data or the log flags that other code reads. Listeners that need the page or a button
 * hold a Handle and test it on each call, because the object may be gone by then. A template
 * object that is not found is logged and skipped, and the rest of the page is still bound.
 */
#include "foundation/PreferenceManager.h"

#include <atomic>
#include <functional>

#include "foundation/AndroidBridge.h"
#include "foundation/GlobalStatic.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/NumberText.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "ui/BatteryTest.h"
#include "ui/UIDebug.h"
#include "world/ResourceManager.h"

using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::engine::Vector3;
using platform::io::NumberText;
using platform::ui::Button;
using platform::ui::InputField;
using platform::ui::Text;

namespace {

// 0 becomes 1, any other value 0.
int Flipped(int value) {
  return value == 0 ? 1 : 0;
}

// The path is logged as given, relative to whatever root the caller searched: a missing
// "SwitchBtn" appears without its "ContentRoot/NoiseModel" prefix.
void LogMissing(const std::string& path) {
  VireLog::LogError("PreferenceManager Start error: " + path + " not found");
}

// Shows the "Select" mark of a toggle button while its setting is on.
void ShowSelect(const SceneObject& button, bool on) {
  // The mark is optional: a button without a "Select" child still works, and nothing is logged.
  if (Transform* select = button.transform().Find("Select")) select->gameObject().SetActive(on);
}

// Binds the button at `path` under `root`: each click runs `flip`, and the "Select" mark shows `state`
// at start and after each click.
void BindToggleButton(Transform& root, const std::string& path, std::function<void()> flip,
                      std::function<bool()> state) {
  Transform* t = root.Find(path);
  Button* button = t ? t->gameObject().GetComponent<Button>() : nullptr;
  if (!button) {
    LogMissing(path);
    return;
  }
  SceneObject& object = t->gameObject();
  // The listener may outlive the button object, so it captures a handle instead of the reference.
  // If the object is gone, the flip still happens and only the mark is skipped.
  platform::engine::Handle<SceneObject> handle(object);
  ShowSelect(object, state());
  button->onClick().AddListener([handle, flip = std::move(flip), state = std::move(state)] {
    // The flip must come before state() is read, or the mark would show the previous value.
    flip();
    if (SceneObject* o = handle.get()) ShowSelect(*o, state());
  });
}

// The three text fields of a noise vector: they start with x, y, z; a change that parses to a number
// other than 0 replaces that component, anything else leaves it.
void BindNoiseFields(Transform& root, const std::string& path, Vector3& noise) {
  // The listeners keep a reference to `noise`, so the vector passed in must outlive the input
  // fields; the callers below pass static members.
  Transform* t = root.Find(path);
  std::vector<InputField*> fields;
  if (t) fields = t->gameObject().GetComponentsInChildren<InputField>(true);
  // The position in the list decides the component: field 0 edits x, field 1 y and field 2 z.
  // Further fields are ignored, and with fewer than three none is bound.
  if (fields.size() < 3) {
    LogMissing(path);
    return;
  }
  // Member pointers let one listener body serve the three components; each listener captures its
  // own pointer by value, not the loop variable.
  float Vector3::*components[3] = {&Vector3::x, &Vector3::y, &Vector3::z};
  for (int i = 0; i < 3; ++i) {
    float Vector3::*component = components[i];
    fields[static_cast<std::size_t>(i)]->SetTextWithoutNotify(NumberText::Format(noise.*component));
    fields[static_cast<std::size_t>(i)]->onValueChanged().AddListener(
        [&noise, component](const std::string& text) {
          // Ignoring 0 keeps half-typed numbers out of the setting: while "0.3" is being typed,
          // the "0" leaves the old value in place and the full text then stores 0.3.
          const std::optional<float> value = NumberText::ParseFloat(text);
          if (value && *value != 0.0f) noise.*component = *value;
        });
  }
}

}  // namespace

// --- Views of the build switches -----------------------------------------------------------------------

PreferenceManager::PredectionType PreferenceManager::m_PredectionType() {
  return static_cast<PredectionType>(VireSwitch::switchData().vpsPredetection);
}
// Only the exact value 1 counts as on; 0, 2 or a negative number reads as off. The other bool
// views below use the same test.
bool PreferenceManager::m_allin2DSwitch() {
  return VireSwitch::switchData().openRecognition2D == 1;
}
bool PreferenceManager::m_allin3DSwitch() {
  return VireSwitch::switchData().openRecognition3D == 1;
}
bool PreferenceManager::m_CouplingSwitch() {
  return VireSwitch::switchData().vpsCoupling == 1;
}
bool PreferenceManager::m_ShowCouplingLog() {
  return VireSwitch::switchData().vpsCouplingLog == 1;
}
bool PreferenceManager::m_MapOffsetSwitch() {
  return VireSwitch::switchData().vpsMapOffset == 1;
}
bool PreferenceManager::m_ReceiveShadow() {
  return VireSwitch::switchData().showShadow == 1;
}
bool PreferenceManager::m_LoadDigital() {
  return VireSwitch::switchData().loadDigital == 1;
}
bool PreferenceManager::m_LoadRealWorld() {
  return VireSwitch::switchData().loadRealWorld == 1;
}
bool PreferenceManager::m_GpsLbsSwitch() {
  return VireSwitch::switchData().gpsLbsSwitch == 1;
}

// --- Static settings -----------------------------------------------------------------------------------

void PreferenceManager::InitNoise() {
  // The hour is read once per call: at 19:59 z becomes 0.4, at 20:00 it becomes 0.3. Another call
  // also overwrites values typed into the page's noise fields.
  const int hour = platform::engine::WallClock::Current()->Now().hour;
  m_PosNoise = Vector3(15.0f, 3.0f, hour >= 20 ? 0.3f : 0.4f);
  m_QuatNoise = Vector3(15.0f, 11.0f, 10.0f);
}

// Leaves the two noise vectors default-constructed, so InitNoise has to run afterwards to give
// them working values. The build switches, the log switches and the page's own members are not
// touched.
void PreferenceManager::ResetStatics() {
  checkRgbOcclusionConfig = false;
  m_autoCheckRgbOcclusion = kInitialAutoCheckRgbOcclusion;
  m_SaveFrameData = false;
  m_StartSaveFrameTime.reset();
  m_PosNoise = Vector3();
  m_QuatNoise = Vector3();
  m_3DCheckRangeMax = kInitial3DCheckRangeMax;
  m_3DCheckRangeMin = kInitial3DCheckRangeMin;
  m_ShowPanda = kInitialShowContent;
  m_ShowVideo = kInitialShowContent;
  m_Showsquirrel = kInitialShowContent;
  m_SaveCloudPoints = false;
  m_OcclusionAction = 0;
  m_DefaultQuorServiceIndex = 0;
  navResetValue = kInitialNavResetValue;
  useOnlineCameraIntrinsics = false;
}

// --- The page ------------------------------------------------------------------------------------------

void PreferenceManager::SetCurPreferenceModel(int index) {
  // The negative test comes first because the cast to an unsigned type would turn -1 into a huge
  // index.
  if (index < 0 || static_cast<std::size_t>(index) >= ModelStatic.size()) {
    VireLog::LogError("PreferenceManager SetCurPreferenceModel error: no tab " + std::to_string(index));
    return;
  }
  const std::string& entry = ModelStatic[static_cast<std::size_t>(index)];
  // The label is the text before the first comma, so index 0 with "Noise,NoiseModel" selects
  // "Noise". An entry without a comma is taken whole, since substr accepts npos as a length.
  SetCurPreferenceModel(entry.substr(0, entry.find(',')));
}

void PreferenceManager::SetCurPreferenceModel(const std::string& key) {
  // The lookup precedes any hiding, so an unknown label leaves the current tab on screen.
  const auto selected = preferenceModelDic.find(key);
  if (selected == preferenceModelDic.end()) {
    VireLog::LogError("PreferenceManager SetCurPreferenceModel error: no tab " + key);
    return;
  }
  // Every tab is hidden, including the selected one, which is shown again below. This way the
  // result does not depend on which tab was current or on how the template was saved.
  for (auto& [label, model] : preferenceModelDic) {
    if (SceneObject* tab = model.tab.get()) ShowSelect(*tab, false);
    if (SceneObject* content = model.content.get()) content->SetActive(false);
  }
  m_CurPreferenceModel = selected->second;
  if (SceneObject* tab = m_CurPreferenceModel.tab.get()) ShowSelect(*tab, true);
  if (SceneObject* content = m_CurPreferenceModel.content.get()) content->SetActive(true);
}

// BuildTabs ends by selecting the first tab, so the controls of the other tabs are bound while
// their contents are inactive.
void PreferenceManager::Start() {
  BuildTabs();
  SetupNoiseModel();
  SetupClearCacheModel();
  // A page made from data names its battery-test panel by carrying it among its children.
  if (!m_BatteryTest)
    if (BatteryTest* found = gameObject().GetComponentInChildren<BatteryTest>(true))
      m_BatteryTest = platform::engine::Handle<BatteryTest>(found);
  if (BatteryTest* battery = m_BatteryTest.get()) battery->Init();
}

void PreferenceManager::BuildTabs() {
  preferenceModelDic.clear();
  Transform* contentRoot = transform().Find("ContentRoot");
  Transform* menuContent = transform().Find("MenuView/Viewport/Content");
  if (!contentRoot || !menuContent) {
    LogMissing(contentRoot ? "MenuView/Viewport/Content" : "ContentRoot");
    return;
  }
  std::vector<SceneObject*> tabs = GlobalStatic::GetChildList(*menuContent);
  // At least one button is required, because the first one serves as the pattern for missing ones.
  if (tabs.empty()) {
    LogMissing("MenuView/Viewport/Content/<tab button>");
    return;
  }
  // The table drives the loop, so template buttons beyond its length keep their state and get no
  // listener.
  for (std::size_t i = 0; i < ModelStatic.size(); ++i) {
    const std::string& entry = ModelStatic[i];
    const std::size_t comma = entry.find(',');
    const std::string label = entry.substr(0, comma);
    const std::string contentName = comma == std::string::npos ? std::string() : entry.substr(comma + 1);

    // Each pass adds at most one button, so tabs[i] exists below. With one template button and
    // three entries, i = 1 and i = 2 each append a copy.
    if (i >= tabs.size()) {
      // The template may carry fewer tab buttons than tabs: copies of the first fill the menu.
      auto copy = platform::engine::EngineObject::Instantiate(*tabs[0], menuContent);
      copy->transform().SetLocalPosition(Vector3(0, 0, 0));
      copy->transform().SetLocalScale(Vector3(1, 1, 1));
      tabs.push_back(copy.get());
    }
    SceneObject& tab = *tabs[i];
    if (Button* button = tab.GetComponent<Button>()) {
      // Clearing first leaves a single click action per tab, even if the button already carried
      // listeners or the tabs are built again.
      button->onClick().RemoveAllListeners();
      // The index is resolved through ModelStatic at click time, so the order of that table must
      // stay as it was when the tabs were built.
      const int index = static_cast<int>(i);
      platform::engine::Handle<PreferenceManager> self(*this);
      button->onClick().AddListener([self, index] {
        if (PreferenceManager* page = self.get()) page->SetCurPreferenceModel(index);
      });
    }
    if (Transform* text = tab.transform().Find("Text")) {
      if (Text* label_text = text->gameObject().GetComponent<Text>()) label_text->SetText(label);
    }
    ShowSelect(tab, false);

    PreferenceModel model;
    model.tab = platform::engine::Handle<SceneObject>(tab);
    // A tab whose content is missing is still registered with an empty handle: clicking it moves
    // the "Select" mark and hides the other contents.
    if (Transform* content = contentRoot->Find(contentName)) {
      model.content = platform::engine::Handle<SceneObject>(content->gameObject());
    } else {
      LogMissing("ContentRoot/" + contentName);
    }
    // The label is the map key, so labels must be unique; of two entries with the same label only
    // the later one could be selected.
    preferenceModelDic[label] = model;
  }
  // Besides marking the first tab, this hides the contents of the others, whatever their state in
  // the template.
  SetCurPreferenceModel(0);
}

void PreferenceManager::SetupNoiseModel() {
  Transform* noise = transform().Find("ContentRoot/NoiseModel");
  if (!noise) {
    LogMissing("ContentRoot/NoiseModel");
    return;
  }
  // The flip writes the shared switch data itself, so callers of m_CouplingSwitch see the new
  // value on their next call.
  BindToggleButton(
      *noise, "SwitchBtn",
      [] { VireSwitch::switchData().vpsCoupling = Flipped(VireSwitch::switchData().vpsCoupling); },
      [] { return m_CouplingSwitch(); });
  BindToggleButton(
      *noise, "openlogBtn",
      [] { VireSwitch::switchData().vpsCouplingLog = Flipped(VireSwitch::switchData().vpsCouplingLog); },
      [] { return m_ShowCouplingLog(); });

  Transform* nav = noise->Find("nav");
  InputField* navField = nav ? nav->gameObject().GetComponentInChildren<InputField>(true) : nullptr;
  if (navField) {
    navField->SetTextWithoutNotify(NumberText::Format(navResetValue));
    // Unlike the noise fields, this one accepts 0, and text that does not parse also stores 0
    // instead of keeping the old distance.
    navField->onValueChanged().AddListener(
        [](const std::string& text) { navResetValue = NumberText::ParseFloat(text).value_or(0.0f); });
  } else {
    LogMissing("nav");
  }

  // The raw pointers refer to static flags, which outlive the listeners. The toggle is a load
  // followed by a store, not one atomic step, so it relies on clicks arriving on a single thread.
  auto bindLogSwitch = [noise](const char* path, std::atomic<bool>* logSwitch) {
    BindToggleButton(
        *noise, path, [logSwitch] { *logSwitch = !logSwitch->load(); },
        [logSwitch] { return logSwitch->load(); });
  };
  bindLogSwitch("updateLogBtn", &VireLog::m_updateLogSwitch);
  bindLogSwitch("testLogBtn", &VireLog::m_testLogSwitch);
  bindLogSwitch("navigationLogBtn", &VireLog::m_navigationLogSwitch);
  bindLogSwitch("detectionLogBtn", &VireLog::m_detectionLogSwitch);

  // The test flag belongs to the page instance, not to a static, so both callbacks reach it
  // through a handle; with the page gone, the mark reads as off.
  platform::engine::Handle<PreferenceManager> self(*this);
  BindToggleButton(
      *noise, "testBtn",
      [self] {
        PreferenceManager* page = self.get();
        if (!page) return;
        // The flag changes first and then picks the host call: turning the test on sends 0 with
        // the warning text, turning it off sends 1 with an empty text.
        page->m_SRTest = !page->m_SRTest;
        if (page->m_SRTest) {
          AndroidBridge::alertDangerous(0, kDangerAlertText);
        } else {
          AndroidBridge::alertDangerous(1, "");
        }
      },
      [self] { return self.get() && self.get()->m_SRTest; });

  // Edits go directly into the static vectors, so a new x or y coupling interval is visible to
  // readers without an apply step.
  BindNoiseFields(*noise, "PosNoise", m_PosNoise);
  BindNoiseFields(*noise, "QuatNoise", m_QuatNoise);
}

// Binds the button to OnClearCache, which closes the debug sub-views before it clears the caches.
void PreferenceManager::SetupClearCacheModel() {
  Transform* t = transform().Find("ContentRoot/ClearCacheModel/ClearCacheBtn");
  Button* button = t ? t->gameObject().GetComponent<Button>() : nullptr;
  if (!button) {
    LogMissing("ContentRoot/ClearCacheModel/ClearCacheBtn");
    return;
  }
  platform::engine::Handle<PreferenceManager> self(*this);
  button->onClick().AddListener([self] {
    if (PreferenceManager* page = self.get()) page->OnClearCache();
  });
}

void PreferenceManager::OnClearCache() {
  // No confirmation is asked: the button is a developer's tool of the debug overlay.
  UIDebug::Instance()->CloseAllSubView();
  ResourceManager::Instance()->ClearCaches();
}
