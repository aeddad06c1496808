// Taps on the AR view reaching their handlers end to end: the main screen's tap layer casts a ray from the
// virtual-world camera through the finger into the clickable layer, the hit content's click component
// hands its action to the relay and the dispatcher opens the panel. Content is made the way bundles make
// it (data templates with registered component types and fields).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ClickFixture.h"
#include "platform/engine/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "world/DigitalOnClickInfo.h"
#include "world/DigitalPictureControl.h"
#include "world/DigitalPictureWindowControl.h"

namespace clicktest {
namespace {

using Json = nlohmann::ordered_json;

class ClickTapTest : public ClickFixture {
 protected:
  // A copy of a data template below a content root (as a pack's content arrives), placed at `position`
  // (metres, scene).
  Handle<SceneObject> Place(const std::string& path, Json tree, Vector3 position) {
    engine_.templates().RegisterData(path,
                                     Json{{"name", "digital"}, {"children", Json::array({std::move(tree)})}});
    Handle<SceneObject> root = engine_.templates().Instantiate(path);
    Handle<SceneObject> content(&root->transform().GetChild(0)->gameObject());
    content->transform().SetPosition(position);
    return content;
  }
  // A clickable box: a 2 m box collider with a click component.
  static Json ClickBox(const std::string& name, const std::string& method, const std::string& args) {
    return Json{
        {"name", name},
        {"components", Json::array({Json{{"type", "BoxCollider"}, {"fields", {{"size", {2, 2, 2}}}}},
                                    Json{{"type", "DigitalOnClickInfo"},
                                         {"fields", {{"onClickMethod", method}, {"onClickArgs", args}}}}})}};
  }
};

TEST_F(ClickTapTest, ATapOnAPictureSignOpensThePictureWindowWithThatChildsSpriteAtItsSize) {
  UILobby& lobby = Lobby();
  Json sign = {
      {"name", "board_left_gate"},
      {"components",
       Json::array({Json{{"type", "DigitalPictureControl"},
                         {"fields", {{"onClickMethod", "picturewindow"}, {"onClickArgs", " 2 "}}}}})},
      {"children",
       Json::array({Json{{"name", "face"},
                         {"components", Json::array({Json{{"type", "SpriteRenderer"}},
                                                     Json{{"type", "BoxCollider"},
                                                          {"fields", {{"size", {2, 2, 0.1}}}}}})}}})}};
  Handle<SceneObject> placed = Place("Digital/sign", sign, {0, 0, 20});
  auto atlas = std::make_shared<platform::render::SpriteAtlas>("atlas_cn");
  auto gate =
      platform::render::Sprite::Create(std::make_shared<platform::render::Texture2D>(16, 16), {0, 0, 16, 16});
  gate->name = "gate";
  atlas->Add(gate);
  placed->GetComponent<DigitalPictureControl>()->Show(atlas);

  Tap(Centre());
  EXPECT_EQ(ClickMethodControl::lastMethod, "picturewindow") << "the tap reaches the dispatcher";
  EXPECT_EQ(ClickMethodControl::lastHandler, "UILobby.ShowPictureWindow");
  DigitalPictureWindowControl& window = *lobby.m_PicWindowControl;
  EXPECT_TRUE(window.gameObject().activeSelf()) << "the picture window opens";
  platform::engine::Transform* image = window.transform().Find("Image");
  EXPECT_EQ(image->gameObject().GetComponent<platform::ui::Image>()->sprite(), gate)
      << "with the sprite of the clicked sign child";
  EXPECT_EQ(image->localScale(), Vector3(2, 2, 2)) << "at the size the sign's argument gives";

  // The same sign with an argument that is not a whole number opens at scale 1.
  window.Hide();
  placed->transform().Find("face")->gameObject().GetComponent<DigitalOnClickInfo>()->onClickArgs = "big";
  Tap(Centre());
  EXPECT_TRUE(window.gameObject().activeSelf());
  EXPECT_EQ(image->localScale(), Vector3(1, 1, 1));
}

TEST_F(ClickTapTest, TapsReachTheHandlerOfTheContentUnderTheFinger) {
  Lobby();
  Place("Digital/toilet", ClickBox("toilet_sign", "man_toilet", ""), {-6, 0, 30});
  Place("Digital/cave", ClickBox("cave_sign", "285Cave", "beta"), {6, 0, 30});
  Place("Digital/marker", ClickBox("marker", "j5", ""), {0, 0, 30});
  auto* camera = camera_->GetComponent<platform::render::Camera>();
  struct Case {
    Vector3 target;       // the content's position the finger is on
    const char* handler;  // the operation reached
    const char* page;     // the building panel afterwards
  };
  const std::vector<Case> cases = {
      {{-6, 0, 30}, "UILobby.ShowDestinationInfo", "Common|男卫生间"},
      {{6, 0, 30}, "UILobby.ShowPanoramaInfo", "Common|大殿内景"},
      {{0, 0, 30}, "", "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    Building().Hide({});
    Lobby().m_MaskOnClickCallBack = nullptr;  // the panorama page arms a one-shot close for the next tap
    ClickMethodControl::ResetStatics();
    const Vector3 screen = camera->WorldToScreenPoint(c.target);
    Tap({screen.x, screen.y});
    EXPECT_NE(ClickMethodControl::lastMethod, "") << "the tap hit clickable content";
    EXPECT_EQ(ClickMethodControl::lastHandler, c.handler);
    EXPECT_EQ(BuildingPage(), c.page);
  }
}

}  // namespace
}  // namespace clicktest
