/*
 * Runs the button bar that stays alive across scenes: scan, debug, profiling and back buttons, a
 * loading label and a waiting strip. Instance registers the type, builds the bar from its template
 * and keeps a single handle to it. The template supplies object paths, which Awake turns into
 * handles before it sets the starting state. Update then follows the screen's orientation and
 * moves the strip's picture, while the show and hide methods switch single elements and accept
 * missing ones.
 */
#include "ui/UIButtons.h"

#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Profiler.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "ui/UITemplates.h"

using platform::engine::Engine;
using platform::engine::EngineObject;
using platform::engine::Handle;
using platform::engine::Profiler;
using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::engine::Vector2;
using platform::ui::Button;
using platform::ui::CanvasScaler;
using platform::ui::RectTransform;
using platform::ui::Text;

namespace {

// These names must match those BindTemplateFields asks for. A field missing here gets no setter,
// so its path is not stored and the binding reports it as not set.
constexpr const char* kTemplateFields[] = {"m_ScanBtn",   "m_DebugBtn",      "m_ProfilingBtn", "m_BackBtn",
                                           "m_LoadingUI", "m_LoadingUIText", "m_Grid"};

void SetShown(SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

template <class T>
SceneObject* ObjectOf(const Handle<T>& handle) {
  T* component = handle.get();
  return component ? &component->gameObject() : nullptr;
}

void SetPosition(RectTransform* rect, Vector2 position) {
  if (rect) rect->SetAnchoredPosition(position);
}

}  // namespace

void UIButtons::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("UIButtons")) return;
  auto type = registry.Register<UIButtons>("UIButtons");
  for (const char* field : kTemplateFields) {
    // Only the path is stored; the object is looked up later, in BindTemplateFields. The setter
    // owns a copy of the name.
    type.Field(field, [name = std::string(field)](UIButtons& bar, const nlohmann::ordered_json& path) {
      bar.fieldPaths_[name] = path.get<std::string>();
    });
  }
}

UIButtons* UIButtons::Instance() {
  // The handle is empty once the bar has been destroyed, and the next call then builds a new one.
  if (UIButtons* bar = _instance.get()) return bar;
  // Has to come before Instantiate, so that the template's component and its fields are known.
  RegisterType();
  Handle<SceneObject> object = UITemplates::Instantiate(kTemplatePath);
  // Without a template a bare object takes its place. Its fields stay unbound, which the methods
  // below tolerate.
  if (!object) object = SceneObject::Create("UIButtons");
  object->SetName("UIButtons");
  UIButtons* bar = object->GetComponent<UIButtons>();
  // The template may already carry the component; it is added only when missing, so there is one
  // bar per object.
  if (!bar) bar = &object->AddComponent<UIButtons>();
  _instance = Handle<UIButtons>(bar);
  EngineObject::DontDestroyOnLoad(object.get());
  return bar;
}

void UIButtons::BindTemplateFields() {
  // Separates two failures in the log: the template gives no path for the field, or the path leads
  // to no object. Both yield nullptr. An empty path means the bar's own object.
  auto find = [this](const char* field) -> Transform* {
    const auto path = fieldPaths_.find(field);
    if (path == fieldPaths_.end()) {
      VireLog::LogError(std::string("UIButtons: the template does not set ") + field);
      return nullptr;
    }
    Transform* found = path->second.empty() ? &transform() : transform().Find(path->second);
    if (!found) VireLog::LogError(std::string("UIButtons: no object \"") + path->second + "\" for " + field);
    return found;
  };
  // An object without a Button gives an empty handle and no log entry.
  auto button = [&](const char* field) {
    Transform* at = find(field);
    return Handle<Button>(at ? at->gameObject().GetComponent<Button>() : nullptr);
  };
  m_ScanBtn = button("m_ScanBtn");
  m_DebugBtn = button("m_DebugBtn");
  m_ProfilingBtn = button("m_ProfilingBtn");
  m_BackBtn = button("m_BackBtn");
  Transform* loading = find("m_LoadingUI");
  m_LoadingUI = Handle<SceneObject>(loading ? &loading->gameObject() : nullptr);
  Transform* loadingText = find("m_LoadingUIText");
  m_LoadingUIText = Handle<Text>(loadingText ? loadingText->gameObject().GetComponent<Text>() : nullptr);
  Transform* grid = find("m_Grid");
  m_Grid = Handle<RectTransform>(grid ? RectTransform::Of(grid->gameObject()) : nullptr);
}

void UIButtons::Awake() {
  // Also set here, so that a bar that wakes without a call to Instance is found by it.
  _instance = Handle<UIButtons>(this);
  BindTemplateFields();

  // 1. The waiting strip and its moving picture.
  Transform* strip = transform().Find("UIVPSWaitting");
  if (!strip) VireLog::LogError("UIButtons: the template has no \"UIVPSWaitting\"");
  m_VPSWaittingUI = Handle<SceneObject>(strip ? &strip->gameObject() : nullptr);
  Transform* picture = strip ? strip->Find("Image") : nullptr;
  m_VPSWaittingImageRect =
      Handle<RectTransform>(picture ? RectTransform::Of(picture->gameObject()) : nullptr);
  HideVpsWaittingUI();

  // 2. The profiling toggle, shown only in builds that ask for it.
  if (Button* profiling = m_ProfilingBtn.get()) {
    profiling->onClick().AddListener([self = Handle<UIButtons>(this)] {
      if (UIButtons* bar = self.get()) bar->OnProfilingClick();
    });
    ShowProfilingSelect();
    // The button is wired in either case; the switch decides only whether it can be seen.
    profiling->gameObject().SetActive(VireSwitch::switchData().profilingBtn == 1);
  }

  // 3. Back, scan and loading start hidden.
  SetShown(ObjectOf(m_BackBtn), false);
  SetShown(ObjectOf(m_ScanBtn), false);
  SetShown(m_LoadingUI.get(), false);

  // 4. Portrait layout.
  cs = Handle<CanvasScaler>(gameObject().GetComponent<CanvasScaler>());
  // Portrait is a starting assumption. On a wider screen the first Update notices the difference
  // and lays the bar out again. The scaler is bound first because ChangeScreen uses it.
  screenType = ScreenType::portrait;
  ChangeScreen();
}

void UIButtons::Update() {
  const platform::engine::Screen& screen = Engine::Current().screen();
  // Equal width and height count as portrait.
  const ScreenType now = screen.height() < screen.width() ? ScreenType::landscape : ScreenType::portrait;
  if (now != screenType) {
    screenType = now;
    ChangeScreen();
  }
  SceneObject* strip = m_VPSWaittingUI.get();
  RectTransform* picture = m_VPSWaittingImageRect.get();
  if (strip && strip->activeSelf() && picture) {
    Vector2 position = picture->anchoredPosition();
    // Scaled by the frame time, so the speed does not depend on the frame rate. On a screen 1000
    // pixels wide the picture starts again at 0 once it has passed 1200.
    position.x += Engine::Current().clock().deltaTime() * kWaitingSpeed;
    // The screen width in pixels is compared with the canvas value as it is.
    if (position.x > 1.2f * static_cast<float>(screen.width())) position.x = 0.0f;
    picture->SetAnchoredPosition(position);
  }
}

void UIButtons::ChangeScreen() {
  const platform::engine::Screen& screen = Engine::Current().screen();
  const float w = static_cast<float>(screen.width());
  const float h = static_cast<float>(screen.height());
  const bool portrait = screenType == ScreenType::portrait;
  // The scale comes from the height in portrait and the width in landscape. Dividing pixels by g
  // gives canvas units: with w = 1080 and g = 1.5, the grid's portrait x is 0.925 * 1080 / 1.5 =
  // 666.
  const float g = (portrait ? h : w) / kReferenceSize;
  if (CanvasScaler* scaler = cs.get()) {
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->SetScaleFactor(g);
  }
  RectTransform* loading = m_LoadingUI ? RectTransform::Of(*m_LoadingUI) : nullptr;
  RectTransform* back = m_BackBtn ? RectTransform::Of(m_BackBtn->gameObject()) : nullptr;
  // Along the side that sets the scale, the canvas length is always kReferenceSize, so fixed
  // numbers do there. The other side varies with the device and is placed by a fraction of its
  // length.
  if (portrait) {
    SetPosition(m_Grid.get(), {0.925f * w / g, 1680.0f});
    SetPosition(loading, {0.5f * w / g, 2049.6f});
    SetPosition(back, {0.1f * w / g, 2016.0f});
  } else {
    SetPosition(m_Grid.get(), {1792.0f, 0.94f * h / g});
    SetPosition(loading, {1120.0f, 0.82f * h / g});
    SetPosition(back, {112.0f, 0.81f * h / g});
  }
}

void UIButtons::ShowLoading(const std::string& value) {
  // The text is set before the label appears, so an earlier message does not flash up.
  if (Text* text = m_LoadingUIText.get()) text->SetText(value);
  if (SceneObject* label = m_LoadingUI.get(); label && !label->activeSelf()) label->SetActive(true);
}

void UIButtons::HideLoading() {
  if (SceneObject* label = m_LoadingUI.get(); label && label->activeSelf()) label->SetActive(false);
}

void UIButtons::ShowBackBtn(std::function<void()> callback) {
  Button* back = m_BackBtn.get();
  if (!back) return;
  back->gameObject().SetActive(true);
  // Leaves one callback at a time: the latest caller replaces the one before. A tap does not hide
  // the button.
  back->onClick().RemoveAllListeners();
  back->onClick().AddListener([callback = std::move(callback)] {
    if (callback) callback();
  });
}

void UIButtons::ShowVpsWaittingUI() {
  SceneObject* strip = m_VPSWaittingUI.get();
  // Returns while the strip is already shown, so repeated calls neither throw the picture back to
  // the start nor fill the log.
  if (!strip || strip->activeSelf()) return;
  VireLog::Log("show vps waitting ui!!!");
  SetPosition(m_VPSWaittingImageRect.get(), {0.0f, 0.0f});
  strip->SetActive(true);
}

void UIButtons::HideVpsWaittingUI() {
  SceneObject* strip = m_VPSWaittingUI.get();
  if (!strip || !strip->activeSelf()) return;
  VireLog::Log("hide vps waitting ui!!!");
  strip->SetActive(false);
}

void UIButtons::OnProfilingClick() {
  // Flipped first, because both the "Select" mark and the choice below read the new value.
  profiling_running = !profiling_running;
  ShowProfilingSelect();
  if (profiling_running)
    StarProfiling();
  else
    StopProfiling();
}

void UIButtons::ShowProfilingSelect() {
  Button* profiling = m_ProfilingBtn.get();
  Transform* select = profiling ? profiling->transform().Find("Select") : nullptr;
  if (select) select->gameObject().SetActive(profiling_running);
}

void UIButtons::StarProfiling() {
  // The log file is named before recording is switched on; StopProfiling goes the other way and
  // clears the name last.
  Profiler::SetLogFile(kProfilerLogFile);
  Profiler::SetEnableBinaryLog(true);
  Profiler::SetEnabled(true);
  Profiler::SetMaxUsedMemory(kProfilerMaxMemory);
}

void UIButtons::StopProfiling() {
  Profiler::SetEnabled(false);
  Profiler::SetEnableBinaryLog(false);
  Profiler::SetLogFile("");
}

void UIButtons::OnDestroy() {
  // Only the registered bar clears the handle, so destroying another one does not unregister the
  // bar in use.
  if (_instance.get() == this) _instance = {};
}
