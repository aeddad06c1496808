// The older navigation screen: a search box with recommendation buttons, a row of menu buttons, a
// screenshot button and the side menu (Drag). No code creates it; it works when a scene holds it with its
// fields bound there. Its search only checks a word against the recommendation words
// (NavigationManager::mRecommendStrs) and never starts a navigation. Publishes itself when created.
//
// Threads: main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace platform::ui {
class Button;
class InputField;
}  // namespace platform::ui

class NavigationUIController : public platform::engine::Component {
 public:
  using ObjectHandle = platform::engine::Handle<platform::engine::SceneObject>;
  using ButtonHandle = platform::engine::Handle<platform::ui::Button>;
  static constexpr const char* kNotFoundNotice = "Can't find the location, please input your address again";
  static constexpr float kNoticeSeconds = 3.0f;
  static constexpr float kScreenshotDelaySeconds = 0.38f;

  // Registers the component type "NavigationUIController" (idempotent).
  static void RegisterType();
  static NavigationUIController* Instance() { return _instance.get(); }
  static void ResetStatics() { _instance = {}; }

  ObjectHandle SearchPanel;       // the search box; its recommendation buttons are under "Image/Grid"
  ObjectHandle DestinationPanel;  // hidden with the search box after a successful search
  ObjectHandle m_mask;            // shown while a screenshot is taken
  ButtonHandle m_btnShowSearchBox, m_btnIntelligentRecommendation, m_btnSettings, m_btnSearch,
      m_btnVoiceAsistant, m_btnPhotograph;
  platform::engine::Handle<platform::ui::InputField> m_destination;  // the search word
  std::vector<ObjectHandle> RecommendBtns;
  int width = 0, height = 0;  // screen pixels, read at start
  // Bound in the scene, not used.
  ObjectHandle m_UIBuildingInfo, m_BG;
  ButtonHandle m_btnMultiPlayers, m_btnExitGmae;

  void ShowSearchBox();
  void IntelligentRecommendation();
  void Settings();
  void Search(const std::string& keyWord);
  bool checkInDestinationNames(const std::string& key) const;
  void VoiceAsistant();
  void Photograph();
  platform::engine::Routine StartSaveScreen();

  // The PNG of the last screenshot (encoded, stored nowhere else) and how many were taken.
  std::vector<std::uint8_t> lastScreenshotPng;
  int screenshots = 0;

  void Awake() override;
  void Start() override;

 private:
  static void BackMenu();
  static inline platform::engine::Handle<NavigationUIController> _instance;
};
