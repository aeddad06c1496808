// A picture sign of digital content: its direct children carry sprite renderers that show one sprite of
// the site's picture atlas, and, when the sign has a click action, each child becomes clickable with that
// action and argument. The sprite name defaults to the last "_"-separated part of the object's name
// (sign_gate shows gate).
//
// Threads: main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace platform::render {
class Sprite;
class SpriteAtlas;
class Texture2D;
}  // namespace platform::render

class DigitalPictureControl : public platform::engine::Component {
 public:
  // Registers the component type "DigitalPictureControl" with its fields "spriteName", "onClickMethod"
  // and "onClickArgs" (idempotent).
  static void RegisterType();
  // The sprite name taken from an object name: its last "_"-separated part (the whole name without "_").
  static std::string SpriteNameFromObjectName(const std::string& objectName);

  // Fills spriteName when empty, then DealOnClick. Runs when the component is created.
  void Init();
  // When onClickMethod is not empty: gives every direct child a DigitalOnClickInfo (added where missing)
  // carrying onClickMethod and onClickArgs.
  void DealOnClick();
  // Sets the sprite of every direct child's sprite renderer to the atlas sprite spriteName, else
  // spriteName + "(Clone)", else none.
  void Show(const std::shared_ptr<platform::render::SpriteAtlas>& atlas);

  // Makes this object a one-sided sign "single_sign_" + name: a child "Sprite1" showing the picture at
  // local (0, 0, -0.01) turned 180 degrees about y. A texture becomes a whole-texture sprite, pivot at the
  // centre, 100 pixels per unit. Answers this object.
  platform::engine::SceneObject& CreateSingleSidePictureSign(
      std::shared_ptr<platform::render::Sprite> picture, const std::string& name);
  platform::engine::SceneObject& CreateSingleSidePictureSign(
      const std::shared_ptr<platform::render::Texture2D>& picture, const std::string& name);
  // A two-sided sign "double_sign_" + name: "Sprite1" at (0, 0, -0.01) unturned and "Sprite2" at
  // (0, 0, 0.01) turned 180 degrees about y, both showing the picture.
  platform::engine::SceneObject& CreateDoubleSidePictureSign(
      std::shared_ptr<platform::render::Sprite> picture, const std::string& name);
  platform::engine::SceneObject& CreateDoubleSidePictureSign(
      const std::shared_ptr<platform::render::Texture2D>& picture, const std::string& name);

  std::string spriteName;     // name in the atlas; from the object's name when empty
  std::string onClickMethod;  // click action given to every child; no click when empty
  std::string onClickArgs;    // its argument

  void Awake() override;

 private:
  void AddSpriteChild(const std::string& childName, std::shared_ptr<platform::render::Sprite> picture,
                      float z, float yawDegrees);
};
