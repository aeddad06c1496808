/*
 * Keeps one service object that logs messages and, when the build switch allows it, draws them as
 * boxes or as a notice line. Instance builds the object and runs Init, which binds the template's
 * parts. ShowMessageBox then takes boxes from GetBox, whose pool counts a hidden box as free, and
 * ShowNotice writes the line that a timer later empties through HideNotice. A missing template
 * part is logged and leaves an empty handle or pool, which the later calls check.
 */
#include "ui/UIMessageBox.h"

#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "ui/UITemplates.h"

using platform::engine::EngineObject;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::ui::Button;
using platform::ui::RectTransform;
using platform::ui::Text;

namespace {

bool BoxesDrawn() {
  return VireSwitch::switchData().vireMessageBoxLog != 0;
}

Handle<Text> BindLine(Transform& root, const char* name) {
  Text* line = UITemplates::Find<Text>(root, name);
  if (!line) {
    VireLog::LogError(std::string("UIMessageBox Init: the template has no text element \"") + name + "\"");
    return {};
  }
  line->SetText("");
  line->gameObject().SetActive(true);
  return Handle<Text>(line);
}

}  // namespace

void UIMessageBox::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("UIMessageBox")) registry.Register<UIMessageBox>("UIMessageBox");
}

UIMessageBox* UIMessageBox::Instance() {
  if (UIMessageBox* service = _instance.get()) return service;
  RegisterType();
  Handle<SceneObject> object = UITemplates::Instantiate(kTemplatePath);
  // A bare object still carries the service when the template is missing; Init then logs each part
  // it cannot find.
  if (!object) object = SceneObject::Create("UIMessageBox");
  object->SetName("UIMessageBox");
  UIMessageBox* service = object->GetComponent<UIMessageBox>();
  if (!service) service = &object->AddComponent<UIMessageBox>();
  service->Init();
  EngineObject::DontDestroyOnLoad(object.get());
  return service;
}

void UIMessageBox::Init() {
  _instance = Handle<UIMessageBox>(this);
  // ShowNotice passes this same string to Invoke and CancelInvoke, so the names have to stay
  // equal.
  RegisterMethod("HideNotice", &UIMessageBox::HideNotice);
  m_NormalBoxPool.clear();
  if (Transform* box = transform().Find("NormalClone")) {
    // Hidden means free to GetBox, so the first message uses entry 0 itself and no copy is made.
    box->gameObject().SetActive(false);
    m_NormalBoxPool.emplace_back(box->gameObject());
  } else {
    VireLog::LogError("UIMessageBox Init: the template has no box \"NormalClone\"");
  }
  m_NoticeTip = BindLine(transform(), "NoticeTip");
  m_ErrorTip = BindLine(transform(), "ErrorTip");
}

SceneObject* UIMessageBox::GetBox(Type type) {
  if (type != Type::Normal) return nullptr;
  // Entries whose object was destroyed by someone else are skipped; entry 0 is the model for copies.
  for (const auto& box : m_NormalBoxPool) {
    if (SceneObject* free = box.get(); free && !free->activeSelf()) return free;
  }
  // Entry 0 serves as the model even while it is in use. Once it is destroyed and no other box is
  // free, the result is nullptr and ShowMessageBox draws nothing.
  SceneObject* model = m_NormalBoxPool.empty() ? nullptr : m_NormalBoxPool.front().get();
  if (!model) return nullptr;
  Handle<SceneObject> copy = EngineObject::Instantiate(*model, model->transform().parent());
  if (!copy) return nullptr;
  copy->SetActive(true);
  if (RectTransform* rect = RectTransform::Of(*copy)) rect->SetAnchoredPosition({0.0f, 0.0f});
  m_NormalBoxPool.push_back(copy);
  return copy.get();
}

void UIMessageBox::ShowMessageBox(Type type, const std::string& content, std::function<void(bool)> callback) {
  VireLog::Log(content);
  if (Told) Told(Said::Box, content, BoxesDrawn() && type == Type::Normal);
  if (!BoxesDrawn()) return;
  if (type != Type::Normal) {
    VireLog::LogError("UIMessageBox ShowMessageBox: unknown box type " +
                      std::to_string(static_cast<int>(type)));
    return;
  }
  SceneObject* box = GetBox(type);
  if (!box) return;
  box->SetActive(true);
  if (Text* text = UITemplates::Find<Text>(box->transform(), "Text")) text->SetText(content);
  Button* ok = UITemplates::Find<Button>(box->transform(), "Button");
  if (!ok) {
    VireLog::LogError("UIMessageBox ShowMessageBox: the box has no button \"Button\"");
    return;
  }
  // Boxes are reused, so the previous message's listener has to go, or its callback would run
  // again on this OK.
  ok->onClick().RemoveAllListeners();
  ok->onClick().AddListener([callback = std::move(callback), shown = Handle<SceneObject>(*box)] {
    // The box is still active while the callback runs, so a message shown from inside it gets
    // another box instead of overwriting this one. The handle is read only afterwards, in case the
    // callback destroyed the box.
    if (callback) callback(true);
    if (SceneObject* answered = shown.get()) answered->SetActive(false);
  });
}

void UIMessageBox::ShowNotice(const std::string& content, float duration) {
  Text* line = m_NoticeTip.get();
  const std::string& current = line ? line->text() : std::string();
  if (content == current) return;
  VireLog::Log(content);
  if (Told) Told(Said::Notice, content, BoxesDrawn() && line);
  if (!BoxesDrawn() || !line) return;
  line->SetText(content);
  // Without this an older timer would empty the new text early: a 3 s notice at 0 s and another at
  // 2 s would both end at 3 s, not the second at 5 s.
  CancelInvoke("HideNotice");
  Invoke("HideNotice", duration);
}

void UIMessageBox::HideNotice() {
  if (Text* line = m_NoticeTip.get()) line->SetText("");
}

void UIMessageBox::HideErrorTip() {
  if (Text* line = m_ErrorTip.get()) line->SetText("");
}

void UIMessageBox::OnDestroy() {
  // Only the published instance withdraws itself; destroying a second one leaves the service
  // reachable.
  if (_instance.get() == this) _instance = {};
}
