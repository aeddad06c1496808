// A fresh engine on the simulated clock whose data folder is a scratch folder, the content-server stand-in on
// 127.0.0.1 and the lines of the system's log facade; the class-wide state is reset as at an app start.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Resources.h"
#include "platform/io/bundle/ContentBundleWriter.h"
#include "standins/cloud/content/ContentServer.h"
#include "ui/AppStatics.h"

namespace recognition_test {

using platform::engine::EngineLog;
using platform::engine::LogType;
using standins::cloud::content::ContentServer;

class RecognitionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AppStatics::ResetAll();
    VireLog::m_UseLog = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "vessa-recognition-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    data_ = pattern;
    engine_.resources().SetPersistentDataPath(data_);
    logId_ = EngineLog::Global().Subscribe([this](const std::string& m, const std::string&, LogType type) {
      std::lock_guard lock(logMutex_);
      log_.push_back({m, type});
    });
    server_.Start();
  }

  void TearDown() override {
    server_.Stop();
    EngineLog::Global().Unsubscribe(logId_);
    AppStatics::ResetAll();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }

  // Runs frames until `done` holds; HTTP answers come from other threads, so frames are spaced by a short
  // real pause. Answers whether it held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  virtual void Frame() { engine_.RunFrame(); }
  // Frames for `seconds` of simulated time, spaced as in RunUntil.
  void RunFor(double seconds) {
    const double end = engine_.clock().time() + seconds - 1e-9;
    while (engine_.clock().time() < end) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  int Count(const std::string& prefix) const {
    std::lock_guard lock(logMutex_);
    return static_cast<int>(std::count_if(log_.begin(), log_.end(), [&](const auto& e) {
      return e.first.compare(0, prefix.size(), prefix) == 0;
    }));
  }
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
    std::lock_guard lock(logMutex_);
    std::vector<std::string> out;
    for (const auto& e : log_)
      if (e.first.compare(0, prefix.size(), prefix) == 0) out.push_back(e.first);
    return out;
  }
  // The request paths the content server received, in order.
  std::vector<std::string> RequestPaths() {
    std::vector<std::string> out;
    for (const auto& r : server_.kit().requests())
      out.push_back(r.path);
    return out;
  }

  static std::string BundleBytes(const std::string& name) {
    platform::io::ContentBundleWriter writer(name);
    const std::string payload = "effect";
    writer.AddBytes("notes", std::vector<std::uint8_t>(payload.begin(), payload.end()));
    auto bytes = writer.Build();
    return std::string(bytes.begin(), bytes.end());
  }

  platform::engine::Engine engine_;
  ContentServer server_;
  std::filesystem::path data_;

 private:
  int logId_ = 0;
  mutable std::mutex logMutex_;
  std::vector<std::pair<std::string, LogType>> log_;
};

}  // namespace recognition_test
