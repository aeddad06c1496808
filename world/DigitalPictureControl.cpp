/*
 * Builds and fills picture signs. Creation settles the sprite name and hands the click action to
 * the children present at that moment; Show later puts the atlas sprite on the children's
 * renderers. The Create methods instead add children that carry a given picture directly, with no
 * atlas involved. Since click data is dealt out only by DealOnClick, children added or actions
 * changed afterwards need another call to it.
 */
#include "world/DigitalPictureControl.h"

#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"
#include "world/DigitalOnClickInfo.h"

using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::render::Sprite;
using platform::render::SpriteRenderer;

namespace {

// At 100 pixels per unit a 200 x 100 texture gives a sprite 2 x 1 units large. A null texture
// gives a null sprite, so the sign is still built but its renderers hold no picture.
std::shared_ptr<Sprite> WholeTextureSprite(const std::shared_ptr<platform::render::Texture2D>& texture) {
  if (!texture) return nullptr;
  return Sprite::Create(texture,
                        {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
                        {0.5f, 0.5f}, 100.0f);
}

}  // namespace

void DigitalPictureControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("DigitalPictureControl")) return;
  registry.Register<DigitalPictureControl>("DigitalPictureControl")
      .Field("spriteName", &DigitalPictureControl::spriteName)
      .Field("onClickMethod", &DigitalPictureControl::onClickMethod)
      .Field("onClickArgs", &DigitalPictureControl::onClickArgs);
  // DealOnClick adds this component to the children, so its type is registered along with the
  // sign's.
  DigitalOnClickInfo::RegisterType();
}

// Cuts after the last "_": "sign_east_gate" gives "gate", "gate" stays whole, and "sign_" gives an
// empty name.
std::string DigitalPictureControl::SpriteNameFromObjectName(const std::string& objectName) {
  const std::size_t last = objectName.rfind('_');
  return last == std::string::npos ? objectName : objectName.substr(last + 1);
}

void DigitalPictureControl::Awake() {
  Init();
}

void DigitalPictureControl::Init() {
  // The name is taken once, when the component is created; the renaming done by the Create methods
  // later does not change a spriteName already filled.
  if (spriteName.empty()) spriteName = SpriteNameFromObjectName(gameObject().name());
  DealOnClick();
}

void DigitalPictureControl::DealOnClick() {
  if (onClickMethod.empty()) return;
  // A copy of the child list: adding a component may run creation code that touches the hierarchy.
  const std::vector<Transform*> children = transform().children();
  for (Transform* child : children) {
    SceneObject& object = child->gameObject();
    // An existing click component is reused and its action overwritten, so repeated calls do not
    // stack components. A newly added one puts the child on the clickable layer in its own Awake.
    DigitalOnClickInfo* info = object.GetComponent<DigitalOnClickInfo>();
    if (!info) info = &object.AddComponent<DigitalOnClickInfo>();
    info->onClickMethod = onClickMethod;
    info->onClickArgs = onClickArgs;
  }
}

void DigitalPictureControl::Show(const std::shared_ptr<platform::render::SpriteAtlas>& atlas) {
  std::shared_ptr<Sprite> sprite;
  if (atlas) {
    sprite = atlas->GetSprite(spriteName);
    // Second try under the "(Clone)" name: for "gate" the atlas is asked for "gate", then
    // "gate(Clone)".
    if (!sprite) sprite = atlas->GetSprite(spriteName + "(Clone)");
  }
  // The sprite is assigned even when null, so a missing atlas or unknown name clears the pictures
  // shown before. Children without a sprite renderer are passed over.
  for (Transform* child : transform().children())
    if (auto* renderer = child->gameObject().GetComponent<SpriteRenderer>()) renderer->sprite = sprite;
}

void DigitalPictureControl::AddSpriteChild(const std::string& childName, std::shared_ptr<Sprite> picture,
                                           float z, float yawDegrees) {
  platform::engine::Handle<SceneObject> child = SceneObject::Create(childName);
  // The parent is set first, so the position and angles that follow are relative to the sign.
  child->transform().SetParent(&transform(), false);
  child->transform().SetLocalPosition({0, 0, z});
  child->transform().SetLocalEulerAngles({0, yawDegrees, 0});
  child->AddComponent<SpriteRenderer>().sprite = std::move(picture);
}

SceneObject& DigitalPictureControl::CreateSingleSidePictureSign(std::shared_ptr<Sprite> picture,
                                                                const std::string& name) {
  // Each call adds a new child and removes none, so calling this twice on one object leaves two
  // "Sprite1" children.
  gameObject().SetName("single_sign_" + name);
  AddSpriteChild("Sprite1", std::move(picture), -0.01f, 180.0f);
  return gameObject();
}

SceneObject& DigitalPictureControl::CreateSingleSidePictureSign(
    const std::shared_ptr<platform::render::Texture2D>& picture, const std::string& name) {
  return CreateSingleSidePictureSign(WholeTextureSprite(picture), name);
}

SceneObject& DigitalPictureControl::CreateDoubleSidePictureSign(std::shared_ptr<Sprite> picture,
                                                                const std::string& name) {
  gameObject().SetName("double_sign_" + name);
  // The first side gets a copy of the pointer and the second takes it over; moving it here already
  // would leave "Sprite2" without a picture. The two sides lie 0.02 units apart, back to back.
  AddSpriteChild("Sprite1", picture, -0.01f, 0.0f);
  AddSpriteChild("Sprite2", std::move(picture), 0.01f, 180.0f);
  return gameObject();
}

SceneObject& DigitalPictureControl::CreateDoubleSidePictureSign(
    const std::shared_ptr<platform::render::Texture2D>& picture, const std::string& name) {
  return CreateDoubleSidePictureSign(WholeTextureSprite(picture), name);
}
