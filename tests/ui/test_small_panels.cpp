// The small panels: the tilt guide's window, colours, line and self-hiding; the fade image's colour; the
// 3D-introduction panel's texts; the recommendation ticker's order on the simulated clock, its buttons
// starting navigation and its destinations as the sample site gives them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fstream>
#include <vector>

#include "UIFixture.h"
#include "foundation/VireSwitch.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITestDriver.h"
#include "standins/cloud/route/RouteService.h"
#include "ui/UIAllim3D.h"
#include "ui/UIDeviceAngle.h"
#include "ui/UIFadeIn.h"
#include "ui/UIRecommenPanel.h"
#include "ui/UITemplates.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

namespace uitest {
namespace {

using platform::engine::Color;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Vector2;
using Json = nlohmann::ordered_json;

using SmallPanelsTest = UIFixture;

// The phone counts as upright for x between -20 and 30 and y between -15 and 15, with the limits
// themselves outside. Each limit has a case on it and one 0.1 inside, so changing a strict
// comparison to an inclusive one fails.
TEST_F(SmallPanelsTest, TheTiltWindowExcludesItsEnds) {
  struct Case {
    float x, y;
    bool inside;
  };
  const std::vector<Case> cases = {
      {0, 0, true},     {29.9f, 0, true}, {30, 0, false},    {-19.9f, 0, true}, {-20, 0, false},
      {0, 14.9f, true}, {0, 15, false},   {0, -14.9f, true}, {0, -15, false},   {45, 20, false},
  };
  UIDeviceAngle* guide = UIDeviceAngle::Instance();
  ASSERT_NE(guide, nullptr);
  EXPECT_FALSE(UIDeviceAngle::IsActive()) << "the guide is created hidden";
  ASSERT_TRUE(guide->m_centre && guide->m_line && guide->m_horizontalline) << "the template has the elements";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
    // The cases share one guide. An inside case leaves it hidden with finish true, so it is shown
    // again each time, and the next outside case must bring finish back to false.
    guide->Show();
    guide->SetAngle(c.x, c.y, 3);
    engine_.RunFrame();
    EXPECT_EQ(guide->m_centre->color(), c.inside ? Color::green() : Color::red());
    EXPECT_EQ(guide->finish, c.inside);
    EXPECT_TRUE(UIDeviceAngle::IsActive()) << "shown in the frame of the test";
    if (c.inside) {
      // Success sets the two tested angles to 0 but keeps the third as given, here 3.
      EXPECT_EQ(guide->camera_x, 0.0f);
      EXPECT_EQ(guide->camera_y, 0.0f);
      EXPECT_EQ(guide->camera_z, 3.0f);
      // 0.25 s is just past the 0.2 s delay. The same wait in the other branch shows that it is
      // success, not time, that hides the guide.
      RunUntil(Now() + 0.25);
      EXPECT_FALSE(UIDeviceAngle::IsActive()) << "hidden 0.2 s after the phone is upright";
    } else {
      RunUntil(Now() + 0.25);
      EXPECT_TRUE(UIDeviceAngle::IsActive()) << "stays shown while the phone is outside the window";
    }
  }
}

TEST_F(SmallPanelsTest, TheTiltLineFollowsTheClampedTiltAndTheHorizonTurns) {
  UIDeviceAngle* guide = UIDeviceAngle::Instance();
  int placed = 0;
  guide->m_PlacedCallback = [&] { ++placed; };
  guide->Show();
  guide->SetAngle(70, 10, 0);
  engine_.RunFrame();
  // The tilt of 70 is limited to 50, and the line moves 4 units a degree: 50 gives 200, and -60,
  // limited to -50, gives -200 below.
  EXPECT_EQ(guide->camera_x, 50.0f) << "drawn clamped, and kept";
  EXPECT_FLOAT_EQ(guide->m_line->anchoredPosition().y, 200.0f);
  // A turn by -10 degrees reads back as 350, because the angle is reported in the range from 0 to
  // 360.
  EXPECT_NEAR(guide->m_horizontalline->localRotationZ(), 350.0f, 1e-3f)
      << "turned by -y about the screen axis";
  guide->SetAngle(-60, 0, 0);
  engine_.RunFrame();
  EXPECT_FLOAT_EQ(guide->m_line->anchoredPosition().y, -200.0f);
  EXPECT_EQ(placed, 0);
  // 10 and 5 lie inside the window, so the first frame succeeds and sets the angles to 0, and the
  // second draws the line from them. It therefore ends at 0 and not at 10 * 4 = 40.
  guide->SetAngle(10, 5, 0);
  engine_.RunFrame();
  engine_.RunFrame();
  EXPECT_EQ(placed, 1) << "the placed callback runs once";
  EXPECT_FLOAT_EQ(guide->m_line->anchoredPosition().y, 0.0f) << "the angles read 0 after success";
}

TEST_F(SmallPanelsTest, TheFadeImageIsWhiteWithTheAlpha) {
  // The type has to be known before the template is instantiated, since the template names it as
  // one of its components.
  UIFadeIn::RegisterType();
  Handle<SceneObject> overlay = UITemplates::Instantiate(UIFadeIn::kTemplatePath);
  ASSERT_TRUE(overlay);
  auto* fade = overlay->GetComponent<UIFadeIn>();
  ASSERT_NE(fade, nullptr);
  fade->FadeIn(0.25f);
  ASSERT_TRUE(fade->img) << "the image of the child \"Image\"";
  EXPECT_EQ(fade->img->color(), Color(1, 1, 1, 0.25f));
  EXPECT_FALSE(fade->img->raycastTarget()) << "the overlay takes no taps";
}

TEST_F(SmallPanelsTest, TheIntroductionPanelStartsWithItsTextsHidden) {
  UIAllim3D* panel = UIAllim3D::Instance();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->gameObject().name(), "UIAllim3D");
  EXPECT_EQ(UIAllim3D::Instance(), panel) << "one panel";
  for (auto& text : panel->Introduction0to5) {
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->activeSelf());
  }
  // One text is switched on by hand, as all of them start hidden and Lost3Dtrack would otherwise
  // have nothing to change.
  panel->Introduction0to5[2]->SetActive(true);
  panel->Lost3Dtrack();
  EXPECT_FALSE(panel->Introduction0to5[2]->activeSelf());
}

// Observes the ticker from outside: a button counts as shown when it stands at the ticker's spot.
// Moving the buttons away after each sighting makes every placement count once.
class RecommendationTest : public UIFixture {
 protected:
  // The full panel from its template, with 13 buttons and the site's destinations, unlike the bare
  // one SmallPanel builds.
  UIRecommenPanel& Panel() {
    UIRecommenPanel::RegisterType();
    Handle<SceneObject> object = UITemplates::Instantiate(UIRecommenPanel::kTemplatePath);
    EXPECT_TRUE(object);
    return *object->GetComponent<UIRecommenPanel>();
  }
  // A panel of `children` buttons, made from data.
  UIRecommenPanel& SmallPanel(int children) {
    UITemplates::Ensure(UIRecommenPanel::kTemplatePath);  // the UI toolkit's types, as a template read needs
    UIRecommenPanel::RegisterType();
    Json list = Json::array();
    for (int i = 0; i < children; ++i)
      list.push_back(Json{
          {"name", "Item" + std::to_string(i)},
          {"components", Json::array({Json{{"type", "RectTransform"}, {"fields", {{"sizeDelta", {200, 50}}}}},
                                      Json{{"type", "Button"}}})}});
    Json tree{
        {"name", "Small"},
        {"components", Json::array({Json{{"type", "RectTransform"}}, Json{{"type", "UIRecommenPanel"}}})},
        {"children", list}};
    return *platform::engine::SceneData::Build(tree)->GetComponent<UIRecommenPanel>();
  }
  // Which child stands at the ticker's spot (1.5 width, -0.5 height) now; -1 when none.
  static int Placed(UIRecommenPanel& panel) {
    // The spot depends on each button's own size: for 200 by 50 it is (300, -25). The comparison
    // is exact, so the ticker must compute the position in the same way.
    for (int i = 0; i < panel.transform().childCount(); ++i) {
      auto* rect = platform::ui::RectTransform::Of(panel.transform().GetChild(i)->gameObject());
      const auto area = rect->rect();
      if (rect->anchoredPosition() == Vector2{1.5f * area.width, -0.5f * area.height}) return i;
    }
    return -1;
  }
  // (0, 0) differs from the ticker's spot for a button that has a size, so a button placed a
  // second time is noticed again.
  static void Unplace(UIRecommenPanel& panel) {
    for (int i = 0; i < panel.transform().childCount(); ++i)
      platform::ui::RectTransform::Of(panel.transform().GetChild(i)->gameObject())
          ->SetAnchoredPosition({0, 0});
  }
  // The children placed, in order, during `seconds`.
  std::vector<int> Watch(UIRecommenPanel& panel, double seconds) {
    // Looks before running each frame, so a button placed the moment the panel was shown, at 0 s,
    // is recorded as well.
    std::vector<int> order;
    const double end = Now() + seconds;
    while (Now() < end) {
      const int placed = Placed(panel);
      if (placed >= 0) {
        order.push_back(placed);
        Unplace(panel);
      }
      engine_.RunFrame();
    }
    return order;
  }
};

TEST_F(RecommendationTest, TheTickerShowsOneButtonEvery28SecondsAndStartsAgainWithTheSecond) {
  UIRecommenPanel& panel = Panel();
  EXPECT_FALSE(panel.gameObject().activeSelf()) << "the panel hides itself when it is made";
  EXPECT_FALSE(ErrorLogged("Routine couldn't be started")) << "no ticker starts while it is hidden";
  ASSERT_EQ(panel.transform().childCount(), 13);
  Unplace(panel);
  panel.gameObject().SetActive(true);
  // 15 * 28 - 1 = 419 s covers the placements at 0, 28 and so on up to 392 s, which makes 15; the
  // next would come at 420 s. After the 13th button the order goes on with index 1, not 0.
  const std::vector<int> order = Watch(panel, 15 * 28.0 - 1.0);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2}));
  // Hidden it stops; shown again it starts from the first.
  panel.gameObject().SetActive(false);
  // 60 s is longer than two of the ticker's steps, so a routine still running while hidden would
  // have placed a button.
  EXPECT_TRUE(Watch(panel, 60).empty());
  panel.gameObject().SetActive(true);
  EXPECT_EQ(Watch(panel, 1.0), (std::vector<int>{0}));
}

// A panel of three does not go round again. A fourth placement would have come at 84 s, well
// inside the 200 s watched.
TEST_F(RecommendationTest, WithFewerButtonsTheTickerEndsAfterTheLast) {
  UIRecommenPanel& panel = SmallPanel(3);
  Unplace(panel);
  panel.gameObject().SetActive(true);
  EXPECT_EQ(Watch(panel, 200), (std::vector<int>{0, 1, 2})) << "0 s, 28 s, 56 s, then the routine ends";
}

TEST_F(RecommendationTest, ButtonsStartNavigationToTheSitesFourDestinations) {
  std::ifstream file(std::string(VESSA_SOURCE_DIR) + "/assets/site/site.json");
  const Json site = Json::parse(file);
  ASSERT_EQ(site["recommendations"].size(), 4u) << "the sample site gives the panel four destinations";
  UIRecommenPanel& panel = Panel();
  ASSERT_EQ(panel.destinations.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    // Panel and test read the same numbers from the site data, so they are compared exactly,
    // without a tolerance.
    const Json& r = site["recommendations"][i];
    EXPECT_EQ(panel.destinations[i].nameZh, r["zh"].get<std::string>());
    EXPECT_EQ(panel.destinations[i].nameEn, r["en"].get<std::string>());
    EXPECT_EQ(panel.destinations[i].x, r["position"][0].get<double>());
    EXPECT_EQ(panel.destinations[i].y, r["position"][1].get<double>());
    EXPECT_EQ(panel.destinations[i].z, r["position"][2].get<double>());
  }
  // The buttons start a real navigation: its route request reaches the route server (local mode here) with
  // the button's destination.
  standins::cloud::route::RouteService route;
  // The server is started before its address is copied into the configuration, and the
  // configuration is in place before the first tap, so the requests arrive where the test can read
  // them.
  route.Start();
  VireSwitch::switchData().cloudService = 0;
  auto config = std::make_shared<ResourceManager::GameConfig>();
  config->NavigationUrl = route.url();
  ResourceManager::m_GameConfig = config;
  auto world = std::make_shared<WorldControl::WorldInfo>();
  world->realworld_info = std::make_shared<WorldControl::RealworldInfo>();
  world->realworld_info->utm = "51R";
  WorldControl::CurWorldInfoList() = {world};
  panel.gameObject().SetActive(true);
  struct Case {
    int child;
    bool english;
  };
  // The server keeps its earlier requests, so the number expected grows by one with each tap and
  // the newest is the last in the list.
  std::size_t requests = 0;
  for (const Case c : {Case{0, false}, Case{4, false}, Case{5, true}, Case{12, false}}) {
    SCOPED_TRACE(c.child);
    ResourceManager::IsEnglishVersion = c.english;
    NavigationManager* navigation = NavigationManager::Instance();
    // Ends the navigation of the round before. Otherwise m_IsNavigating could still be true from
    // it and the check after the click would prove nothing.
    navigation->CancleNavigation();
    auto* button = panel.transform().GetChild(c.child)->gameObject().GetComponent<platform::ui::Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(platform::ui::UITestDriver::ClickButton(*button));
    // The 13 buttons share four destinations. DestinationOfChild gives the one for this button, so
    // the request is compared with the panel's own data and not with fixed coordinates.
    const auto& d =
        panel.destinations[static_cast<std::size_t>(UIRecommenPanel::DestinationOfChild(c.child))];
    EXPECT_TRUE(NavigationManager::m_IsNavigating) << "navigation starts directly";
    ++requests;
    // The request travels in real time, not on the simulated clock, so the wait uses the system's
    // steady clock. It ends as soon as the request arrives; after 10 s the size check below
    // reports the failure.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (route.receivedCount() < requests && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto received = route.received();
    ASSERT_EQ(received.size(), requests);
    const auto& to = received.back().request["to"];
    EXPECT_EQ(to["x"].get<double>(), d.x);
    EXPECT_EQ(to["y"].get<double>(), d.y);
    EXPECT_EQ(to["z"].get<double>(), d.z);
  }
  NavigationManager::Instance()->CancleNavigation();
  route.Stop();
}

}  // namespace
}  // namespace uitest
