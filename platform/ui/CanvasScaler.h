// CanvasScaler: decides the scale factor of the root canvas on its object from the screen size.
// Constant pixel size uses a fixed factor; scale with screen size compares the screen with a
// reference resolution and blends the width and height ratios in log space by `matchWidthOrHeight`
// (0: width decides, 1: height decides), or takes the smaller (expand) or larger (shrink) ratio.
// The canvas reads the factor live, so a change of the screen or of these settings takes effect at
// the next read. Main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"

namespace platform::ui {

class CanvasScaler : public engine::Component {
 public:
  using Vector2 = engine::Vector2;

  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode() const { return uiScaleMode_; }
  void SetUiScaleMode(ScaleMode mode) { uiScaleMode_ = mode; }
  // Canvas units per screen pixel under ConstantPixelSize (default 1; values <= 0 count as 1).
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor) { scaleFactor_ = factor; }
  // Canvas size, in canvas units, that the layout was designed for (default 800 x 600).
  Vector2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vector2 resolution) { referenceResolution_ = resolution; }
  ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
  void SetScreenMatchMode(ScreenMatchMode mode) { screenMatchMode_ = mode; }
  // 0..1 (clamped when used).
  float matchWidthOrHeight() const { return matchWidthOrHeight_; }
  void SetMatchWidthOrHeight(float match) { matchWidthOrHeight_ = match; }
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void SetReferencePixelsPerUnit(float ppu) { referencePixelsPerUnit_ = ppu; }

  // The factor these settings give for a screen of `screenSize` pixels.
  float ScaleFactorFor(Vector2 screenSize) const;

  // Scale with screen size: 2 ^ lerp(log2(w / refW), log2(h / refH), match) for
  // MatchWidthOrHeight, min of the two ratios for Expand, max for Shrink. A screen or reference
  // size that is not positive gives 1.
  static float ComputeScaleFactor(Vector2 screenSize, Vector2 referenceResolution, ScreenMatchMode mode,
                                  float matchWidthOrHeight);

 private:
  ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
  float scaleFactor_ = 1.0f;
  Vector2 referenceResolution_{800.0f, 600.0f};
  ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight_ = 0.0f;
  float referencePixelsPerUnit_ = 100.0f;
};

}  // namespace platform::ui
