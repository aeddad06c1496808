// The location-service provider in a scene on the engine's simulated clock, against the stand-in host app
// whose location-service manager plays the scenario's feeds; host calls are recorded and lines written
// through the system's log facade are collected.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Permissions.h"
#include "platform/engine/SceneObject.h"
#include "platform/host/HostCallRecorder.h"
#include "platform/host/HostRegistry.h"
#include "session/VireSessionManager.h"
#include "standins/host/HostApp.h"
#include "ui/AppStatics.h"

namespace location {

using platform::engine::EngineLog;
using platform::engine::LogType;
using platform::engine::Permissions;
using platform::engine::SceneObject;
using platform::host::HostCallRecorder;
using platform::host::HostRegistry;
using standins::host::HostApp;
using Virelia::VxApi::VxApiProvider;

class LocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppStatics::ResetAll();
    VireLog::m_UseLog = true;
    VireLog::m_updateLogSwitch = true;
    recorder_ = std::make_shared<HostCallRecorder>();
    HostRegistry::Instance().setRecorder(recorder_);
    logId_ = EngineLog::Global().Subscribe([this](const std::string& m, const std::string&, LogType type) {
      std::lock_guard lock(logMutex_);
      log_.push_back({m, type});
    });
  }

  void TearDown() override {
    engine_.reset();  // the provider goes first, while the host still answers
    if (host_) host_->Stop();
    host_.reset();
    HostRegistry::Instance().setRecorder(nullptr);
    EngineLog::Global().Unsubscribe(logId_);
    AppStatics::ResetAll();
  }

  // The host app on the scenario (JSON text); host time is the engine's simulated time.
  void StartHost(const std::string& scenario = "{}") {
    host_ =
        std::make_unique<HostApp>(standins::host::HostScenario::FromText(scenario),
                                  standins::host::HostAppOptions{[this] { return engine_->clock().time(); }});
    host_->Start();
  }

  // The provider in the main scene; it publishes itself in the next frame.
  VxApiProvider& AddProvider() {
    provider_ = &SceneObject::Create("Trevane")->AddComponent<VxApiProvider>();
    Frame();
    return *provider_;
  }

  void GrantLocation() { engine_->permissions().SetAuthorized(Permissions::FineLocation, true); }

  // Host, provider, permission and a running service: what the session manager leaves once the permission
  // is granted.
  VxApiProvider& RunningProvider(const std::string& scenario) {
    StartHost(scenario);
    AddProvider();
    GrantLocation();
    provider_->startVxSniffer();
    EXPECT_TRUE(provider_->mSnifferInstance) << "a granted permission lets the service start";
    return *provider_;
  }

  void Frame() {
    if (host_) {
      ASSERT_TRUE(host_->Sync()) << "the host threads must settle";
    }
    engine_->RunFrame();
  }
  // Frames until a frame has run with the host at scenario time `t` or later (seconds).
  void RunUntil(double t) {
    while (host_->Now() < t)
      Frame();
  }

  std::vector<std::string> LocationMethods() const {
    std::vector<std::string> out;
    for (const auto& c : host_->LocationCalls())
      out.push_back(c.method);
    return out;
  }
  std::size_t HostCalls(const std::string& method) const { return recorder_->callsOf(method).size(); }

  std::vector<std::string> Logged(LogType type = LogType::Log) const {
    std::lock_guard lock(logMutex_);
    std::vector<std::string> out;
    for (const auto& [m, t] : log_) {
      if (t == type) out.push_back(m);
    }
    return out;
  }
  std::vector<std::string> LoggedStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& m : Logged()) {
      if (m.rfind(prefix, 0) == 0) out.push_back(m);
    }
    return out;
  }
  void ClearLog() {
    std::lock_guard lock(logMutex_);
    log_.clear();
  }

  std::unique_ptr<platform::engine::Engine> engine_ = std::make_unique<platform::engine::Engine>();
  std::unique_ptr<HostApp> host_;
  VxApiProvider* provider_ = nullptr;
  std::shared_ptr<HostCallRecorder> recorder_;

 private:
  int logId_ = 0;
  mutable std::mutex logMutex_;
  std::vector<std::pair<std::string, LogType>> log_;
};

}  // namespace location
