// What the RGB-depth occlusion did during the visit, for vessa-sim's summary: each span in which occlusion
// was switched on (scenario seconds of the first frame after which it was on and of the frame at whose end it
// stopped), the session status it started from, whether the device could run it, when the composite became
// ready, whether the session configuration had depth on through the span and off after it, and what the
// composite did to the AR picture.
//
// The composite is watched at its own pass: while a SimOcclusion lives, the CPU pass of the occlusion
// composite shader runs the real pass and then compares the picture it wrote with the picture it read. The
// person's screen area is where the tracking stand-in's camera image of the frame, drawn through the
// composited camera's background material (the system's display geometry), shows the stand-in's person
// colour, grown by kPersonMargin pixels for the soft edge of the person mask; a pixel changed outside it is
// one the composite should not have touched. (Virtual content is not rasterised here, so what the composite
// puts over the rendered picture is the camera colour image where the person is.)
//
// Main thread (AfterFrame after each frame; the pass runs in the frame's render step). One SimOcclusion at a
// time: it owns the composite shader's pass while it lives and gives the plain pass back when it goes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimObserver.h"
#include "platform/render/PixelBuffer.h"

namespace platform::render {
struct ShaderPassArgs;
}

namespace vessa::app {

// What the composite did over the frames it ran in (one pass a frame, the picture on screen).
struct SimCompositeStats {
  int frames = 0;                   // frames whose picture went through the composite
  std::int64_t changedPixels = 0;   // pixels it changed, summed over those frames
  std::int64_t changedOutside = 0;  // of those, outside the person's screen area (grown by the margin)
  std::int64_t personPixels = 0;    // pixels showing the person in the pictures it read
  std::int64_t personChanged = 0;   // of those, the ones it changed
  int unmeasured = 0;               // passes whose picture could not be compared (sizes or formats differ)
};

// One stretch of frames with occlusion on.
struct SimOcclusionSpan {
  double start = 0;               // scenario seconds of the first frame after which occlusion was on
  std::optional<double> end;      // of the frame at whose end it stopped; none: still on when the visit ended
  std::string startStatus;        // the session status after the first frame ("Tracking", ...)
  bool supported = false;         // the device could run it (its terminal type)
  int frames = 0;                 // frames after which occlusion was on
  int framesBeforeReady = 0;      // of those, the ones before the composite first became ready
  int readyFrames = 0;            // of those, the ones after which the composite was ready
  std::optional<double> readyAt;  // scenario seconds of the first frame after which it was ready
  bool depthOn = true;            // the session configuration had depth on after every frame of the span
  std::optional<bool> depthOffAfter;  // it had depth off after the frame that stopped occlusion
  SimCompositeStats composite;
};

class SimOcclusion : public SimObserver {
 public:
  using Json = nlohmann::ordered_json;
  // Screen pixels by which the person's drawn area is grown: the person mask is blurred over 3 camera pixels
  // each side and the camera image's colour is shared by 2 x 2 pixels, about 2.5 screen pixels on the visits'
  // screens (a 640-pixel camera side drawn on 320 screen pixels), rounded up.
  static constexpr int kPersonMargin = 3;

  SimOcclusion();
  ~SimOcclusion() override;
  SimOcclusion(const SimOcclusion&) = delete;
  SimOcclusion& operator=(const SimOcclusion&) = delete;

  // After each frame: `t` scenario seconds.
  void AfterFrame(double t);

  // SimObserver.
  std::string Key() const override { return "occlusion"; }
  void Frame(const SimMoment& now) override { AfterFrame(now.t); }

  const std::vector<SimOcclusionSpan>& spans() const { return spans_; }

  // Null when occlusion was never on; else {"supported", "spans": [{"start", "end", "startStatus",
  // "supported", "frames", "ready": {"at", "frames", "framesBefore"}, "depth": {"on", "offAfter"},
  // "composite": {"frames", "changedPixels", "changedOutsidePerson", "personPixels", "personChanged",
  // "unmeasured"}}]}.
  Json ToJson() const override;
  // The summary's lines ("" when occlusion was never on).
  std::string Text() const override;

  // Compares the picture one composite pass read with the one it wrote, the person's area taken from
  // `camera`, the camera image as drawn on the same screen, where it shows the colour `person` (exposed for
  // tests): adds to `into`. All three are
  // RGBA32 of one size; otherwise the pass counts as unmeasured.
  static void Compare(const platform::render::PixelBuffer& read, const platform::render::PixelBuffer& written,
                      const platform::render::PixelBuffer& camera, const std::array<std::uint8_t, 3>& person,
                      SimCompositeStats& into);

 private:
  void Composited(const platform::render::ShaderPassArgs& args);
  // The last camera image the tracking stand-in produced, drawn as the composited camera's background draws
  // it on a width x height screen; none when there is no such camera, background or image.
  std::optional<platform::render::PixelBuffer> CameraOnScreen(int width, int height);

  std::vector<SimOcclusionSpan> spans_;
  bool open_ = false;          // the last span is still on
  SimCompositeStats pending_;  // the passes of the frame now running
  std::int64_t lastPassFrame_ = -1;
  std::vector<std::uint8_t> nv21_;              // the camera image's bytes, kept between frames
  std::array<std::uint8_t, 3> personColour_{};  // the person as the background material draws it
};

}  // namespace vessa::app
