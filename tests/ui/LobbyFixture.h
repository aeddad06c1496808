// The fixture of the main-screen tests: the UI fixture's engine plus the real AR pieces the screen reads —
// the tracking-engine stand-in behind the SDK (opened and stepped frame by frame the way the session driver
// does) and the host stand-in, the data provider, the two scene cameras, a session manager whose status the
// test sets (its own per-frame work is switched off so that only the test moves the status) — and the main
// screen shown.
#pragma once

#include <memory>
#include <string>

#include "UIFixture.h"
#include "foundation/PreferenceManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "sdk/ARSession.h"
#include "sdk/ARSessionAdapter.h"
#include "sdk/ARWorldTrackingConfig.h"
#include "sdk/AndroidPermissionsRequest.h"
#include "sdk/AsyncTask.h"
#include "session/TrevaneDataProvider.h"
#include "session/TrevaneSession.h"
#include "session/VireCameraCom.h"
#include "session/VireConversion.h"
#include "session/VireSessionManager.h"
#include "standins/host/HostApp.h"
#include "standins/trevane/VxStandin.h"
#include "tests/common/SessionTeardown.h"
#include "ui/UILobby.h"
#include "world/ResourceManager.h"

namespace uitest {

using OrvaneARSDK::ARSession;
using platform::engine::SceneObject;

// The engine section of a scenario in which SLAM never tracks (PAUSED from the first frame).
inline constexpr const char* kSlamLostScenario =
    R"({"engine": {"tracking": [{"from": 0, "state": "PAUSED"}]}})";

class LobbyFixture : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    VxStandin_Reset();
    // The host app on the engine's clock, camera permission granted: the AR session is created in its
    // activity.
    host_ = std::make_unique<standins::host::HostApp>(
        standins::host::HostScenario::FromText(
            R"({"host": {"permissions": {"granted": ["android.permission.CAMERA"]}}})"),
        standins::host::HostAppOptions{[this] { return engine_.clock().time(); }});
    host_->Start();
  }

  void TearDown() override {
    vessa::test::StopSessionAndExpectHandlesBack();
    if (host_) host_->Stop();
    host_.reset();
    VxStandin_Reset();
    UIFixture::TearDown();
  }

  // The AR scene the screen reads: cameras, data provider and a session manager at `status`, the AR
  // session opened on the stand-in (with `scenario` when given), one frame run, the screen shown.
  UILobby& Start(VireSessionStatus status, const char* scenario = nullptr) {
    vireCamera_ = SceneObject::Create("VireCamera");
    vireCamera_->AddComponent<platform::render::Camera>();
    SceneObject::Create("ARCamera")->AddComponent<platform::render::Camera>();
    SceneObject::Create("Trevane")->AddComponent<Virelia::Trevane::TrevaneDataProvider>();
    manager_ = &SceneObject::Create("VireSessionManager")->AddComponent<VireSessionManager>();
    manager_->SetEnabled(false);
    VireLog::m_UseLog = true;  // the manager set it from the build switch (off)
    manager_->setSessionStatus(status);
    if (scenario) {
      EXPECT_EQ(VxStandin_LoadScenarioJson(scenario), 0) << VxStandin_LastError();
    }
    ARSession::CreateSession();
    ARSession::Config(config_);
    ARSession::Resume();
    ARSession::SetDisplayGeometry(engine_.screen().width(), engine_.screen().height());
    UILobby* lobby = UILobby::Instance();
    EXPECT_NE(lobby, nullptr) << "the main screen is made from its built-in template";
    lobby->Show();
    Frame();
    return *lobby;
  }

  // One frame as the session driver runs it: the SDK task queue, the session update, the engine frame.
  void Frame() {
    ASSERT_TRUE(host_->Sync()) << "the host threads must settle";
    OrvaneARSDK::AsyncTask<>::Update();
    ARSession::Update();
    engine_.RunFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }

  // Whether a line starting with `prefix` was logged.
  bool LoggedStartingWith(const std::string& prefix) {
    std::lock_guard lock(logMutex_);
    return std::any_of(log_.begin(), log_.end(),
                       [&](const auto& e) { return e.first.rfind(prefix, 0) == 0; });
  }
  void ClearLog() {
    std::lock_guard lock(logMutex_);
    log_.clear();
  }

  std::unique_ptr<standins::host::HostApp> host_;
  platform::engine::Handle<SceneObject> vireCamera_;
  VireSessionManager* manager_ = nullptr;
  OrvaneARSDK::ARWorldTrackingConfig config_;
};

}  // namespace uitest
