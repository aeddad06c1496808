/*
 * Runs a pop-up that shows one sprite and closes from its own button. Init has to run before the
 * first Show: it wires the button to Hide and leaves the object inactive. Show fills the picture
 * and then activates the object, whose active flag is the only record of whether the window is
 * open.
 */
#include "world/DigitalPictureWindowControl.h"

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

void DigitalPictureWindowControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("DigitalPictureWindowControl"))
    registry.Register<DigitalPictureWindowControl>("DigitalPictureWindowControl");
}

void DigitalPictureWindowControl::Init() {
  platform::engine::Transform* exit = transform().Find("ExitBtn");
  auto* button = exit ? exit->gameObject().GetComponent<platform::ui::Button>() : nullptr;
  if (button) {
    // The listener holds a handle instead of a bare pointer, so a click after the window is gone
    // finds null and does nothing.
    button->onClick().AddListener([self = platform::engine::Handle<DigitalPictureWindowControl>(this)] {
      if (DigitalPictureWindowControl* window = self.get()) window->Hide();
    });
  } else {
    VireLog::LogError(
        "DigitalPictureWindowControl Init error: no button \"ExitBtn\"; the window cannot be closed");
  }
  Hide();
}

void DigitalPictureWindowControl::Show(std::shared_ptr<platform::render::Sprite> sprite, int size) {
  if (platform::engine::Transform* image = transform().Find("Image")) {
    if (auto* picture = image->gameObject().GetComponent<platform::ui::Image>())
      picture->SetSprite(std::move(sprite));
    const float scale = static_cast<float>(size);
    image->SetLocalScale({scale, scale, scale});
  }
  // Activated last, so the new sprite and scale are in place before the window appears.
  gameObject().SetActive(true);
}

void DigitalPictureWindowControl::Hide() {
  gameObject().SetActive(false);
}
