/*
 * Keeps a canvas tree fitted to the screen. ApplyLayout() passes the work to the RectTransform,
 * then records the screen size, scale and transform stamp. The hook set in OnEnable compares that
 * record each frame on a root canvas and lays out again only when something differs.
 */
#include "platform/ui/Canvas.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Screen.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

using engine::Vector2;

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode_ = mode;
  ApplyLayout();
}

void Canvas::SetScaleFactor(float factor) {
  scaleFactor_ = factor > 0.0f ? factor : 1.0f;
  ApplyLayout();
}

float Canvas::scaleFactor() const {
  if (!isRootCanvas()) return const_cast<Canvas*>(this)->rootCanvas().scaleFactor();
  if (const auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
    return scaler->ScaleFactorFor(screenSize());
  }
  return scaleFactor_;
}

bool Canvas::isRootCanvas() const {
  const engine::Transform* parent = transform().parent();
  // The search starts at the parent so that the canvas does not find itself.
  return !parent || !parent->gameObject().GetComponentInParent<Canvas>(true);
}

Canvas& Canvas::rootCanvas() {
  Canvas* root = this;
  for (const engine::Transform* t = transform().parent(); t; t = t->parent()) {
    // No early exit: the last canvas met is the topmost.
    if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
  }
  return *root;
}

int Canvas::effectiveSortingOrder() const {
  if (isRootCanvas() || overrideSorting_) return sortingOrder_;
  // A non-root canvas has a canvas above it, so neither pointer is null here.
  return transform().parent()->gameObject().GetComponentInParent<Canvas>(true)->effectiveSortingOrder();
}

Vector2 Canvas::screenSize() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  if (!e) return {0.0f, 0.0f};
  return {static_cast<float>(e->screen().width()), static_cast<float>(e->screen().height())};
}

bool Canvas::drivesRootRect() const {
  return renderMode_ != RenderMode::WorldSpace && isRootCanvas();
}

void Canvas::DriveRootRect(RectTransform& rect) const {
  const Vector2 screen = screenSize();
  const float s = scaleFactor();
  rect.anchorMin_ = rect.anchorMax_ = Vector2::zero();
  rect.pivot_ = {0.5f, 0.5f};
  // Size times scale must cover the screen: at 1920x1080 with s = 2 the size is 960x540 and the
  // centre (960, 540).
  rect.sizeDelta_ = screen / s;
  rect.anchoredPosition_ = screen * 0.5f;
  rect.SetLocalScale({s, s, 1.0f});
  rect.SetRotation(engine::Quaternion::identity());
  rect.SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
}

void Canvas::ApplyLayout() {
  auto* rect = RectTransform::Of(gameObject());
  if (!rect) return;
  const Vector2 screen = screenSize();
  const float scale = scaleFactor();
  rect->ApplyLayout();
  // The stamp is read after the layout, so changes the layout itself makes do not trigger another
  // one next frame.
  laidOut_ = LaidOut{screen.x, screen.y, scale, engine::Transform::layoutChanges()};
}

void Canvas::OnEnable() {
  // Screen size and scaler settings may change between frames, and code may move or re-parent a
  // rectangle: lay the tree out again once input is applied, so hit tests and reads in Update see the new
  // geometry. Unless none of that changed since the last layout: the same layout again changes nothing.
  layoutHook_.Set(engine::FramePhase::AfterInput, [this] {
    // Tested each frame because re-parenting can turn a nested canvas into a root or back.
    if (!isRootCanvas()) return;
    const Vector2 screen = screenSize();
    if (laidOut_ && laidOut_->screenX == screen.x && laidOut_->screenY == screen.y &&
        laidOut_->scale == scaleFactor() && laidOut_->stamp == engine::Transform::layoutChanges())
      return;
    ApplyLayout();
  });
  // Gives the tree its geometry at once instead of waiting for the hook.
  ApplyLayout();
}

void Canvas::OnDisable() {
  layoutHook_.Reset();
}

}  // namespace platform::ui
