/*
 * Connects the screen's buttons to their actions, checks search words and captures the screen as a
 * PNG. Awake publishes the instance; Start labels the recommendation buttons, wires the menu
 * buttons and stores the screen size that the capture uses later. Recommendation buttons and the
 * search button both end in Search, which compares the word with the list the labels came from.
 * Photograph starts a routine that hides some objects, waits, reads the pixels and then shows the
 * objects again.
 */
#include "navigation/NavigationUIController.h"

#include "foundation/GlobalStatic.h"
#include "navigation/Drag.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadCheck.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "ui/UIMessageBox.h"

using platform::engine::Handle;
using platform::engine::SceneObject;

namespace {

// An unbound button is skipped, so a scene may leave some of them out.
void Wire(const NavigationUIController::ButtonHandle& button, std::function<void()> action) {
  if (platform::ui::Button* b = button.get()) b->onClick().AddListener(std::move(action));
}

}  // namespace

void NavigationUIController::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("NavigationUIController"))
    registry.Register<NavigationUIController>("NavigationUIController");
}

void NavigationUIController::Awake() {
  // If a second controller awakes, it replaces the first as Instance().
  _instance = Handle<NavigationUIController>(this);
}

void NavigationUIController::Start() {
  VESSA_ASSERT_MAIN_THREAD("NavigationUIController::Start");
  RecommendBtns.clear();
  platform::engine::Transform* grid = SearchPanel ? SearchPanel->transform().Find("Image/Grid") : nullptr;
  // Every grid child starts hidden and only those given a word are shown again: with 5 children
  // and 3 words, the last 2 stay hidden.
  if (grid)
    for (SceneObject* child : GlobalStatic::GetChildList(*grid)) {
      child->SetActive(false);
      RecommendBtns.emplace_back(child);
    }
  // The listeners hold a handle instead of a raw pointer and check it on each click, so a click
  // after the controller is gone does nothing.
  const Handle<NavigationUIController> self(this);
  const auto& words = NavigationManager::mRecommendStrs;
  for (std::size_t i = 0; i < words.size() && i < RecommendBtns.size(); ++i) {
    SceneObject* object = RecommendBtns[i].get();
    auto* button = object ? object->GetComponent<platform::ui::Button>() : nullptr;
    // A child without a button ends the filling, so the children after it stay hidden too.
    if (!button) break;
    if (platform::engine::Transform* label = object->transform().Find("Text"))
      if (auto* text = label->gameObject().GetComponent<platform::ui::Text>()) text->SetText(words[i]);
    // Each listener keeps its own copy, so it does not depend on the shared word list staying
    // unchanged.
    const std::string word = words[i];
    button->onClick().AddListener([self, word] {
      if (NavigationUIController* panel = self.get()) panel->Search(word);
    });
    object->SetActive(true);
  }
  Wire(m_btnShowSearchBox, [self] {
    if (NavigationUIController* panel = self.get()) panel->ShowSearchBox();
  });
  Wire(m_btnIntelligentRecommendation, [self] {
    if (NavigationUIController* panel = self.get()) panel->IntelligentRecommendation();
  });
  Wire(m_btnSettings, [self] {
    if (NavigationUIController* panel = self.get()) panel->Settings();
  });
  Wire(m_btnSearch, [self] {
    NavigationUIController* panel = self.get();
    if (!panel) return;
    // Read at click time, so the search uses what the field holds then.
    platform::ui::InputField* field = panel->m_destination.get();
    panel->Search(field ? field->text() : std::string());
  });
  Wire(m_btnVoiceAsistant, [self] {
    if (NavigationUIController* panel = self.get()) panel->VoiceAsistant();
  });
  Wire(m_btnPhotograph, [self] {
    if (NavigationUIController* panel = self.get()) panel->Photograph();
  });
  const auto& screen = platform::engine::Engine::Current().screen();
  width = screen.width();
  height = screen.height();
}

void NavigationUIController::BackMenu() {
  if (Drag* drag = Drag::Instance()) drag->BackMenu();
}

void NavigationUIController::ShowSearchBox() {
  if (SceneObject* panel = SearchPanel.get()) panel->SetActive(true);
  BackMenu();
}

void NavigationUIController::IntelligentRecommendation() {
  BackMenu();
}

void NavigationUIController::Settings() {
  BackMenu();
}

void NavigationUIController::VoiceAsistant() {}

bool NavigationUIController::checkInDestinationNames(const std::string& key) const {
  // The match is exact, including case and spaces; with no words loaded nothing matches.
  for (const std::string& word : NavigationManager::mRecommendStrs)
    if (word == key) return true;
  return false;
}

void NavigationUIController::Search(const std::string& keyWord) {
  VESSA_ASSERT_MAIN_THREAD("NavigationUIController::Search");
  // A known word closes both panels; any other leaves them as they are and shows the notice for 3
  // seconds.
  if (checkInDestinationNames(keyWord)) {
    if (SceneObject* panel = SearchPanel.get()) panel->SetActive(false);
    if (SceneObject* panel = DestinationPanel.get()) panel->SetActive(false);
    return;
  }
  if (UIMessageBox* box = UIMessageBox::Instance()) box->ShowNotice(kNotFoundNotice, kNoticeSeconds);
}

void NavigationUIController::Photograph() {
  BackMenu();
  StartRoutine(StartSaveScreen());
}

platform::engine::Routine NavigationUIController::StartSaveScreen() {
  BackMenu();
  // Found once: hidden, they would no longer be found by a search over shown objects.
  const Handle<SceneObject> logo = SceneObject::Find("UILobby/Logo");
  const Handle<SceneObject> scan = SceneObject::Find("UILobby/ScanBtn");
  if (logo) logo->SetActive(false);
  if (scan) scan->SetActive(false);
  if (SceneObject* mask = m_mask.get()) mask->SetActive(true);
  // The routine is suspended here while the app keeps running with the objects hidden and the mask
  // shown.
  co_await platform::engine::WaitForSeconds{kScreenshotDelaySeconds};
  // Uses the size stored by Start, which must have run first; until then both values are 0.
  platform::render::Texture2D picture(width, height, platform::render::TextureFormat::RGB24, false);
  picture.ReadPixels(platform::engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0,
                     0);
  lastScreenshotPng = picture.EncodeToPNG();
  ++screenshots;
  co_await platform::engine::EndOfFrame{};
  // The handles are resolved again because the objects may have been destroyed during the waits.
  if (SceneObject* object = logo.get()) object->SetActive(true);
  if (SceneObject* object = scan.get()) object->SetActive(true);
  if (SceneObject* mask = m_mask.get()) mask->SetActive(false);
}
