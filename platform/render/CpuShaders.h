// The CPU passes of the built-in shaders whose pixels matter to the app: the AR camera background (the
// camera picture, RGBA or NV21, drawn over the whole target through display texture coordinates, with a fade
// and a transition icon), the photo watermark and the occlusion composite. ShaderRegistry registers them
// under the names below from the start; they are plain functions, so an app may register them under names of
// its own as well. Texture coordinates: (0, 0) is the bottom-left of a picture, (1, 1) its top-right; a
// target pixel (x, y) is drawn at screen coordinates ((x + 0.5) / width, (y + 0.5) / height). Main thread
// (they run inside blits).
#pragma once

#include <cstdint>
#include <span>

#include "platform/render/PixelBuffer.h"
#include "platform/render/ShaderPassArgs.h"

namespace platform::render {

class CpuShaders {
 public:
  // The camera picture behind the scene. Inputs:
  //   "_MainTex"  the camera picture. An R8 texture is NV21 as a camera hands it out: width x (height x 3 /
  //   2)
  //               bytes, the luma plane then interleaved V, U at half resolution, the first row the top of
  //               the picture (LoadRawTextureData of the camera bytes, or an external picture written so).
  //               Any other format is a colour picture, row 0 at the bottom. Without pixels the picture is
  //               black.
  //   corners     the texture coordinates shown at the target's four corners, interpolated in between:
  //               "_UvTopLeftRight" (top-left u, v, top-right u, v) with "_UvBottomLeftRight" (bottom-left
  //               u, v, bottom-right u, v); else "_UvLeftTopBottom" (left-top u, v, left-bottom u, v) with
  //               "_UvRightTopBottom" (right-top u, v, right-bottom u, v); else the whole picture upright.
  //   "_Brightness"  0..1 factor on the picture's colour (1 when unset): 0 is the black screen of a fade.
  //   "_TransitionIconTex" with "_TransitionIconTexTransform" (scale u, offset u, scale v, offset v from
  //               screen to icon coordinates): an icon shown over the darkened picture, weighted by
  //               1 - brightness and its own alpha, where the transformed coordinates fall inside 0..1.
  // Nearest-pixel sampling (the background is redrawn every frame; speed matters more than smoothing).
  static constexpr const char* kCameraBackground = "Vessa/CameraBackground";
  static void CameraBackground(const ShaderPassArgs& args);

  // A picture with a watermark over it. Inputs: "_MainTex" (the picture, copied to the target first),
  // "_WaterMarkTex" (the watermark, alpha-blended over it) and the watermark's rectangle in the target's
  // texture coordinates, "_LeftPosition", "_RightPosition", "_BottomPosition", "_TopPosition". A rectangle
  // without area or a missing watermark leaves the copied picture as it is.
  static constexpr const char* kWaterMark = "Vessa/WaterMark";
  static void WaterMark(const ShaderPassArgs& args);

  // Real foreground in front of virtual content. Inputs: "_MainTex" (the rendered picture: camera background
  // with the virtual content over it), "_CameraTex" (the colour camera image the masks belong to),
  // "_BlurTex" (foreground weight 0..1 in its red channel, e.g. a blurred person mask), "_DilateDepthTex"
  // (the real depth in its red channel, 0 where nothing was measured), "_Ratio" (the real depth that
  // equals the far plane), kOcclusionVirtualDepth (the virtual content's depth as a fraction of the far
  // plane, in screen coordinates, 0 where nothing was drawn), "_ColorTransition" and "_Transition" (scale x,
  // offset x, scale y, offset y from screen coordinates to the colour image's and to the mask's and real
  // depth's coordinates; (1, 0, 1, 0) when unset), "_Angle" (screen rotation in radians, applied about the
  // screen centre before the crop transforms). Each pixel is the rendered one blended towards the camera
  // colour: fully where both depths are known and the real surface is nearer, not at all where both are
  // known and the virtual content is nearer, by the foreground weight elsewhere. Without "_CameraTex", or
  // without both the weight and the depths, the rendered picture passes unchanged.
  static constexpr const char* kOcclusionComposite = "Vessa/OcclusionComposite";
  static void OcclusionComposite(const ShaderPassArgs& args);
  static constexpr const char* kOcclusionVirtualDepth = "_VirtualDepthTex";

  // NV21 bytes (layout as for the camera background, `width` x `height` pixels, both even) to RGBA32 pixels
  // of the same size, row 0 at the bottom. Per pixel: R = y + 1.402 v, G = y - 0.34413 u - 0.71414 v,
  // B = y + 1.772 u with u, v the chroma less 128, each truncated toward zero and clamped to 0..255; alpha
  // 255. Throws std::invalid_argument when `nv21` is shorter than width x height x 3 / 2 or a size is odd or
  // negative.
  static PixelBuffer Nv21ToRgba(std::span<const std::uint8_t> nv21, int width, int height);
};

}  // namespace platform::render
