// HD images acquired on the main thread and read later on a worker, against the tracking-engine stand-in:
// the picture read is the acquired frame's, and a session that ends gives back every image not yet read
// (waiting for a read under way) before it lets the native session go, so the handle ledger is empty the
// moment Stop returns.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "sdk/ARCameraImageRead.h"
#include "sdk/ARSession.h"
#include "standins/trevane/scenario/SyntheticScene.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using Outcome = ARCameraImageRead::Outcome;

class ImageReadTest : public SdkFixture {
 protected:
  static std::int64_t FrameMarkOf(const ARCameraImageBytes& planes) {
    return standin::trevane::SyntheticScene::DecodeFrameMark(planes.Y(), planes.Width(), planes.Height(),
                                                             planes.YRowStride());
  }
};

TEST_F(ImageReadTest, AReadOnAWorkerGivesTheAcquiredFramesPictureOnce) {
  BringTo(ARSessionStatus::RUNNING);
  VxStandinFrameTruth truth{};
  ASSERT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
  auto read = ARCameraImageRead::AcquireCameraHDImage();
  EXPECT_EQ(VxStandin_CountLiveHandles("Image"), 1) << "the read holds its frame's engine image";
  ARSession::Update();  // a later frame

  std::int64_t mark = -1;
  std::int32_t width = 0;
  Outcome outcome = Outcome::NoImage;
  std::thread worker([&] {
    outcome = read->Read([&](const ARCameraImageBytes& planes) {
      mark = FrameMarkOf(planes);
      width = planes.Width();
    });
  });
  worker.join();
  EXPECT_EQ(outcome, Outcome::Read);
  EXPECT_EQ(mark, truth.frameId) << "the picture of the frame it was acquired with";
  EXPECT_EQ(width, 1440);
  EXPECT_EQ(VxStandin_CountLiveHandles("Image"), 0) << "the read gives the image back";
  EXPECT_EQ(read->Read([](const ARCameraImageBytes&) { ADD_FAILURE() << "a second read reads nothing"; }),
            Outcome::NoImage);
}

TEST_F(ImageReadTest, SessionEndGivesBackEveryImageNotYetRead) {
  struct Case {
    const char* name;
    void (*end)();
  };
  const Case cases[] = {{"Stop", [] { ARSession::Stop(); }},
                        {"a new session replacing it", [] { ARSession::CreateSession(); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BringTo(ARSessionStatus::RUNNING);
    auto unread = ARCameraImageRead::AcquireCameraHDImage();
    auto dropped = ARCameraImageRead::AcquireCameraHDImage();
    dropped.reset();  // an image its user dropped goes back at once
    EXPECT_EQ(VxStandin_CountLiveHandles("Image"), 1);
    c.end();
    EXPECT_EQ(VxStandin_CountLiveHandles("Image"), 0) << "the unread image goes back with its session";
    EXPECT_EQ(unread->Read([](const ARCameraImageBytes&) { ADD_FAILURE() << "no read after the session"; }),
              Outcome::SessionEnded);
    unread.reset();
  }
  ARSession::Stop();
  EXPECT_EQ(VxStandin_CountLiveHandles(nullptr), 0) << "no handle of either session outlives it";
}

TEST_F(ImageReadTest, StopWaitsForAReadUnderWay) {
  BringTo(ARSessionStatus::RUNNING);
  auto read = ARCameraImageRead::AcquireCameraHDImage();
  std::atomic<bool> inRead{false}, stopping{false}, readDone{false};
  Outcome outcome = Outcome::NoImage;
  std::thread worker([&] {
    outcome = read->Read([&](const ARCameraImageBytes& planes) {
      inRead = true;
      // Holds the planes until the main thread is on its way into Stop, then a little longer, so that a
      // Stop that did not wait would release the session under this read.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!stopping && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_NE(planes.Y(), nullptr);
      EXPECT_EQ(VxStandin_CountLiveHandles("Image"), 1) << "the image lives while it is read";
      readDone = true;
    });
  });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!inRead && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
  ASSERT_TRUE(inRead) << "the worker must reach the read";
  stopping = true;
  ARSession::Stop();
  EXPECT_TRUE(readDone) << "Stop returns only after the read under way has ended";
  EXPECT_EQ(VxStandin_CountLiveHandles(nullptr), 0) << "and no handle outlives the session";
  worker.join();
  EXPECT_EQ(outcome, Outcome::Read);
}

}  // namespace
}  // namespace sdk_test
