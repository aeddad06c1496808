/*
 * Runs the on-screen debug overlay: a scrolling log, a per-frame block of camera and tracking
 * values, pickers for server and world choices, and a capture of frame data written out as one
 * text. Instance builds the overlay and Init binds the template's children, after which button
 * clicks call member functions through handles. Start fills the pickers and launches the
 * end-of-frame refresh. Log lines from other threads are posted to the main thread before they
 * touch the list or the views. Captured frames gather in a list, answers in a map keyed by upload
 * time, and SaveFrameData joins the two at quit or destruction.
 */
#include "ui/UIDebug.h"

#include <array>
#include <cassert>
#include <cstdio>
#include <exception>

#include "foundation/GlobalStatic.h"
#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Transform.h"
#include "platform/io/NumberText.h"
#include "platform/ui/InputField.h"
#include "session/QuorData.h"
#include "session/SlamSessionStatus.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireCameraCom.h"
#include "session/VireSessionManager.h"
#include "session/VireliaUtil.h"
#include "ui/FrameDataWriter.h"
#include "ui/RedPackageInterface.h"
#include "ui/UIMessageBox.h"
#include "ui/UITemplates.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

using platform::engine::EngineObject;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::io::NumberText;
using platform::ui::Button;
using platform::ui::Text;
using Virelia::Trevane::SlamSessionStatus;

namespace {

// Length of a UTF-8 text in UTF-16 code units: characters beyond the basic plane take two.
std::size_t Utf16Length(const std::string& text) {
  // Counts lead bytes only. A text of one ASCII letter, one two-byte letter and one four-byte
  // emoji has 7 bytes and gives 1 + 1 + 2 = 4 units.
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

// The active flag of this "Check" child is the only record of whether a toggle is on; CheckShown
// reads it and SwitchView writes it. A null toggle or a missing child gives null.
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
  // Once an overlay is registered, calls end here and never reach the main-thread assertion below.
  if (UIDebug* overlay = _instance.get()) return overlay;
  // Other threads may reach the overlay once it exists; making it is scene work for the main thread.
  assert(platform::engine::Engine::Current().mainThread().IsMainThread() &&
         "UIDebug::Instance creates on the main thread");
  RegisterType();
  Handle<SceneObject> object = UITemplates::Instantiate(kTemplatePath);
  // Without a template the overlay is a bare object: Init logs each path it can't find and leaves
  // the handles empty. The other methods test their handles before use, so log lines are still
  // collected.
  if (!object) object = SceneObject::Create("UIDebug");
  object->SetName("UIDebug");
  UIDebug* overlay = object->GetComponent<UIDebug>();
  // A template that carries the component keeps its own; a second one is never added.
  if (!overlay) overlay = &object->AddComponent<UIDebug>();
  _instance = Handle<UIDebug>(overlay);
  overlay->Init();
  EngineObject::DontDestroyOnLoad(object.get());
  return overlay;
}

void UIDebug::Init() {
  // Registering here as well makes an overlay initialised without Instance() the one that
  // Instance() returns from then on.
  _instance = Handle<UIDebug>(this);
  Transform* content = transform().Find("Content");
  if (!content) LogMissing("Content");
  m_ContentRoot = content ? Handle<SceneObject>(content->gameObject()) : Handle<SceneObject>();

  // Binds a view together with its text element. A missing view empties both handles, while a view
  // without the text keeps its own handle and loses only the text. A view that is found starts
  // closed, until Show(true) or its toggle opens it.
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
  // Shared by the buttons of the toggle group. It returns null after logging the path when the
  // object or its Button is absent, so callers can pass a null transform straight in.
  auto bindButton = [&](Transform* at, const std::string& path, auto action) -> Button* {
    Button* button = at ? at->gameObject().GetComponent<Button>() : nullptr;
    if (!button) {
      LogMissing(path);
      return nullptr;
    }
    // Old listeners go first, so running Init again leaves one action per click. With two toggle
    // listeners a click would switch the view on and straight off again.
    button->onClick().RemoveAllListeners();
    // The listener holds a handle rather than `this` and resolves it at click time, so a click
    // does nothing once the handle no longer yields an overlay.
    button->onClick().AddListener([self = Handle<UIDebug>(this), action] {
      if (UIDebug* overlay = self.get()) (overlay->*action)();
    });
    return button;
  };
  // The two view toggles are found by position, not by name: child 0 drives the scroll view and
  // child 1 the fixed view. Reordering the group in the template would swap their actions.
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

  // The sub-views start closed; their buttons open one at a time.
  auto bindSubView = [&](const char* name) {
    Transform* found = content ? content->Find(name) : nullptr;
    if (!found) {
      LogMissing(std::string("Content/") + name);
      return Handle<SceneObject>();
    }
    found->gameObject().SetActive(false);
    return Handle<SceneObject>(found->gameObject());
  };
  m_QUORoot = bindSubView("QUORoot");
  m_WorldInfoRoot = bindSubView("WorldInfoRoot");
  m_PreferenceRoot = bindSubView("PreferenceRoot");
  Transform* exit = content ? content->Find("ExitBtn") : nullptr;
  if (!exit) LogMissing("Content/ExitBtn");
  m_ExitGame = exit ? Handle<SceneObject>(exit->gameObject()) : Handle<SceneObject>();
  // These bindings start from m_ContentRoot, so they must come after that handle is set at the top
  // of Init.
  BindContentButton("Buttons/WorldInfoBtn", &UIDebug::ToggleWorldInfo);
  BindContentButton("Buttons/AddressBtn", &UIDebug::ToggleAddress);
  BindContentButton("Buttons/PreferenceBtn", &UIDebug::TogglePreference);
  BindContentButton("Buttons/RealWorldBtn", &UIDebug::ToggleRealWorld);
  BindContentButton("hongbaoyu", &UIDebug::TriggerHongbaoyu);
  // "ExitBtn" has no action.
  m_ShowAddress = m_ShowPhotoType = m_ShowWorldInfo = m_ShowPreference = false;
  // Hides only the content root. The component's own object is left as it is, and Show(true) can
  // bring the content back.
  Show(false);
}

void UIDebug::Log(const std::string& value) {
  // The line goes to VireLog first, on the calling thread and at full length, so it is written
  // there even if the overlay later drops it.
  VireLog::Log(value);
  auto* engine = platform::engine::Engine::CurrentOrNull();
  if (engine && !engine->mainThread().IsMainThread()) {
    // The list and the views belong to the main thread: the line joins them there.
    engine->mainThread().Post([self = Handle<UIDebug>(this), value] {
      if (UIDebug* overlay = self.get()) overlay->Append(value);
    });
    return;
  }
  // Reached on the main thread, and also when there is no current engine, in which case there is
  // no queue to post to.
  Append(value);
}

void UIDebug::Append(const std::string& value) {
  // An entry that is too long is left out whole, not cut. The limit counts UTF-16 units, so a text
  // of four-byte characters reaches it at half as many characters as a text of ASCII letters.
  if (Utf16Length(value) > kMaxShownLength) return;
  // Makes room before adding, so the list never grows beyond kMaxEntries; the entry lost is the
  // oldest one.
  if (logResults_.size() >= kMaxEntries) logResults_.erase(logResults_.begin());
  logResults_.push_back(value);
  // The text is rebuilt only while the scroll view's own flag is on. Lines that arrive while it is
  // off are kept in the list, and ToggleScrollView or Show puts them on screen.
  if (SceneObject* view = m_ScrollView.get(); view && view->activeSelf()) SetLogResult();
}

// Rebuilds the whole text from the list, so the removal of an old entry needs no special handling.
// Entries "a" and "b" give "a", a blank line, "b" and a blank line. An empty list gives an empty
// text, which is how ClearLog wipes the view.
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
    // The two views and their check marks keep their own flags while the content is hidden, which
    // is why TipActive has to look at the content root as well.
    if (content) content->SetActive(false);
    return;
  }
  if (content) content->SetActive(true);
  // Opening the overlay turns both views on whatever their toggles said before, then refills their
  // texts, since lines and tips may have come in meanwhile.
  SwitchView(m_ToggleScrollView.get(), m_ScrollView.get(), true);
  SetLogResult();
  SwitchView(m_ToggleFixedView.get(), m_FixedView.get(), true);
  if (Text* text = m_FixedViewText.get()) text->SetText(m_TipResults);
}

// Sets the check mark and the view together so that they can't drift apart; either may be null and
// is then skipped.
void UIDebug::SwitchView(Button* toggle, SceneObject* view, bool on) {
  if (SceneObject* check = Check(toggle)) check->SetActive(on);
  if (view) view->SetActive(on);
}

// A toggle without a check mark counts as off, so clicking it always asks for the view to be
// shown.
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

// --- Sub-views ------------------------------------------------------------------------------------------

namespace {

// The app keeps its settings page in the AR scene, on a canvas of its own; the preference sub-view stands
// for it, so the page is shown and hidden with the sub-view.
void ShowSettingsPage(bool on) {
  auto* page = EngineObject::FindObjectOfType<PreferenceManager>(true);
  // SetActive is called only when the state really changes; with no page in the scene the call
  // does nothing.
  if (page && page->gameObject().activeSelf() != on) page->gameObject().SetActive(on);
}

SceneObject* Child(SceneObject& object, const char* path) {
  Transform* found = object.transform().Find(path);
  return found ? &found->gameObject() : nullptr;
}

template <class Entry>
std::vector<std::string> NamesOf(const std::vector<Entry>& entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const Entry& entry : entries)
    names.push_back(entry.name);
  return names;
}

}  // namespace

// Same wiring as the toggle group, but the path is taken relative to the content root. A null root
// takes the same route as a missing button: it is logged and nothing is bound.
void UIDebug::BindContentButton(const std::string& path, void (UIDebug::*action)()) {
  Transform* content = m_ContentRoot ? &m_ContentRoot->transform() : nullptr;
  Transform* at = content ? content->Find(path) : nullptr;
  Button* button = at ? at->gameObject().GetComponent<Button>() : nullptr;
  if (!button) {
    LogMissing("Content/" + path);
    return;
  }
  button->onClick().RemoveAllListeners();
  button->onClick().AddListener([self = Handle<UIDebug>(this), action] {
    if (UIDebug* overlay = self.get()) (overlay->*action)();
  });
}

// Puts the roots, the settings page and the flags back to closed in one step. Callers rely on this
// to keep at most one sub-view open, and must read any flag they need beforehand.
void UIDebug::CloseAllSubView() {
  for (SceneObject* view : {m_QUORoot.get(), m_WorldInfoRoot.get(), m_PreferenceRoot.get()})
    if (view) view->SetActive(false);
  ShowSettingsPage(false);
  m_ShowAddress = false;
  m_ShowPhotoType = false;
  m_ShowWorldInfo = false;
  m_ShowPreference = false;
}

void UIDebug::ToggleSubView(SceneObject* view, bool& shown) {
  // `shown` refers to one of the flags that CloseAllSubView clears, so its old value must be saved
  // first. With the address view open, clicking its button saves true and ends at false, closed.
  // Clicking the world-info button instead saves false, closes the address view and ends at true,
  // open.
  const bool wasOpen = shown;
  CloseAllSubView();
  shown = !wasOpen;
  if (view) view->SetActive(shown);
}

void UIDebug::ToggleAddress() {
  ToggleSubView(m_QUORoot.get(), m_ShowAddress);
}

void UIDebug::ToggleWorldInfo() {
  ToggleSubView(m_WorldInfoRoot.get(), m_ShowWorldInfo);
}

void UIDebug::TogglePreference() {
  ToggleSubView(m_PreferenceRoot.get(), m_ShowPreference);
  // CloseAllSubView has already hidden the page, so it is shown again only if the toggle ended in
  // the open state.
  ShowSettingsPage(m_ShowPreference);
}

void UIDebug::ToggleRealWorld() {
  CloseAllSubView();
  // The flag is flipped before it is passed on, so ShowRealWorld receives the new state.
  ResourceManager::m_ShowRealWorld = !ResourceManager::m_ShowRealWorld;
  WorldControl::Instance();
  WorldControl::ShowRealWorld(ResourceManager::m_ShowRealWorld);
}

void UIDebug::TriggerHongbaoyu() {
  // The flag remembers the last request, so successive clicks pass true and false in turn.
  triggerHongbaoyu = !triggerHongbaoyu;
  if (RedPackageInterface* campaign = RedPackageInterface::instance.get())
    campaign->TestTrigger(triggerHongbaoyu);
  else
    VireLog::LogError("UIDebug TriggerHongbaoyu: no red-envelope component");
}

// --- Tip block ------------------------------------------------------------------------------------------

void UIDebug::Tip(const std::string& value) {
  // The text is stored even while the view is closed; ToggleFixedView and Show read it from here
  // when they open the view.
  m_TipResults = value;
  SceneObject* view = m_FixedView.get();
  if (view && view->activeSelf())
    if (Text* text = m_FixedViewText.get()) text->SetText(m_TipResults);
}

// Both flags are needed: hiding the overlay switches off only the content root, so the fixed
// view's own flag can still be on while nothing is visible.
bool UIDebug::TipActive() const {
  const SceneObject* view = m_FixedView.get();
  const SceneObject* content = m_ContentRoot.get();
  return view && content && view->activeSelf() && content->activeSelf();
}

// Pieces are joined without a separator, so a caller that wants a line break must include it. The
// text appears at the end of the next refreshed tip block.
void UIDebug::AddFrameLogs(const std::string& log) {
  extra_framelogs += log;
}

void UIDebug::ShowPoseData(const std::string& text) {
  platform::engine::Engine::Current().log().Log(text);
}

void UIDebug::RefreshFrameLogs() {
  if (!TipActive()) {
    // Text gathered while nobody can see the block is dropped, so it neither piles up nor appears
    // late when the view opens.
    extra_framelogs.clear();
    return;
  }
  SceneObject* vire = VireSessionManager::m_VireCamera();
  // Without this camera there is nothing to report, and the last tip stays on screen. A missing AR
  // camera doesn't stop the refresh: its position and rotation come from default vectors.
  if (!vire) return;
  SceneObject* ar = VireSessionManager::m_ARCamera();
  const auto number = [](float v) { return NumberText::Format(v); };
  const auto pose = [&](const char* title, SceneObject* camera) {
    const platform::engine::Vector3 p = camera ? camera->transform().position() : platform::engine::Vector3();
    const platform::engine::Vector3 r =
        camera ? camera->transform().eulerAngles() : platform::engine::Vector3();
    rfSb += title;
    rfSb += "\n(Postion X)" + number(p.x) + ", (Y)" + number(p.y) + ", (Z)" + number(p.z);
    rfSb += "\n(Rotation X)" + number(r.x) + ", (Y)" + number(r.y) + ", (Z)" + number(r.z) + "\n";
  };
  // The buffer is a member that `pose` appends to, so it must be emptied before the first call or
  // the previous frame's block would stay in front.
  rfSb.clear();
  pose("Vire Camera:", vire);
  pose("AR Camera:", ar);
  std::array<float, 3> angle{0.0f, 0.0f, 0.0f};
  // The angle keeps its three zeros when there is no VireCameraCom.
  if (VireCameraCom* com = VireCameraCom::Instance()) angle = com->GetHandSetAngle();
  rfSb +=
      "HandsetAngle\n(X)" + number(angle[0]) + ", (Y)" + number(angle[1]) + ", (Z)" + number(angle[2]) + "\n";
  rfSb += "SLAM Status\t";
  rfSb += ToString(Virelia::Trevane::TrevaneDataProvider::CurrentStatus());
  rfSb += "\n";
  rfSb += extra_framelogs;
  extra_framelogs.clear();
  Tip(rfSb);
}

platform::engine::Routine UIDebug::RefreshAtEndOfFrame() {
  while (true) {
    // Waiting for the end of the frame lets text added by AddFrameLogs during that frame be part
    // of the block. The loop has no exit of its own.
    co_await platform::engine::EndOfFrame{};
    RefreshFrameLogs();
  }
}

void UIDebug::Start() {
  SetDefaultData();
  StartRoutine(RefreshAtEndOfFrame());
}

// --- Pickers --------------------------------------------------------------------------------------------

void UIDebug::SetDefaultData() {
  SetQUOAddresses();
  SetResourceAddresses();
  SetWorldInfos();
}

// The three setters differ only in list, root, grid path, preset index and click handler. A
// missing configuration is passed on as an empty list, so it ends in the same message box as an
// empty one.
void UIDebug::SetQUOAddresses() {
  const auto config = ResourceManager::m_GameConfig;
  FillPicker(config ? NamesOf(config->QuorServices) : std::vector<std::string>{}, m_QUORoot.get(),
             "QuorScrollView/Viewport/Content/Grid", "QUO服务器地址为空",
             PreferenceManager::m_DefaultQuorServiceIndex, &UIDebug::DealOnQUOAddressSelect);
}

void UIDebug::SetResourceAddresses() {
  const auto config = ResourceManager::m_GameConfig;
  FillPicker(config ? NamesOf(config->ResourcesUrl) : std::vector<std::string>{}, m_QUORoot.get(),
             "ResourcScrollView/Viewport/Content/Grid", "Resource服务器地址为空",
             ResourceManager::m_DefaultResourceUrlIndex, &UIDebug::DealOnResourceAddressSelect);
}

void UIDebug::SetWorldInfos() {
  const auto config = ResourceManager::m_GameConfig;
  FillPicker(config ? NamesOf(config->WorldInfos) : std::vector<std::string>{}, m_WorldInfoRoot.get(),
             "InfoScrollView/Viewport/Content/Grid", "WorldInfo为空",
             ResourceManager::m_DefaultWorldInfoIndex, &UIDebug::DealOnWorldInfoSelect);
}

// Fits the grid's rows to the names: row i shows names[i], and its click calls `select` with the
// row itself. Child 0 serves as the pattern for new rows, so a grid without children can't be
// filled and is only logged.
void UIDebug::FillPicker(const std::vector<std::string>& names, SceneObject* view, const char* gridPath,
                         const char* emptyText, int selected, void (UIDebug::*select)(SceneObject&)) {
  if (names.empty()) {
    if (UIMessageBox* box = UIMessageBox::Instance())
      box->ShowMessageBox(UIMessageBox::Type::Normal, emptyText, [](bool) {});
    return;
  }
  Transform* grid = view ? view->transform().Find(gridPath) : nullptr;
  if (!grid || grid->childCount() == 0) {
    LogMissing(std::string(gridPath) + "/<row>");
    return;
  }
  const auto bindRow = [&](SceneObject& row) {
    SceneObject* buttonObject = Child(row, "Button");
    Button* button = buttonObject ? buttonObject->GetComponent<Button>() : nullptr;
    if (!button) {
      LogMissing(std::string(gridPath) + "/<row>/Button");
      return;
    }
    button->onClick().RemoveAllListeners();
    // The row is captured by handle, not by index; MarkRow works out its position when the click
    // comes.
    button->onClick().AddListener([self = Handle<UIDebug>(this), target = Handle<SceneObject>(row), select] {
      UIDebug* overlay = self.get();
      SceneObject* clicked = target.get();
      if (overlay && clicked) (overlay->*select)(*clicked);
    });
  };
  SceneObject& rowTemplate = grid->GetChild(0)->gameObject();
  bindRow(rowTemplate);
  const int count = static_cast<int>(names.size());
  // With 5 names and 3 rows, two copies are added. With 2 names and 4 rows, rows 2 and 3 are
  // hidden rather than removed.
  if (grid->childCount() < count) {
    while (grid->childCount() < count) {
      Handle<SceneObject> copy = EngineObject::Instantiate(rowTemplate, grid);
      // A failed copy would leave the child count as it was, and the loop would never end.
      if (!copy) break;
      copy->transform().SetLocalScale(platform::engine::Vector3::one());
      bindRow(*copy);
      copy->SetActive(true);
    }
  } else {
    for (int i = count; i < grid->childCount(); ++i)
      grid->GetChild(i)->gameObject().SetActive(false);
  }
  // Both bounds are needed because the copying above may have stopped early, leaving fewer rows
  // than names.
  for (int i = 0; i < count && i < grid->childCount(); ++i) {
    SceneObject* field = Child(grid->GetChild(i)->gameObject(), "InputField");
    if (auto* input = field ? field->GetComponent<platform::ui::InputField>() : nullptr)
      input->SetText(names[static_cast<std::size_t>(i)]);
  }
  // Only the marking: the world picker does not switch the world choice here.
  Transform* chosen = selected >= 0 && selected < count ? grid->GetChild(selected) : nullptr;
  for (int i = 0; i < count && i < grid->childCount(); ++i)
    if (SceneObject* mark = Child(grid->GetChild(i)->gameObject(), "Button/Select"))
      mark->SetActive(grid->GetChild(i) == chosen);
}

// Moves the mark to the clicked row and returns its position among the first `count` children.
// Clicking the second of three rows marks it, clears the other two and returns 1. The result is -1
// when the row has no parent or isn't among those children, as with a count of 0.
int UIDebug::MarkRow(SceneObject& row, std::size_t count) {
  Transform* grid = row.transform().parent();
  if (!grid) return -1;
  int index = -1;
  for (std::size_t i = 0; i < count; ++i) {
    Transform* child = grid->GetChild(static_cast<int>(i));
    if (!child) continue;
    const bool isRow = child == &row.transform();
    if (isRow) index = static_cast<int>(i);
    if (SceneObject* mark = Child(child->gameObject(), "Button/Select")) mark->SetActive(isRow);
  }
  return index;
}

void UIDebug::DealOnQUOAddressSelect(SceneObject& row) {
  const auto config = ResourceManager::m_GameConfig;
  const int index = MarkRow(row, config ? config->QuorServices.size() : 0);
  // A result of -1 leaves the earlier choice in place. The index refers to the order of the
  // configuration's list, which FillPicker used for the rows.
  if (index >= 0) PreferenceManager::m_DefaultQuorServiceIndex = index;
}

void UIDebug::DealOnResourceAddressSelect(SceneObject& row) {
  const auto config = ResourceManager::m_GameConfig;
  const int index = MarkRow(row, config ? config->ResourcesUrl.size() : 0);
  if (index >= 0) ResourceManager::m_DefaultResourceUrlIndex = index;
}

void UIDebug::DealOnWorldInfoSelect(SceneObject& row) {
  const auto config = ResourceManager::m_GameConfig;
  const int index = MarkRow(row, config ? config->WorldInfos.size() : 0);
  // Stored before the switch below, so the new choice is already in place when
  // SwitchDefaultWorldInfo runs.
  if (index >= 0) ResourceManager::m_DefaultWorldInfoIndex = index;
  WorldControl::SwitchDefaultWorldInfo();
}

// --- Frame-data capture ---------------------------------------------------------------------------------

void UIDebug::AddFrameData(std::int64_t timeStamp, const Virelia::Trevane::ImageTime& imageTime,
                           const OrvaneARSDK::Pose& slam, const Virelia::VxApi::VxLbsEvent& lbs,
                           const Virelia::VxApi::VxGPSLocation& gps,
                           const Virelia::Trevane::SlamCameraIntrinsics& cameraIntrinsics,
                           int displayRotation, const Virelia::VxApi::VxOrientation& orientation,
                           const Virelia::VxApi::VxSensorEvent& rotationVector,
                           const OrvaneARSDK::Pose& slam2) {
  if (!PreferenceManager::m_SaveFrameData) return;
  // The first frame fixes the start time, which later gives the file name and "currentMillis". The
  // test must come before the frame is added, as the list is never empty afterwards.
  if (m_SaveFrameDataList.empty())
    PreferenceManager::m_StartSaveFrameTime = platform::engine::WallClock::Current()->Now();
  FrameData& frame = m_SaveFrameDataList.emplace_back();
  frame.timeStamp = timeStamp;
  frame.imageTimeStamp = imageTime.timeStamp;
  frame.imageUTCTime = imageTime.utcTime;
  frame.slamPose2 = slam2;
  frame.slamPose = slam;
  frame.lbs = lbs;
  frame.gps = gps;
  frame.cameraIntrinsics = cameraIntrinsics;
  frame.orientation = orientation;
  frame.rotationVector = rotationVector;
  frame.displayRotation = displayRotation;
}

void UIDebug::AddSaveQuorData(std::int64_t uploadtime, std::int64_t downloadtime, int status,
                              const std::string& result, bool isFirst) {
  // The upload time is the key by which FrameDataText finds the answer for a frame, so it has to
  // equal that frame's timeStamp. A second answer with the same key replaces the first.
  m_SaveQuorDataDic[uploadtime] = QuorReceiveData{downloadtime, isFirst, status, result};
}

std::string UIDebug::FrameFileName(const platform::engine::LocalDateTime& start) {
  // Fields are padded with zeros: month 3, day 5, 07:09 ends the name in "03050709" after a
  // four-digit year. That makes 19 characters, well inside the buffer.
  char name[32];
  std::snprintf(name, sizeof name, "Frames_%04d%02d%02d%02d%02d", start.year, start.month, start.day,
                start.hour, start.minute);
  return name;
}

std::string UIDebug::FrameDataText(int lbsVersion) const {
  using platform::engine::WallClock;
  FrameDataWriter w;
  // About 900 bytes a frame: one allocation for the whole text.
  w.Reserve(256 + m_SaveFrameDataList.size() * 900);
  // An unset field becomes an empty string, so every key is present in every frame. The returned
  // view points into the record, which must therefore outlive the write.
  const auto text = [](const Virelia::QuorModule::QuorData::Text& value) -> std::string_view {
    return value ? std::string_view(*value) : std::string_view();
  };
  w.BeginObject();
  w.Key("worldinfo");
  w.Number(ResourceManager::m_DefaultWorldInfoIndex);
  w.Key("currentMillis");
  const auto& start = PreferenceManager::m_StartSaveFrameTime;
  // Both ends are wall-clock values of the same calendar: no time-zone conversion.
  w.String(std::to_string(
      start ? (start->ticks - WallClock::kUnixEpochTicks) / WallClock::kTicksPerMillisecond : 0));
  w.Key("userID");
  w.String(VireSessionManager::m_UserID);
  w.Key("data");
  w.BeginArray();
  for (const FrameData& frame : m_SaveFrameDataList) {
    Virelia::QuorModule::QuorData record;
    // The raw values are turned into text fields here, at save time, so capturing a frame costs
    // only the copies made in AddFrameData.
    Virelia::Utility::VireliaUtil::SetQuorData(record, frame.cameraIntrinsics, frame.slamPose, frame.gps,
                                               frame.lbs, frame.orientation, frame.rotationVector, lbsVersion,
                                               frame.slamPose2);
    w.BeginObject();
    w.Key("timeStamp");
    w.Number(frame.timeStamp);
    w.Key("imageUTCTime");
    w.String(frame.imageUTCTime);
    w.Key("displayRotation");
    w.Number(frame.displayRotation);
    const auto group =
        [&](const char* name,
            std::initializer_list<std::pair<const char*, const Virelia::QuorModule::QuorData::Text*>>
                fields) {
          w.Key(name);
          w.BeginObject();
          for (const auto& [key, value] : fields) {
            w.Key(key);
            w.String(text(*value));
          }
          w.EndObject();
        };
    group("cameraIntrinsics", {{"camera_fx", &record.camera_fx},
                               {"camera_fy", &record.camera_fy},
                               {"camera_cx", &record.camera_cx},
                               {"camera_cy", &record.camera_cy}});
    group("slamPose", {{"slam_x", &record.slam_x},
                       {"slam_y", &record.slam_y},
                       {"slam_z", &record.slam_z},
                       {"slam_qx", &record.slam_qx},
                       {"slam_qy", &record.slam_qy},
                       {"slam_qz", &record.slam_qz},
                       {"slam_qw", &record.slam_qw}});
    group("gps", {{"gps_longitude", &record.gps_longitude},
                  {"gps_latitude", &record.gps_latitude},
                  {"gps_altitude", &record.gps_altitude},
                  {"gps_accuracy", &record.gps_accuracy},
                  {"gps_utcTime", &record.gps_utcTime},
                  {"gps_timeStamp", &record.gps_timeStamp}});
    group("lbs", {{"lbs_env", &record.lbs_env},
                  {"lbs_envConfidence", &record.lbs_envConfidence},
                  {"lbs_floor", &record.lbs_floor},
                  {"lbs_floorConfidence", &record.lbs_floorConfidence}});
    group("imu", {{"imu_azimuth", &record.imu_azimuth},
                  {"imu_pitch", &record.imu_pitch},
                  {"imu_roll", &record.imu_roll},
                  {"imu_qx", &record.imu_qx},
                  {"imu_qy", &record.imu_qy},
                  {"imu_qz", &record.imu_qz},
                  {"imu_qw", &record.imu_qw},
                  {"imu_accuracy", &record.imu_accuracy}});
    // Only frames whose timeStamp matches a stored upload time get this object; for the others the
    // key is left out altogether.
    if (const auto answer = m_SaveQuorDataDic.find(frame.timeStamp); answer != m_SaveQuorDataDic.end()) {
      w.Key("quorReceiveData");
      w.BeginObject();
      w.Key("isFirst");
      w.Bool(answer->second.isFirst);
      w.Key("status");
      w.Number(answer->second.status);
      w.Key("result");
      w.String(answer->second.result);
      w.Key("downLoadTime");
      w.Number(answer->second.downLoadTime);
      w.EndObject();
    }
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return w.Take();
}

void UIDebug::SaveFrameData() {
  // Quit and destruction both call this, and the flag lets only the first call through. A call
  // made while saving is switched off returns before the flag is set, so it doesn't use up the one
  // attempt.
  if (!PreferenceManager::m_SaveFrameData || m_SavedFrameData) return;
  // Set before any work, so a failed write isn't tried again by the later call.
  m_SavedFrameData = true;
  const auto& start = PreferenceManager::m_StartSaveFrameTime;
  if (!start || m_SaveFrameDataList.empty()) {
    VireLog::Log("UIDebug SaveFrameData: no frame was captured, no file written");
    m_FrameDataOutcome = {FrameDataOutcome::Kind::NothingCaptured, "", ""};
    return;
  }
  // One version for every frame: the one the host reports now.
  int lbsVersion = 0;
  // The version is optional: with no provider, or if the query throws, it stays 0 and the frames
  // are still written.
  try {
    if (auto* provider = Virelia::VxApi::VxApiProvider::Instance()) lbsVersion = provider->GetLbsVersion();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("UIDebug SaveFrameData: no indoor-location version: ") + e.what());
  }
  // Built only for the outcome record; SaveLog gets the bare name without folder or extension.
  const std::string file = GlobalStatic::m_LogPath() + FrameFileName(*start) + ".txt";
  try {
    // Building the text happens inside the try as well, so an exception from either step ends as a
    // Failed outcome carrying its message and doesn't escape into quit or destruction.
    GlobalStatic::SaveLog(FrameDataText(lbsVersion), FrameFileName(*start));
    m_FrameDataOutcome = {FrameDataOutcome::Kind::Written, file, ""};
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("UIDebug SaveFrameData error: ") + e.what());
    m_FrameDataOutcome = {FrameDataOutcome::Kind::Failed, file, e.what()};
  }
}

void UIDebug::OnApplicationQuit() {
  SaveFrameData();
}

void UIDebug::OnDestroy() {
  SaveFrameData();
  // Clears the registration only if it is this overlay's, so destroying another one leaves the
  // current instance in place. After clearing, the next Instance() call builds a new overlay.
  if (_instance.get() == this) _instance = {};
}
