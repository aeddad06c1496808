// The fixture of the content-click tests: a fresh engine with a 1080 x 2340 portrait screen, the build
// switches at their defaults, the log facade on and every log line collected, the digital content types
// registered, the virtual-world camera at the origin looking along +z, and the click relay installed as
// the world test scene installs it (straight to the dispatcher). The class-wide state these pieces keep is
// put back before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/AndroidBridge.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Screen.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/media/VideoPlayer.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/ui/Text.h"
#include "ui/AppStatics.h"
#include "ui/RedPackageInterface.h"
#include "ui/UIBuildingInfo.h"
#include "ui/UILobby.h"
#include "world/ClickMethodControl.h"
#include "world/DigitalContentTypes.h"
#include "world/MicGugong_controller.h"
#include "world/PanoramaControl.h"
#include "world/ResourceManager.h"
#include "world/VideoManager.h"
#include "world/VideoPlayController.h"
#include "world/WebController.h"
#include "world/xiangerlu_controller.h"

namespace clicktest {

using platform::engine::EngineLog;
using platform::engine::Handle;
using platform::engine::LogType;
using platform::engine::SceneObject;
using platform::engine::Vector2;
using platform::engine::Vector3;

class ClickFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AppStatics::ResetAll();
    VireLog::m_UseLog = true;
    engine_.screen().SetResolution(1080, 2340);
    auto collect = [this](const std::string& m, const std::string&, LogType type) {
      std::lock_guard lock(logMutex_);
      log_.push_back({m, type});
    };
    globalLogId_ = EngineLog::Global().Subscribe(collect);
    engineLogId_ = engine_.log().Subscribe(collect);
    platform::render::RenderComponentTypes::Register();
    DigitalContentTypes::Register();  // also the collider types clickable content is hit through
    camera_ = SceneObject::Create("VireCamera");
    camera_->AddComponent<platform::render::Camera>();
    ResourceManager::m_VireCamera = camera_;
    StaticEventCall::OnClickCall = [](const std::string& method, const std::string& args,
                                      SceneObject* clicked) {
      ClickMethodControl::OnClick(method, args, clicked);
    };
  }

  void TearDown() override {
    EngineLog::Global().Unsubscribe(globalLogId_);
    engine_.log().Unsubscribe(engineLogId_);
    AppStatics::ResetAll();
  }

  // The main screen, made from its built-in template and shown.
  UILobby& Lobby() {
    UILobby* lobby = UILobby::Instance();
    EXPECT_NE(lobby, nullptr) << "the main screen is made from its built-in template";
    lobby->Show();
    return *lobby;
  }
  UIBuildingInfo& Building() { return *Lobby().m_BuildingInfo; }
  // The building panel's pages shown under "Destination" and the name the first of them shows, as
  // "page|name" ("|" while no page is open).
  std::string BuildingPage() {
    platform::engine::Transform& pages = Lobby().destination->transform();
    std::string shown;
    std::string name;
    for (int i = 0; i < pages.childCount(); ++i) {
      SceneObject& page = pages.GetChild(i)->gameObject();
      if (!page.activeSelf()) continue;
      if (shown.empty())
        if (platform::engine::Transform* label = page.transform().Find("Name"))
          if (auto* text = label->gameObject().GetComponent<platform::ui::Text>()) name = text->text();
      shown += (shown.empty() ? "" : " ") + page.name();
    }
    return shown + "|" + name;
  }

  // The full-screen video panel's template: the panel component and its child "VideoPlayer".
  void RegisterVideoPanelTemplate() {
    engine_.templates().Register(VideoPlayController::kTemplatePath, [](SceneObject& root) {
      root.AddComponent<VideoPlayController>();
      Handle<SceneObject> child = SceneObject::Create("VideoPlayer");
      child->transform().SetParent(&root.transform(), false);
      child->AddComponent<platform::media::VideoPlayer>();
    });
  }
  void RegisterWebViewTemplate() {
    engine_.templates().Register(WebController::kTemplatePath,
                                 [](SceneObject& root) { root.AddComponent<WebController>(); });
  }
  // Built-in resources from an empty folder: no template of any panel exists.
  void NoBuiltInResources() {
    emptyRoot_ = std::filesystem::temp_directory_path() / ("vessa-click-empty-" + std::to_string(::getpid()));
    std::filesystem::create_directories(emptyRoot_);
    engine_.resources().SetRoot(emptyRoot_);
  }

  // A finger tap at the screen point, as the phone delivers it (touch begins, then ends a frame later).
  void Tap(Vector2 point) {
    engine_.input().QueueTap(0, point);
    engine_.RunFrames(3);
  }
  Vector2 Centre() { return {engine_.screen().width() / 2.0f, engine_.screen().height() / 2.0f}; }

  int Logged(const std::string& message) {
    std::lock_guard lock(logMutex_);
    return static_cast<int>(
        std::count_if(log_.begin(), log_.end(), [&](const auto& e) { return e.first == message; }));
  }
  int LoggedOfType(LogType type) {
    std::lock_guard lock(logMutex_);
    return static_cast<int>(
        std::count_if(log_.begin(), log_.end(), [&](const auto& e) { return e.second == type; }));
  }
  void ClearLog() {
    std::lock_guard lock(logMutex_);
    log_.clear();
  }

  platform::engine::Engine engine_;
  Handle<SceneObject> camera_;

 private:
  int globalLogId_ = 0;
  int engineLogId_ = 0;
  std::mutex logMutex_;
  std::vector<std::pair<std::string, LogType>> log_;
  std::filesystem::path emptyRoot_;
};

}  // namespace clicktest
