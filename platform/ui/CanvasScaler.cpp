#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

float CanvasScaler::ScaleFactorFor(Vector2 screenSize) const {
  if (uiScaleMode_ == ScaleMode::ConstantPixelSize) return scaleFactor_ > 0.0f ? scaleFactor_ : 1.0f;
  return ComputeScaleFactor(screenSize, referenceResolution_, screenMatchMode_, matchWidthOrHeight_);
}

float CanvasScaler::ComputeScaleFactor(Vector2 screenSize, Vector2 referenceResolution, ScreenMatchMode mode,
                                       float matchWidthOrHeight) {
  if (screenSize.x <= 0.0f || screenSize.y <= 0.0f || referenceResolution.x <= 0.0f ||
      referenceResolution.y <= 0.0f) {
    return 1.0f;
  }
  const double widthRatio = double(screenSize.x) / referenceResolution.x;
  const double heightRatio = double(screenSize.y) / referenceResolution.y;
  switch (mode) {
    case ScreenMatchMode::Expand:
      return float(std::min(widthRatio, heightRatio));
    case ScreenMatchMode::Shrink:
      return float(std::max(widthRatio, heightRatio));
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  // Blending in log space makes the factor for match 0.5 the geometric mean of the two ratios, so
  // doubling the width and halving the height leaves it unchanged.
  const double match = std::clamp(double(matchWidthOrHeight), 0.0, 1.0);
  const double blended = std::log2(widthRatio) * (1.0 - match) + std::log2(heightRatio) * match;
  return float(std::exp2(blended));
}

}  // namespace platform::ui
