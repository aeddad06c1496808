// A picture the tracking-engine stand-in takes, as a localisation request carries it: the engine (through the
// loader's bindings) plays a scenario in a session of its own up to the frame asked for, with the display at
// a rotation, and the host stand-in's encoder turns that frame's HD preview image into JPEG. For tests of the
// positioning service and of what is sent to it. Resets the engine stand-in before and after. Main thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/native/TrevaneBindings.h"
#include "standins/host/Nv21JpegEncoder.h"
#include "standins/trevane/VxStandin.h"

namespace vessa::test {

inline constexpr int kEnginePictureWidth = 1440, kEnginePictureHeight = 1080;

// The JPEG of frame `index` (0 the first) of `scenario` (JSON text; "" for the engine's built-in visit) with
// the display at `rotation` (0 portrait, 1 landscape left, 2 upside down, 3 landscape right); `edit` may
// change the NV21 picture before it is encoded.
inline std::vector<std::uint8_t> EnginePicture(
    const std::string& scenario, int index, int rotation = 0,
    const std::function<void(std::vector<std::uint8_t>&)>& edit = {}) {
  const platform::native::TrevaneBindings& api = platform::native::TrevaneBindings::Get();
  VxStandin_Reset();
  if (!scenario.empty()) {
    EXPECT_EQ(VxStandin_LoadScenarioJson(scenario.c_str()), 0) << VxStandin_LastError();
  }
  static int env = 1, activity = 2;
  VxArSession* session = nullptr;
  VxArConfig* config = nullptr;
  VxArFrame* frame = nullptr;
  EXPECT_EQ(api.VxArSession_create(&env, &activity, &session), 0);
  api.VxArConfig_create(session, &config);
  EXPECT_EQ(api.VxArSession_configure(session, config), 0);
  EXPECT_EQ(api.VxArSession_resume(session), 0);
  const bool portrait = rotation % 2 == 0;
  api.VxArSession_setDisplayGeometry(session, rotation, portrait ? 1080 : 2340, portrait ? 2340 : 1080);
  for (int i = 0; i <= index; ++i) {
    if (frame != nullptr) api.VxArFrame_destroy(frame);
    frame = nullptr;
    api.SetCurrentSessionHandle(session);
    api.GetRenderEventFunc()(1);
    api.WaitForRenderingThreadFinished();
    int32_t status = 0;
    api.GetCurrentFrameHandleAndStatus(&frame, &status);
  }
  std::vector<std::uint8_t> nv21(
      standins::host::Nv21JpegEncoder::FrameSize(kEnginePictureWidth, kEnginePictureHeight));
  EXPECT_EQ(VxStandin_CopyLastCameraImage(1, nv21.data(), static_cast<int64_t>(nv21.size())),
            static_cast<int64_t>(nv21.size()));
  VxStandinFrameTruth truth{};
  EXPECT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
  EXPECT_EQ(truth.frameIndex, index) << "the picture of the frame asked for";
  api.VxArFrame_destroy(frame);
  api.VxArSession_destroy(session);
  api.VxArConfig_destroy(config);
  VxStandin_Reset();
  if (edit) edit(nv21);
  return standins::host::Nv21JpegEncoder::Encode(nv21, kEnginePictureWidth, kEnginePictureHeight);
}

}  // namespace vessa::test
