/*
 * Wires a page of buttons and input fields to switches that other code reads. Init fills the empty
 * button handles, then gives each switch button two functions through BindSwitch: one changes the
 * stored switch and applies any side effect, the other reads the state back. A click runs them in
 * that order, so the mark shows what the preferences report after the change, not a copy kept
 * here. The typed fields come last, with ParseAction turning text into a number.
 */
#include "ui/BatteryTest.h"

#include <charconv>
#include <functional>
#include <vector>

#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/InputField.h"
#include "recognition/RgbOcclusionProvider.h"
#include "world/ResourceManager.h"
#include "world/VideoManager.h"
#include "world/WorldControl.h"

using platform::engine::EngineObject;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::ui::Button;
using platform::ui::InputField;

namespace {

// 1 becomes 0, any other value 1.
void Flip(int& value) {
  value = value == 1 ? 0 : 1;
}

void LogMissing(const std::string& name) {
  VireLog::LogError("BatteryTest Init: the page has no \"" + name + "\"");
}

// A null button is skipped, so callers can pass the pointer of an unresolved handle; a button
// without a "Select" child shows no mark.
void ShowSelect(Button* button, bool on) {
  if (!button) return;
  if (Transform* select = button->transform().Find("Select")) select->gameObject().SetActive(on);
}

// Binds a switch button: each click runs `flip`, then its "Select" mark shows `state`.
void BindSwitch(Button* button, std::function<void()> flip, std::function<bool()> state) {
  if (!button) return;
  ShowSelect(button, state());
  // Old listeners go first, so running Init again still leaves one handler per button. With two, a
  // click would flip 1 to 0 and back to 1.
  button->onClick().RemoveAllListeners();
  button->onClick().AddListener([target = Handle<Button>(button), flip = std::move(flip), state] {
    flip();
    ShowSelect(target.get(), state());
  });
}

InputField* FieldUnder(SceneObject* object) {
  return object ? object->GetComponentInChildren<InputField>(true) : nullptr;
}

}  // namespace

void BatteryTest::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("BatteryTest")) registry.Register<BatteryTest>("BatteryTest");
}

int BatteryTest::ParseAction(const std::string& text) {
  int value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes a minus sign but no plus, so one leading plus is stepped over: "+7" gives 7.
  if (begin != end && *begin == '+') ++begin;
  const auto [last, ec] = std::from_chars(begin, end, value);
  // The whole text must be used up: "12" gives 12, but "12a" stops at the letter and gives 0.
  // Empty text, a lone "+" and a number too large for int also give 0.
  if (ec != std::errc() || last != end || begin == end) return 0;
  return value;
}

void BatteryTest::EmptyRoot(SceneObject* root) {
  if (!root) return;
  // The children are listed first, so the destroying loop does not walk the root's own child list
  // while it may change.
  std::vector<SceneObject*> children;
  for (Transform* child : root->transform().children())
    children.push_back(&child->gameObject());
  for (SceneObject* child : children)
    EngineObject::Destroy(child);
  root->SetActive(false);
}

void BatteryTest::Init() {
  // Members the template left empty come from the children of the same names.
  const auto resolve = [&](Handle<Button>& member, const char* name) {
    // A handle already set wins. After a failed lookup the member stays empty and the calls below
    // skip it, so one missing button does not stop the others.
    if (member) return;
    Transform* found = transform().Find(name);
    Button* button = found ? found->gameObject().GetComponent<Button>() : nullptr;
    if (!button) {
      LogMissing(name);
      return;
    }
    member = Handle<Button>(button);
  };
  resolve(m_Detect2dBtn, "Detect2dBtn");
  resolve(m_Detect2dTestBtn, "Detect2dTestBtn");
  resolve(m_Detect3dBtn, "Detect3dBtn");
  resolve(m_Detect3dTestBtn, "Detect3dTestBtn");
  resolve(m_LbsGpsBtn, "LbsGpsBtn");
  resolve(m_LoadRealWorldBtn, "LoadRealWorldBtn");
  resolve(m_LoadDigitalBtn, "LoadDigitalBtn");
  resolve(m_ShowShadowBtn, "ShowShadowBtn");

  BindSwitch(
      m_Detect2dBtn.get(), [] { Flip(VireSwitch::switchData().openRecognition2D); },
      [] { return PreferenceManager::m_allin2DSwitch(); });
  BindSwitch(
      m_Detect3dBtn.get(), [] { Flip(VireSwitch::switchData().openRecognition3D); },
      [] { return PreferenceManager::m_allin3DSwitch(); });
  // The two test buttons do nothing and show no mark.
  ShowSelect(m_Detect2dTestBtn.get(), false);
  ShowSelect(m_Detect3dTestBtn.get(), false);
  BindSwitch(
      m_LbsGpsBtn.get(),
      [] {
        // The flip comes before the preference is read, so the branch acts on the new state.
        // Without a provider the switch still changes and only the start or stop is left out.
        Flip(VireSwitch::switchData().gpsLbsSwitch);
        auto* provider = Virelia::VxApi::VxApiProvider::Instance();
        if (!provider) return;
        if (PreferenceManager::m_GpsLbsSwitch())
          provider->StartGPSServer();
        else
          provider->StopGPSServer();
      },
      [] { return PreferenceManager::m_GpsLbsSwitch(); });
  BindSwitch(
      m_LoadRealWorldBtn.get(),
      [] {
        Flip(VireSwitch::switchData().loadRealWorld);
        if (!PreferenceManager::m_LoadRealWorld()) EmptyRoot(ResourceManager::m_RealWorldRoot.get());
      },
      [] { return PreferenceManager::m_LoadRealWorld(); });
  BindSwitch(
      m_LoadDigitalBtn.get(),
      [] {
        Flip(VireSwitch::switchData().loadDigital);
        if (PreferenceManager::m_LoadDigital()) return;
        // Videos are stopped before the root is emptied, while the objects under it still exist.
        if (auto* videos = EngineObject::FindObjectOfType<VideoManager>(true)) videos->StopAllVideos();
        EmptyRoot(ResourceManager::m_VitualWorldRoot.get());
      },
      [] { return PreferenceManager::m_LoadDigital(); });
  BindSwitch(
      m_ShowShadowBtn.get(),
      [] {
        Flip(VireSwitch::switchData().showShadow);
        WorldControl::SetShadowRealWorld(PreferenceManager::m_ReceiveShadow());
      },
      [] { return PreferenceManager::m_ReceiveShadow(); });

  Transform* occlusion = transform().Find("rgboccbtn");
  Button* occlusionButton = occlusion ? occlusion->gameObject().GetComponent<Button>() : nullptr;
  if (!occlusionButton) LogMissing("rgboccbtn");
  BindSwitch(
      occlusionButton,
      [] {
        // Switched by hand: the checkers no longer start or stop it.
        PreferenceManager::m_autoCheckRgbOcclusion = false;
        PreferenceManager::checkRgbOcclusionConfig = !PreferenceManager::checkRgbOcclusionConfig;
        RgbOcclusionProvider* provider = RgbOcclusionProvider::Instance();
        if (!provider) return;
        if (PreferenceManager::checkRgbOcclusionConfig)
          provider->StartCheckRGBOcclusion();
        else
          provider->StopCheckRGBOcclusion();
      },
      [] { return PreferenceManager::checkRgbOcclusionConfig; });

  Transform* action = transform().Find("rgbaction");
  if (InputField* field = FieldUnder(action ? &action->gameObject() : nullptr)) {
    // The current number is shown without notifying, so filling the field does not write the
    // setting back.
    field->SetTextWithoutNotify(std::to_string(PreferenceManager::m_OcclusionAction));
    field->onValueChanged().RemoveAllListeners();
    // Each edit is stored at once, even half-typed text: an emptied field or a lone "-" sets the
    // action to 0.
    field->onValueChanged().AddListener(
        [](const std::string& text) { PreferenceManager::m_OcclusionAction = ParseAction(text); });
  } else {
    LogMissing("rgbaction");
  }

  Transform* remove = transform().Find("rmdigital");
  InputField* nameField = FieldUnder(remove ? &remove->gameObject() : nullptr);
  Transform* removeAt = remove ? remove->Find("Button") : nullptr;
  Button* removeButton = removeAt ? removeAt->gameObject().GetComponent<Button>() : nullptr;
  // Removal needs both parts. The log names the button's path when only the button is missing,
  // otherwise the parent. This is the last control, so returning skips no other binding.
  if (!nameField || !removeButton) {
    LogMissing(nameField ? "rmdigital/Button" : "rmdigital");
    return;
  }
  removeButton->onClick().RemoveAllListeners();
  removeButton->onClick().AddListener([field = Handle<InputField>(nameField)] {
    InputField* input = field.get();
    if (!input) return;
    WorldControl::FindObjInDigital(input->text(),
                                   [](SceneObject& object) { EngineObject::Destroy(&object); });
  });
}
