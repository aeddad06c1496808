// The fixture of the user-interface tests: one engine per test with a 1080 x 2340 portrait screen, the
// build switches at their defaults, the log facade on and every engine log line collected, and the
// class-wide state these panels touch put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Profiler.h"
#include "platform/engine/Screen.h"
#include "ui/AppStatics.h"
#include "ui/MessageCode.h"

namespace uitest {

using platform::engine::Engine;
using platform::engine::EngineLog;
using platform::engine::LogType;

class UIFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AppStatics::ResetAll();
    VireLog::m_UseLog = true;
    platform::engine::Profiler::Reset();
    engine_.screen().SetResolution(1080, 2340);
    auto collect = [this](const std::string& m, const std::string&, LogType type) {
      std::lock_guard lock(logMutex_);
      log_.push_back({m, type});
    };
    globalLogId_ = EngineLog::Global().Subscribe(collect);
    engineLogId_ = engine_.log().Subscribe(collect);
  }

  void TearDown() override {
    EngineLog::Global().Unsubscribe(globalLogId_);
    engine_.log().Unsubscribe(engineLogId_);
    AppStatics::ResetAll();
    platform::engine::Profiler::Reset();
  }

  // How often exactly `message` was logged (any type).
  int Logged(const std::string& message) {
    std::lock_guard lock(logMutex_);
    return static_cast<int>(
        std::count_if(log_.begin(), log_.end(), [&](const auto& e) { return e.first == message; }));
  }
  // Whether an error line containing `part` was logged.
  bool ErrorLogged(const std::string& part) {
    std::lock_guard lock(logMutex_);
    return std::any_of(log_.begin(), log_.end(), [&](const auto& e) {
      return e.second == LogType::Error && e.first.find(part) != std::string::npos;
    });
  }

  // Scaled engine time of the last frame (seconds).
  double Now() { return engine_.clock().time(); }
  // Runs frames until the engine time is at least `time`.
  void RunUntil(double time) {
    while (Now() < time)
      engine_.RunFrame();
  }

  Engine engine_;
  std::mutex logMutex_;
  std::vector<std::pair<std::string, LogType>> log_;
  int globalLogId_ = 0;
  int engineLogId_ = 0;
};

}  // namespace uitest
