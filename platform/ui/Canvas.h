// Canvas: the root of a UI tree. A root canvas in a screen-space mode spans the screen: its
// RectTransform is driven to the screen size divided by the scale factor, scaled by that factor and
// centred on the screen, so world space below it is screen pixels (origin bottom-left). The scale
// factor comes from a CanvasScaler on the same object when one is enabled, else from the canvas'
// own setting. Nothing is drawn. Main thread.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/FrameHookSlot.h"

namespace platform::ui {

class RectTransform;

enum class RenderMode {
  ScreenSpaceOverlay,  // on top of everything, in screen pixels
  ScreenSpaceCamera,   // laid out like an overlay (no perspective is modelled)
  WorldSpace,          // a rectangle in the 3-D scene; its RectTransform is not driven, and the
                       // pointer does not reach it (no camera ray casts into world-space canvases)
};

class Canvas : public engine::Component {
 public:
  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode);
  // Canvases with a higher order are in front (ray casts try them first). Nested canvases sort with
  // their root unless overrideSorting is set.
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  bool overrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool on) { overrideSorting_ = on; }
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void SetReferencePixelsPerUnit(float ppu) { referencePixelsPerUnit_ = ppu; }

  // Canvas units to screen pixels. For a root canvas: an enabled CanvasScaler's factor for the
  // current screen, else the value set here (default 1). A nested canvas answers its root's.
  float scaleFactor() const;
  // The canvas' own factor, used while no CanvasScaler is enabled (values <= 0 are taken as 1).
  void SetScaleFactor(float factor);

  // No Canvas above this one.
  bool isRootCanvas() const;
  Canvas& rootCanvas();
  // The sorting order ray casts use: this canvas' own when it is a root or overrides sorting, else
  // its parent canvas' one.
  int effectiveSortingOrder() const;
  // Screen size in pixels of the current engine.
  static engine::Vector2 screenSize();

  // Re-applies the layout of the whole tree under this canvas (also run for every root canvas at
  // the start of each frame when anything it depends on may have changed, so screen changes reach the
  // layout before input is handled).
  void ApplyLayout();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RectTransform;
  // A root canvas in a screen-space mode drives its own RectTransform.
  bool drivesRootRect() const;
  void DriveRootRect(RectTransform& rect) const;

  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  float scaleFactor_ = 1.0f;
  float referencePixelsPerUnit_ = 100.0f;
  FrameHookSlot layoutHook_;
  // What the last layout of the whole tree was worked out from. While the screen, the scale factor and the
  // transforms' layout stamp stand, laying the tree out again would change nothing, and the frame's layout
  // is skipped.
  struct LaidOut {
    float screenX, screenY, scale;
    std::uint64_t stamp;
  };
  std::optional<LaidOut> laidOut_;
};

}  // namespace platform::ui
