// Image: a UI picture showing a sprite tinted by the colour, optionally filled only in part (a
// progress bar or radial timer). Nothing is drawn; the state is kept for code and tests. Main thread.
#pragma once

#include <memory>

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  const std::shared_ptr<render::Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<render::Sprite> sprite) { sprite_ = std::move(sprite); }
  Type type() const { return type_; }
  void SetType(Type type) { type_ = type; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method) { fillMethod_ = method; }
  // Fraction shown under Type::Filled, clamped to 0..1 (default 1).
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool on) { fillClockwise_ = on; }
  // The edge or corner the fill starts from (0 = left/bottom; meaning depends on the method).
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin) { fillOrigin_ = origin; }
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on) { preserveAspect_ = on; }

  // Sizes the rectangle to the sprite's pixel size (scaled by the canvas' reference pixels per unit
  // over the sprite's pixels per unit). Does nothing without a sprite or a RectTransform.
  void SetNativeSize();

 private:
  std::shared_ptr<render::Sprite> sprite_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1.0f;
  bool fillClockwise_ = true;
  int fillOrigin_ = 0;
  bool preserveAspect_ = false;
};

}  // namespace platform::ui
