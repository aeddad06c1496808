// Test fixture of the session tests: an engine on the simulated clock, a fresh tracking-engine stand-in, the
// host stand-in on the engine's clock (camera permission granted), the lines written through the system's
// log facade, and helpers that open the AR session and step it frame by frame the way the session driver
// does. TearDown stops the session, checks that every native handle was given back (and no call broke the
// handle rules) and resets the statics the tests touch.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "sdk/ARSession.h"
#include "sdk/ARSessionAdapter.h"
#include "sdk/ARWorldTrackingConfig.h"
#include "sdk/AndroidPermissionsRequest.h"
#include "sdk/AsyncTask.h"
#include "session/TrevaneDataProvider.h"
#include "session/TrevaneSession.h"
#include "session/VireCameraCom.h"
#include "session/VireConversion.h"
#include "standins/host/HostApp.h"
#include "standins/trevane/VxStandin.h"
#include "tests/common/SessionTeardown.h"
#include "ui/AppStatics.h"
#include "world/ResourceManager.h"

namespace session_test {

using OrvaneARSDK::ARSession;
using platform::engine::LogType;
using platform::engine::SceneObject;
using Virelia::Trevane::TrevaneDataProvider;
using Virelia::Utility::VireConversion;

class SessionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    VxStandin_Reset();
    AppStatics::ResetAll();
    VireLog::m_UseLog = true;
    engine_ = std::make_unique<platform::engine::Engine>();
    logId_ = platform::engine::EngineLog::Global().Subscribe(
        [this](const std::string& m, const std::string&, LogType type) {
          std::lock_guard lock(logMutex_);
          log_.push_back({m, type});
        });
  }

  void TearDown() override {
    vessa::test::StopSessionAndExpectHandlesBack();
    platform::engine::EngineLog::Global().Unsubscribe(logId_);
    engine_.reset();
    if (host_) host_->Stop();
    host_.reset();
    VxStandin_Reset();
    AppStatics::ResetAll();
  }

  // The host app on the engine's clock; the camera permission is granted.
  void StartHost(const std::string& scenario =
                     R"({"host": {"permissions": {"granted": ["android.permission.CAMERA"]}}})") {
    host_ = std::make_unique<standins::host::HostApp>(
        standins::host::HostScenario::FromText(scenario),
        standins::host::HostAppOptions{[this] { return engine_->clock().time(); }});
    host_->Start();
  }

  void LoadEngineScenario(const std::string& json) {
    ASSERT_EQ(VxStandin_LoadScenarioJson(json.c_str()), 0) << VxStandin_LastError();
  }

  // The provider on the scene object "Trevane" (published at once).
  TrevaneDataProvider& AddProvider() {
    provider_ = &SceneObject::Create("Trevane")->AddComponent<TrevaneDataProvider>();
    return *provider_;
  }

  // Create, configure, resume, the camera texture and the display geometry of the screen, as the session
  // driver opens it.
  void OpenSession() {
    ARSession::CreateSession();
    ARSession::Config(config_);
    ARSession::Resume();
    ARSession::SetCameraTextureNameAuto();
    const auto& screen = engine_->screen();
    ARSession::SetDisplayGeometry(screen.width(), screen.height());
  }

  // One frame as the session driver runs it: the SDK task queue, the session update, then the engine frame.
  void Frame() {
    if (host_) {
      ASSERT_TRUE(host_->Sync()) << "the host threads must settle";
    }
    OrvaneARSDK::AsyncTask<>::Update();
    ARSession::Update();
    engine_->RunFrame();
  }

  std::vector<std::string> Logged(LogType type) const {
    std::lock_guard lock(logMutex_);
    std::vector<std::string> out;
    for (const auto& [m, t] : log_) {
      if (t == type) out.push_back(m);
    }
    return out;
  }
  bool LoggedStartingWith(const std::string& prefix, LogType type) const {
    for (const auto& m : Logged(type)) {
      if (m.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  std::unique_ptr<platform::engine::Engine> engine_;
  std::unique_ptr<standins::host::HostApp> host_;
  TrevaneDataProvider* provider_ = nullptr;
  OrvaneARSDK::ARWorldTrackingConfig config_;

 private:
  int logId_ = 0;
  mutable std::mutex logMutex_;
  std::vector<std::pair<std::string, LogType>> log_;
};

}  // namespace session_test
