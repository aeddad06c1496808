#include "ui/UIDebug.h"

#include <cassert>

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Transform.h"
#include "ui/UITemplates.h"

using platform::engine::EngineObject;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::ui::Button;
using platform::ui::Text;

namespace {

// Length of a UTF-8 text in UTF-16 code units: characters beyond the basic plane take two.
std::size_t Utf16Length(const std::string& text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += (c >= 0xF0) ? 2 : 1;
  }
  return units;
}

void LogMissing(const std::string& path) {
  VireLog::LogError("UIDebug Init: the template has no \"" + path + "\"");
}

SceneObject* Check(Button* toggle) {
  Transform* check = toggle ? toggle->transform().Find("Check") : nullptr;
  return check ? &check->gameObject() : nullptr;
}

}  // namespace

void UIDebug::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("UIDebug")) registry.Register<UIDebug>("UIDebug");
}

UIDebug* UIDebug::Instance() {
  if (UIDebug* overlay = _instance.get()) return overlay;
  // Other threads may reach the overlay once it exists; making it is scene work for the main thread.
  assert(platform::engine::Engine::Current().mainThread().IsMainThread() &&
         "UIDebug::Instance creates on the main thread");
  RegisterType();
  Handle<SceneObject> object = UITemplates::Instantiate(kTemplatePath);
  if (!object) object = SceneObject::Create("UIDebug");
  object->SetName("UIDebug");
  UIDebug* overlay = object->GetComponent<UIDebug>();
  if (!overlay) overlay = &object->AddComponent<UIDebug>();
  _instance = Handle<UIDebug>(overlay);
  overlay->Init();
  EngineObject::DontDestroyOnLoad(object.get());
  return overlay;
}

void UIDebug::Init() {
  _instance = Handle<UIDebug>(this);
  Transform* content = transform().Find("Content");
  if (!content) LogMissing("Content");
  m_ContentRoot = content ? Handle<SceneObject>(content->gameObject()) : Handle<SceneObject>();

  auto bindView = [&](const char* name, Handle<SceneObject>& view, Handle<Text>& text) {
    Transform* found = content ? content->Find(name) : nullptr;
    if (!found) {
      LogMissing(std::string("Content/") + name);
      view = {};
      text = {};
      return;
    }
    found->gameObject().SetActive(false);
    view = Handle<SceneObject>(found->gameObject());
    Text* element = UITemplates::Find<Text>(*found, "Viewport/Content/Text");
    if (!element) LogMissing(std::string("Content/") + name + "/Viewport/Content/Text");
    text = element ? Handle<Text>(element) : Handle<Text>();
  };
  bindView("FixedView", m_FixedView, m_FixedViewText);
  bindView("ScrollView", m_ScrollView, m_ScrollViewText);
  logResults_.clear();
  m_TipResults.clear();

  Transform* group = content ? content->Find("ToggleGroup") : nullptr;
  if (!group) LogMissing("Content/ToggleGroup");
  auto bindButton = [&](Transform* at, const std::string& path, auto action) -> Button* {
    Button* button = at ? at->gameObject().GetComponent<Button>() : nullptr;
    if (!button) {
      LogMissing(path);
      return nullptr;
    }
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener([self = Handle<UIDebug>(this), action] {
      if (UIDebug* overlay = self.get()) (overlay->*action)();
    });
    return button;
  };
  Button* scrollToggle = bindButton(group ? group->GetChild(0) : nullptr, "Content/ToggleGroup/<child 0>",
                                    &UIDebug::ToggleScrollView);
  Button* fixedToggle = bindButton(group ? group->GetChild(1) : nullptr, "Content/ToggleGroup/<child 1>",
                                   &UIDebug::ToggleFixedView);
  m_ToggleScrollView = scrollToggle ? Handle<Button>(scrollToggle) : Handle<Button>();
  m_ToggleFixedView = fixedToggle ? Handle<Button>(fixedToggle) : Handle<Button>();
  bindButton(group ? group->Find("ClearLogBtn") : nullptr, "Content/ToggleGroup/ClearLogBtn",
             &UIDebug::ClearLog);
  // The close button hides the overlay.
  Transform* close = content ? content->Find("CloseBtn") : nullptr;
  if (Button* closeButton = close ? close->gameObject().GetComponent<Button>() : nullptr) {
    closeButton->onClick().RemoveAllListeners();
    closeButton->onClick().AddListener([self = Handle<UIDebug>(this)] {
      if (UIDebug* overlay = self.get()) overlay->Show(false);
    });
  } else {
    LogMissing("Content/CloseBtn");
  }
  Show(false);
}

void UIDebug::Log(const std::string& value) {
  VireLog::Log(value);
  auto* engine = platform::engine::Engine::CurrentOrNull();
  if (engine && !engine->mainThread().IsMainThread()) {
    // The list and the views belong to the main thread: the line joins them there.
    engine->mainThread().Post([self = Handle<UIDebug>(this), value] {
      if (UIDebug* overlay = self.get()) overlay->Append(value);
    });
    return;
  }
  Append(value);
}

void UIDebug::Append(const std::string& value) {
  if (Utf16Length(value) > kMaxShownLength) return;
  if (logResults_.size() >= kMaxEntries) logResults_.erase(logResults_.begin());
  logResults_.push_back(value);
  if (SceneObject* view = m_ScrollView.get(); view && view->activeSelf()) SetLogResult();
}

void UIDebug::SetLogResult() {
  logSB.clear();
  for (const std::string& entry : logResults_) {
    logSB += entry;
    logSB += "\n\n";
  }
  if (Text* text = m_ScrollViewText.get()) text->SetText(logSB);
}

void UIDebug::Show(bool tag) {
  SceneObject* content = m_ContentRoot.get();
  if (!tag) {
    if (content) content->SetActive(false);
    return;
  }
  if (content) content->SetActive(true);
  SwitchView(m_ToggleScrollView.get(), m_ScrollView.get(), true);
  SetLogResult();
  SwitchView(m_ToggleFixedView.get(), m_FixedView.get(), true);
  if (Text* text = m_FixedViewText.get()) text->SetText(m_TipResults);
}

void UIDebug::SwitchView(Button* toggle, SceneObject* view, bool on) {
  if (SceneObject* check = Check(toggle)) check->SetActive(on);
  if (view) view->SetActive(on);
}

bool UIDebug::CheckShown(Button* toggle) {
  SceneObject* check = Check(toggle);
  return check && check->activeSelf();
}

void UIDebug::ToggleScrollView() {
  Button* toggle = m_ToggleScrollView.get();
  SwitchView(toggle, m_ScrollView.get(), !CheckShown(toggle));
  SetLogResult();
}

void UIDebug::ToggleFixedView() {
  Button* toggle = m_ToggleFixedView.get();
  SwitchView(toggle, m_FixedView.get(), !CheckShown(toggle));
  if (Text* text = m_FixedViewText.get()) text->SetText(m_TipResults);
}

void UIDebug::ClearLog() {
  logResults_.clear();
  SetLogResult();
}

void UIDebug::CloseAllSubView() {
  for (const char* name : {"QUORoot", "WorldInfoRoot", "PreferenceRoot"}) {
    Transform* view = transform().Find(std::string("Content/") + name);
    if (!view) view = transform().Find(name);
    if (view) view->gameObject().SetActive(false);
  }
  m_ShowAddress = false;
  m_ShowPhotoType = false;
  m_ShowWorldInfo = false;
  m_ShowPreference = false;
}

void UIDebug::OnDestroy() {
  if (_instance.get() == this) _instance = {};
}
