// Fixture of the session tests of the on-device checks that run over the vision stand-ins: a fresh app (the
// reset owner before and after), an engine whose persistent data folder is a temporary folder of the test's
// own (removed at the end), and the HD camera frame the checks read, as the session manager's frame cache
// hands it out: 640 x 480 NV21 of the synthetic scene (tests/common/SyntheticFrames.h).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "session/VireSessionManager.h"
#include "tests/common/SyntheticFrames.h"
#include "ui/AppStatics.h"

class HdFrameFixture : public ::testing::Test {
 protected:
  static constexpr int kW = vessa::test::kWidth, kH = vessa::test::kHeight;

  void SetUp() override {
    AppStatics::ResetAll();
    engine_ = std::make_unique<platform::engine::Engine>();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ =
        std::filesystem::temp_directory_path() / ("vessa_" + std::string(test->test_suite_name()) + "_" +
                                                  std::to_string(::getpid()) + "_" + test->name());
    std::filesystem::create_directories(folder_);
    engine_->resources().SetPersistentDataPath(folder_);
  }
  void TearDown() override {
    engine_.reset();
    AppStatics::ResetAll();
    std::filesystem::remove_all(folder_);
  }

  // The frame the checks get from now on.
  void UseFrame(std::vector<uint8_t> bytes) {
    frame_ = std::make_shared<VireSessionManager::ARCameraImageData>();
    frame_->width = kW;
    frame_->height = kH;
    frame_->bytes = std::move(bytes);
  }

  std::unique_ptr<platform::engine::Engine> engine_;
  std::filesystem::path folder_;
  std::shared_ptr<VireSessionManager::ARCameraImageData> frame_;
};
