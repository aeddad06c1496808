// The camera background's common frame, fast: an NV21 camera picture drawn over an RGBA32 target when the
// picture's corners map onto the target without a turn other than a quarter (the picture as it is, cropped
// and scaled, or turned by a quarter for a portrait screen). Each target row then reads one picture row
// (or column) at positions that a table per axis gives, computed with the same arithmetic as the general
// per-pixel path, so the same picture pixel lands on each target pixel. The colours come from libyuv's
// full-range BT.601 conversion (the formula of the general path, in fixed point: channels differ by a level
// or two at most). Only the part of the picture the target shows is read: it is kept with the bytes it came
// from (turned once in YUV for a quarter turn), each of its rows is converted as the target's rows need it,
// and a picture unchanged there (a phone standing still) is not turned again; from its third drawing into the
// same target the target is one copy, or, for a part much smaller than the target, drawn from the part kept
// converted. Main thread (scratch buffers and the kept part are the calling thread's).
#pragma once

#include <cstdint>

namespace platform::render {

class Nv21Background {
 public:
  // A corner's picture coordinates (u right, v up).
  struct Uv {
    float u, v;
  };
  // Draws the `pw` x `ph` NV21 picture into the `w` x `h` RGBA32 pixels `out` with corners top-left,
  // top-right, bottom-left, bottom-right; false (nothing drawn) when the corners turn the picture in a way
  // this path does not take, or the sizes are not an NV21 picture's.
  static bool Draw(const std::uint8_t* nv21, int pw, int ph, Uv tl, Uv tr, Uv bl, Uv br, std::uint8_t* out,
                   int w, int h);
};

}  // namespace platform::render
