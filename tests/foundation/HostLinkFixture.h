// A host app (the stand-in) on the engine's simulated clock, with the system's host link state cleared, as at
// the start of an app run; log lines written through the system's log facade are collected.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "foundation/AndroidCallbacks.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/host/HostRegistry.h"
#include "standins/host/HostApp.h"
#include "ui/AppStatics.h"
#include "ui/TakePhoto.h"
#include "ui/TestRecord.h"
#include "ui/UILobby.h"
#include "world/PanoramaControl.h"

namespace hostlink {

using platform::engine::EngineLog;
using platform::engine::LogType;
using platform::engine::SceneObject;
using platform::host::HostArgs;
using platform::host::HostValue;
using standins::host::HostApp;
using standins::host::HostMessage;

class HostLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppStatics::ResetAll();
    VireLog::m_UseLog = true;
    auto collect = [this](const std::string& m, const std::string&, LogType type) {
      std::lock_guard lock(logMutex_);
      log_.push_back({m, type});
    };
    // The facade writes to the process-wide log; the engine logs failures of component callbacks to its own.
    logId_ = EngineLog::Global().Subscribe(collect);
    engineLogId_ = engine_.log().Subscribe(collect);
  }

  void TearDown() override {
    if (host_) host_->Stop();
    host_.reset();
    EngineLog::Global().Unsubscribe(logId_);
    engine_.log().Unsubscribe(engineLogId_);
    AppStatics::ResetAll();
  }

  // Starts the host app on the scenario (JSON text); host time is the engine's simulated time.
  void StartHost(const std::string& scenario = "{}") {
    host_ =
        std::make_unique<HostApp>(standins::host::HostScenario::FromText(scenario),
                                  standins::host::HostAppOptions{[this] { return engine_.clock().time(); }});
    host_->Start();
  }

  // Lets the host threads run what is due, then runs one frame.
  void Frame() {
    ASSERT_TRUE(host_->Sync()) << "the host threads must settle";
    engine_.RunFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }
  // Delivers the host commands due now (on the host's driver thread) without running a frame.
  void SyncHost() { ASSERT_TRUE(host_->Sync()) << "the host threads must settle"; }

  // The link component in the scene; its start runs in the next frame.
  APITest& AddLink() { return SceneObject::Create("APITest")->AddComponent<APITest>(); }

  // Adds the link, runs its start and returns to the foreground: the link is open afterwards.
  void OpenLink() {
    AddLink();
    engine_.lifecycle().SimulatePause(false);
    Frame();
    ASSERT_TRUE(AndroidBridge::AndroidVessaMessageHub()) << "the link opens at the first resume";
  }

  // A host command played by the host's driver thread at the current time.
  void Command(const std::string& method, HostArgs args = {}) {
    host_->ScheduleCommand(engine_.clock().time(), method, std::move(args));
  }

  std::vector<HostMessage> Messages(const std::string& method) const { return host_->MessagesOf(method); }

  bool Logged(const std::string& line, LogType type = LogType::Log) const {
    std::lock_guard lock(logMutex_);
    return std::any_of(log_.begin(), log_.end(),
                       [&](const auto& e) { return e.first == line && e.second == type; });
  }
  bool LoggedStartingWith(const std::string& prefix, LogType type) const {
    std::lock_guard lock(logMutex_);
    return std::any_of(log_.begin(), log_.end(), [&](const auto& e) {
      return e.second == type && e.first.compare(0, prefix.size(), prefix) == 0;
    });
  }
  void ClearLog() {
    std::lock_guard lock(logMutex_);
    log_.clear();
  }

  platform::engine::Engine engine_;
  std::unique_ptr<HostApp> host_;

 private:
  int logId_ = 0;
  int engineLogId_ = 0;
  mutable std::mutex logMutex_;
  std::vector<std::pair<std::string, LogType>> log_;
};

}  // namespace hostlink
