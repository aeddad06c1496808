#include "world/DigitalPictureWindowControl.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

void DigitalPictureWindowControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("DigitalPictureWindowControl"))
    registry.Register<DigitalPictureWindowControl>("DigitalPictureWindowControl");
}

void DigitalPictureWindowControl::Init() {
  gameObject().SetActive(false);
}

void DigitalPictureWindowControl::Show(std::shared_ptr<platform::render::Sprite> sprite, int size) {
  if (platform::engine::Transform* image = transform().Find("Image")) {
    if (auto* picture = image->gameObject().GetComponent<platform::ui::Image>())
      picture->SetSprite(std::move(sprite));
    const float scale = static_cast<float>(size);
    image->SetLocalScale({scale, scale, scale});
  }
  gameObject().SetActive(true);
}
