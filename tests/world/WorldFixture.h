// The resource hub on a fresh engine (simulated clock) with the content-server stand-in on 127.0.0.1 and
// the host stand-in for the host messages; the class-wide state of the hub is reset as at an app start and
// the log lines of the system's log facade and of the debug-log relay are collected.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/AndroidBridge.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Resources.h"
#include "platform/io/bundle/ContentBundleWriter.h"
#include "platform/render/Texture2D.h"
#include "standins/cloud/content/ContentServer.h"
#include "standins/host/HostApp.h"
#include "ui/AppStatics.h"
#include "world/ResourceLoader.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

namespace worldtest {

using platform::engine::EngineLog;
using platform::engine::LogType;
using standins::cloud::content::ContentServer;

class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AppStatics::ResetAll();
    VireLog::m_UseLog = true;
    logId_ = EngineLog::Global().Subscribe([this](const std::string& m, const std::string&, LogType type) {
      std::lock_guard lock(logMutex_);
      log_.push_back({m, type});
    });
    StaticEventCall::UIDebugLogCall = [this](const std::string& m) { debug_.push_back(m); };
    StaticEventCall::UIMessageBoxCall = [this](const std::string& m) { boxes_.push_back(m); };
    server_.Start();
  }

  void TearDown() override {
    if (host_) host_->Stop();
    host_.reset();
    server_.Stop();
    EngineLog::Global().Unsubscribe(logId_);
    AppStatics::ResetAll();
  }

  // A configuration whose content base address is the content server (entry 0) and a second entry.
  static std::shared_ptr<ResourceManager::GameConfig> ConfigFor(const ContentServer& server) {
    auto config = std::make_shared<ResourceManager::GameConfig>();
    config->ResourcesUrl = {{"standin", server.contentUrl()}, {"other", "http://127.0.0.1:1/"}};
    return config;
  }

  ResourceManager& Hub() { return *ResourceManager::Instance(); }
  ResourceLoader& Loader() { return *Hub().m_ResourceLoader; }

  void LocalMode() {
    VireSwitch::switchData().cloudService = 0;
    ResourceManager::m_GameConfig = ConfigFor(server_);
  }

  // Runs frames until `done` holds; HTTP answers come from other threads, so frames are spaced by a short
  // real pause. Answers whether it held (after at most about 20 s of real time).
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 4000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      engine_.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      engine_.RunFrame();
  }

  // The host stand-in on the engine's clock, with its message hub held by the bridge.
  void StartHost() {
    host_ = std::make_unique<standins::host::HostApp>(
        standins::host::HostScenario::FromText("{}"),
        standins::host::HostAppOptions{[this] { return engine_.clock().time(); }});
    host_->Start();
    AndroidBridge::SetAndroidVessaMessageHub(host_->hub().object());
  }
  std::vector<int> AniMessages() const {
    std::vector<int> ids;
    for (const auto& m : host_->MessagesOf("loadVessaResAni"))
      ids.push_back(m.args.at(0).asInt());
    return ids;
  }

  bool Logged(const std::string& line) const {
    std::lock_guard lock(logMutex_);
    return std::any_of(log_.begin(), log_.end(), [&](const auto& e) { return e.first == line; });
  }
  bool LoggedStartingWith(const std::string& prefix, const std::string& containing = {}) const {
    std::lock_guard lock(logMutex_);
    return std::any_of(log_.begin(), log_.end(), [&](const auto& e) {
      return e.first.compare(0, prefix.size(), prefix) == 0 && e.first.find(containing) != std::string::npos;
    });
  }

  static std::string BundleBytes(const std::string& name, const std::string& payload = "payload") {
    platform::io::ContentBundleWriter writer(name);
    writer.AddBytes("notes", std::vector<std::uint8_t>(payload.begin(), payload.end()));
    auto bytes = writer.Build();
    return std::string(bytes.begin(), bytes.end());
  }
  static std::string PngBytes(int width, int height, platform::engine::Color color) {
    platform::render::Texture2D texture(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        texture.SetPixel(x, y, color);
    auto bytes = texture.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
  }

  platform::engine::Engine engine_;
  ContentServer server_;
  std::unique_ptr<standins::host::HostApp> host_;
  std::vector<std::string> debug_;
  std::vector<std::string> boxes_;

 private:
  int logId_ = 0;
  mutable std::mutex logMutex_;
  std::vector<std::pair<std::string, LogType>> log_;
};

}  // namespace worldtest
