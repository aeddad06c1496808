// Test fixture of the SDK tests: a fresh tracking-engine stand-in, a running host app on a hand-driven clock
// (player activity, permission class with the camera permission granted), a capture of the engine log, and
// helpers that bring ARSession to each state. TearDown stops the session and checks that every native handle
// was given back and that the engine refused no call for a stale, unknown or doubly released handle or a
// wrong session.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Permissions.h"
#include "sdk/ARSession.h"
#include "sdk/ARSessionAdapter.h"
#include "sdk/ARSessionManager.h"
#include "sdk/ARWorldTrackingConfig.h"
#include "sdk/AndroidPermissionsRequest.h"
#include "sdk/AsyncTask.h"
#include "sdk/SdkStatics.h"
#include "standins/host/HostApp.h"
#include "standins/trevane/VxStandin.h"
#include "tests/common/SessionTeardown.h"

namespace sdk_test {

using OrvaneARSDK::ARSession;
using OrvaneARSDK::ARSessionStatus;

// Every line written to the engine log the SDK writes to, while it lives.
class LogCapture {
 public:
  struct Line {
    platform::engine::LogType type;
    std::string message;
  };
  LogCapture() : log_(Target()) {
    id_ = log_.Subscribe(
        [this](const std::string& message, const std::string&, platform::engine::LogType type) {
          std::lock_guard lock(mutex_);
          lines_.push_back({type, message});
        });
  }
  ~LogCapture() { log_.Unsubscribe(id_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int Count(const std::string& message, platform::engine::LogType type) const {
    int n = 0;
    for (const auto& l : lines())
      if (l.message == message && l.type == type) ++n;
    return n;
  }
  int Warnings(const std::string& message) const {
    return Count(message, platform::engine::LogType::Warning);
  }
  int Errors(const std::string& message) const { return Count(message, platform::engine::LogType::Error); }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  static platform::engine::EngineLog& Target() {
    if (auto* engine = platform::engine::Engine::CurrentOrNull()) return engine->log();
    return platform::engine::EngineLog::Global();
  }
  platform::engine::EngineLog& log_;
  int id_ = 0;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

class SdkFixture : public ::testing::Test {
 protected:
  // The host's scenario; the camera permission is granted before any request, answers come after 0.5 s.
  virtual std::string HostScenarioJson() const {
    return R"({"host": {"permissions": {"granted": ["android.permission.CAMERA"], "answerDelay": 0.5}}})";
  }

  void SetUp() override {
    VxStandin_Reset();
    OrvaneARInternal::SdkStatics::ResetAll();
    host_ = std::make_unique<standins::host::HostApp>(
        standins::host::HostScenario::FromText(HostScenarioJson()),
        standins::host::HostAppOptions{[this] { return clock_; }, std::chrono::milliseconds(5000)});
    host_->Start();
    log_ = std::make_unique<LogCapture>();
  }

  void TearDown() override {
    vessa::test::StopSessionAndExpectHandlesBack();
    log_.reset();
    if (host_) host_->Stop();
    host_.reset();
    OrvaneARInternal::SdkStatics::ResetAll();
    VxStandin_Reset();
  }

  // Loads an engine scenario (the "engine" section); applies to sessions created afterwards.
  void LoadEngineScenario(const std::string& json) {
    ASSERT_EQ(VxStandin_LoadScenarioJson(json.c_str()), 0) << VxStandin_LastError();
  }

  void GrantCamera(bool granted) {
    host_->permissions().setGranted(platform::engine::Permissions::Camera, granted);
  }

  // Moves the host's clock to t (scenario seconds) and lets its threads deliver what is due.
  void AdvanceHostTo(double t) {
    clock_ = t;
    ASSERT_TRUE(host_->Sync()) << "the host threads must settle";
  }

  // Drives ARSession from STOPPED to `target` the way a session driver does.
  void BringTo(ARSessionStatus target) {
    ARSession::Stop();
    if (target == ARSessionStatus::STOPPED) return;
    ARSession::CreateSession();
    if (target == ARSessionStatus::INIT) return;
    ARSession::Config(config_);
    ARSession::Resume();
    if (target == ARSessionStatus::RESUMED) return;
    ARSession::Update();
    if (target == ARSessionStatus::PAUSED) ARSession::Pause();
    ASSERT_EQ(ARSession::SessionStatus(), target);
  }

  static std::shared_ptr<OrvaneARInternal::NDKSession> Native() {
    return OrvaneARInternal::ARSessionManager::Instance().NdkSession();
  }

  double clock_ = 0;
  std::unique_ptr<standins::host::HostApp> host_;
  std::unique_ptr<LogCapture> log_;
  OrvaneARSDK::ARWorldTrackingConfig config_;
};

}  // namespace sdk_test
