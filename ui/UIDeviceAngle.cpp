/*
 * Turns the tilt angles last passed to SetAngle into the guide's picture and decides when the
 * phone counts as placed. Instance builds the object once, and Init binds its elements by path and
 * leaves it hidden. From then on `finish` gates Update: nothing is tested or drawn until Show
 * clears it, and reaching the window sets it again. An element that was not found is skipped when
 * drawing.
 */
#include "ui/UIDeviceAngle.h"

#include <algorithm>

#include "foundation/VireLog.h"
#include "platform/engine/Color.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/UITemplates.h"

using platform::engine::Handle;
using platform::engine::SceneObject;

void UIDeviceAngle::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("UIDeviceAngle")) registry.Register<UIDeviceAngle>("UIDeviceAngle");
}

UIDeviceAngle* UIDeviceAngle::Instance() {
  if (UIDeviceAngle* guide = _instance.get()) return guide;
  RegisterType();
  Handle<SceneObject> object = UITemplates::Instantiate(kTemplatePath);
  // The bare object still gets the component, so Instance does not return null; Init then logs the
  // missing elements.
  if (!object) object = SceneObject::Create("UIDeviceAngle");
  object->SetName("UIDeviceAngle");
  UIDeviceAngle* guide = object->GetComponent<UIDeviceAngle>();
  if (!guide) guide = &object->AddComponent<UIDeviceAngle>();
  _instance = Handle<UIDeviceAngle>(guide);
  guide->Init();
  return guide;
}

bool UIDeviceAngle::IsActive() {
  UIDeviceAngle* guide = _instance.get();
  return guide != nullptr && guide->gameObject().activeSelf();
}

void UIDeviceAngle::Init() {
  _instance = Handle<UIDeviceAngle>(this);
  // Update's delayed Invoke refers to Hide by this string, so both must match.
  RegisterMethod("Hide", &UIDeviceAngle::Hide);
  if (auto* centre = UITemplates::Find<platform::ui::Image>(transform(), kCentrePath))
    m_centre = Handle<platform::ui::Image>(centre);
  if (auto* line = UITemplates::Find<platform::ui::RectTransform>(transform(), kLinePath))
    m_line = Handle<platform::ui::RectTransform>(line);
  if (auto* horizontal = UITemplates::Find<platform::ui::RectTransform>(transform(), kHorizontalLinePath))
    m_horizontalline = Handle<platform::ui::RectTransform>(horizontal);
  if (!m_centre || !m_line || !m_horizontalline)
    VireLog::LogError("UIDeviceAngle Init: the guide lacks its centre, line or horizontal line");
  Hide();
}

void UIDeviceAngle::Show() {
  finish = false;
  gameObject().SetActive(true);
}

void UIDeviceAngle::Hide() {
  finish = true;
  gameObject().SetActive(false);
}

void UIDeviceAngle::SetAngle(float x, float y, float z) {
  camera_x = x;
  camera_y = y;
  camera_z = z;
}

void UIDeviceAngle::Update() {
  if (finish) return;
  // Bounds are excluded: with no sideways tilt, 29.9 passes and 30 does not.
  const bool inside = camera_x > angle_limit_x_Down && camera_x < angle_limit_x_up &&
                      camera_y > angle_limit_y_right && camera_y < angle_limit_y_left;
  if (inside) {
    if (auto* centre = m_centre.get()) centre->SetColor(platform::engine::Color::green());
    // Makes the following frames return early, so the callback and the delayed hide are not
    // repeated.
    finish = true;
    // Zeroed because the drawing below still runs this frame and then shows both lines level.
    camera_x = 0.0f;
    camera_y = 0.0f;
    if (m_PlacedCallback) m_PlacedCallback();
    Invoke("Hide", kHideDelaySeconds);
  } else {
    Show();
    if (auto* centre = m_centre.get()) centre->SetColor(platform::engine::Color::red());
  }
  // The window was tested on the raw angle. For drawing, 60 becomes 50, placing the line at y =
  // 200.
  camera_x = std::clamp(camera_x, angle_min_x, angle_max_x);
  if (auto* line = m_line.get()) {
    auto position = line->anchoredPosition();
    position.y = camera_x * kLinePixelsPerDegree;
    line->SetAnchoredPosition(position);
  }
  if (auto* horizontal = m_horizontalline.get())
    horizontal->transform().SetLocalRotation(
        platform::engine::Quaternion::AngleAxis(-camera_y, platform::engine::Vector3::forward()));
}

void UIDeviceAngle::OnDestroy() {
  // Only the registered guide clears the slot; destroying another copy leaves it alone.
  if (_instance.get() == this) _instance = {};
}
