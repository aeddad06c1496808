// The red-envelope campaign against the host and business-service stand-ins: the login through the host,
// the campaign switch, the participation codes and their tips, the draws with their codes and effects, the
// timing gates between draws, the rain's duration from the configuration, failed requests, the debug
// overlay's test cube and the device id sent with draws.
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "platform/io/bundle/ContentBundleWriter.h"
#include "platform/physics/BoxCollider.h"
#include "standins/cloud/content/ContentServer.h"
#include "standins/cloud/kit/KitFailure.h"
#include "ui/RedPackageService.h"
#include "world/DigitalOnClickInfo.h"
#include "world/ResourceLoader.h"

namespace uitest {
namespace {

// These paths pick out the recorded requests and the endpoint to fail, so they must match what the
// client sends letter for letter, including the spelling "invove".
constexpr const char* kConfig = "/lens/v1/business/apk/config";
constexpr const char* kInvolve = "/lens/v1/business/activity/invove";
constexpr const char* kDraw = "/lens/v1/business/lottery/draw";

using CampaignTest = CampaignFixture;

// The tap only asks the host; the answer is picked up 0.5 s later. The two runs bracket that
// moment: at 0.4 s no activity request may have gone out, at 0.6 s the login is known, the rain is
// up and the configuration has been asked for once.
TEST_F(CampaignTest, TheFirstTapLogsInThroughTheHostAndGoesOnByItself) {
  auto& campaign = Start();
  campaign.CheckEnvove();
  EXPECT_EQ(LoginRequests(), 1u) << "the first start after launch always asks the host to log in";
  EXPECT_FALSE(RainShown()) << "nothing rains before the login is known";
  Run(0.4);
  EXPECT_TRUE(Requests(kConfig).empty()) << "the login is read again only 0.5 s after it was asked";
  Run(0.2);
  EXPECT_TRUE(campaign.login);
  EXPECT_TRUE(RainShown()) << "a logged-in user gets the rain without a second tap";
  ASSERT_EQ(Requests(kConfig).size(), 1u);
  EXPECT_EQ(Requests(kConfig)[0].header("Authorization").value_or(""), "Bearer user-token")
      << "activity requests carry the host account's access token";
  // Both sides are compared as parsed JSON, so key order and spacing in the body do not matter.
  EXPECT_EQ(Json::parse(Requests(kConfig)[0].body), (Json{{"serviceVersion", "v1.0.0"}}));
}

// The host account has a token but says it is not logged in, so the token alone must not count as
// a login. The failed attempt must also leave nothing pending, or the second tap would not reach
// the host.
TEST_F(CampaignTest, ALoginThatDoesNotHappenShowsTheTipAndTheNextTapAsksAgain) {
  auto& campaign = Start(R"({"token": "user-token", "loggedIn": false, "loginAfterAccountLogIn": null})");
  campaign.CheckEnvove();
  Run(0.6);
  EXPECT_FALSE(campaign.login);
  EXPECT_EQ(Tip(), RedPackageInterface::kLoginFailedTip);
  EXPECT_TRUE(Requests(kConfig).empty());
  campaign.CheckEnvove();
  EXPECT_EQ(LoginRequests(), 2u) << "a tap after a failed login asks the host again";
}

TEST_F(CampaignTest, TheCampaignSwitchDecidesWhetherTheUserTakesPart) {
  struct Case {
    Json value;
    bool participates;
    std::string tip;
    std::string logLine;
  };
  // Only the integer 1 lets the user take part. The text "1" is refused because of its type, and 2
  // because of its value. Of the refused values only 0 shows a tip; the others can be told apart
  // by their log lines alone.
  const std::vector<Case> cases = {
      {0, false, RedPackageInterface::kNotStartedTip, "redPackageRainSwitch.IsInt 0"},
      {1, true, "", "isRedRainPackageSwitch  on!!!!!!!!"},
      {"1", false, "", "redPackageRainSwitch Is not Int 1"},
      {2, false, "", "redPackageRainSwitch.IsInt 2"},
  };
  auto& campaign = Start();
  // Setting the login by hand skips the host's 0.5 s, so 0.1 s per case is enough for the answers.
  campaign.login = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    // The flag outlives a tap. Without this, the true left by the case with 1 would pass for the
    // answer to "1" and 2.
    campaign.isRedRainPackageSwitch = false;
    business_->kit().ClearRequests();
    business_->SetApkConfig(Json{{"redPackageRainSwitch", c.value}});
    campaign.CheckEnvove();
    Run(0.1);
    EXPECT_EQ(campaign.isRedRainPackageSwitch, c.participates);
    EXPECT_EQ(Requests(kInvolve).size(), c.participates ? 1u : 0u);
    EXPECT_EQ(Tip(), c.tip);
    EXPECT_GE(Logged(c.logLine), 1);
    Run(1.2);  // the tip hides
  }
  // A refused switch request (a retCode other than "0") ends the step.
  campaign.isRedRainPackageSwitch = false;
  business_->kit().ClearRequests();
  business_->SetApkConfig(Json{{"redPackageRainSwitch", 1}});
  // The configuration says 1 here, so only the refused answer can keep the switch off and the
  // participation from being sent.
  business_->activity().Script(ActivityScript::Endpoint::Config, {"500"});
  campaign.CheckEnvove();
  Run(0.1);
  EXPECT_FALSE(campaign.isRedRainPackageSwitch);
  EXPECT_TRUE(Requests(kInvolve).empty());
}

TEST_F(CampaignTest, ParticipationCodesShowTheirTips) {
  struct Case {
    std::string code;
    std::string tip;
  };
  // Each known code has its own text; "77" stands for any code without one and gets the general
  // tip, whose trailing blank is part of the expected text.
  const std::vector<Case> cases = {
      {"90000003", "抽奖活动不存在"},
      {"90000004", "抽奖活动未开始"},
      {"20220003", "用户已达最大抽奖次数"},
      {ActivityScript::kNoDrawRight, "用户没有抽奖资格"},
      {"77", "invove failed "},
  };
  // EXPECT_STREQ compares the characters; a plain comparison of two const char* would compare
  // addresses.
  EXPECT_STREQ(ActivityScript::kNoDrawRight, RedPackageInterface::kNoDrawRightCode)
      << "the system and the service agree on the no-right code";
  auto& campaign = Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Participate(c.code);
    EXPECT_EQ(Tip(), c.tip);
    EXPECT_FALSE(campaign.currentRedEnvelopeData) << "a refused participation holds no campaign record";
    // An accepted participation shows the start-draw object after 1.5 s, so the check waits past
    // that moment; an earlier one would pass for accepted codes too.
    Run(1.7);
    EXPECT_FALSE(Exists(RedPackageInterface::kLuckDrawName));
  }
}

TEST_F(CampaignTest, AParticipationWithoutDrawsLeftShowsNoStartDrawObject) {
  auto& campaign = Start();
  // The service accepts with code "0" but leaves 0 draws, so it is the count and not the code that
  // holds back the start-draw object.
  Participate("0", 0);
  EXPECT_EQ(Tip(), RedPackageInterface::kNoDrawsLeftTip);
  Run(1.6);
  EXPECT_FALSE(Exists(RedPackageInterface::kLuckDrawName));
  EXPECT_FALSE(campaign.afterShowStartDrawSign);
  EXPECT_TRUE(RainShown()) << "the rain keeps falling until its time is up";
}

// Time runs from the tap: the login takes 0.5 s, and the start-draw object follows 1.5 s after the
// participation, at about 2.0 s. The checks fall at 1.6 s (not yet there), 2.2 s (there) and 5.3 s
// (gone again, as its 3 s ended at about 5.0 s).
TEST_F(CampaignTest, ParticipationFillsTheRecordAndShowsTheStartDrawObjectInFrontOfTheCamera) {
  auto& campaign = Start();
  business_->SetApkConfig(Json{{"redPackageRainSwitch", 1}});
  // Counts as numeric texts are read as numbers.
  business_->SetInvolveResult(Json{
      {"lottery_result", {{"lottery_id", "L-1"}, {"draw_count", "5"}, {"current_available_count", "4"}}}});
  // The camera is moved before the tap because the record and the rain take their position from
  // it. Three different coordinates would show up any mixed axes.
  vireCamera_->transform().SetPosition({1, 2, 3});
  campaign.CheckEnvove();
  Run(0.6);
  ASSERT_TRUE(campaign.currentRedEnvelopeData);
  EXPECT_EQ(campaign.currentRedEnvelopeData->Id, "L-1");
  EXPECT_EQ(campaign.currentRedEnvelopeData->TotalLotteryCount, 5);
  EXPECT_EQ(campaign.currentRedEnvelopeData->current_available_count, 4);
  EXPECT_FALSE(campaign.currentRedEnvelopeData->RriggerByAera);
  EXPECT_EQ(campaign.currentRedEnvelopeData->Position, (platform::engine::Vector3{1, 2, 3}));
  EXPECT_EQ(campaign.hongbaoyu->transform().position(), (platform::engine::Vector3{1, 2, 3}))
      << "the rain falls round the user";
  Run(1.0);
  EXPECT_FALSE(Exists(RedPackageInterface::kLuckDrawName)) << "not before 1.5 s";
  Run(0.6);
  auto luckDraw = SceneObject::Find(RedPackageInterface::kLuckDrawName);
  ASSERT_TRUE(luckDraw);
  // The camera is not turned, so 1 m ahead of (1, 2, 3) is (1, 2, 4). Distance allows for float
  // rounding, which the exact comparison above does not.
  EXPECT_NEAR(platform::engine::Vector3::Distance(luckDraw->transform().position(), {1, 2, 4}), 0.0f, 1e-4f)
      << "1 m in front of the camera";
  EXPECT_EQ(luckDraw->layer(), 12) << "a tap on it draws";
  auto* click = luckDraw->GetComponent<DigitalOnClickInfo>();
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->onClickMethod, "DrawRedPackage");
  Run(3.1);
  EXPECT_FALSE(Exists(RedPackageInterface::kLuckDrawName)) << "the start-draw object stays 3 s";
}

// The participation's counts as the service may write them: a number or a numeric text is the count; a
// fraction is cut to its whole part; anything an int cannot hold is no count (0), never a wrapped one.
TEST_F(CampaignTest, ParticipationCountsAreReadAsWholeNumbersOrAsNone) {
  struct Case {
    const char* name;
    Json value;
    int count;
  };
  // The large values are chosen for what a careless conversion makes of them: 4294967299 is 2^32 +
  // 3 and would come out as 3 when cut to 32 bits, and 18446744073709551615 is 2^64 - 1 and would
  // turn into -1. The largest int and the number one above it mark the exact border between a
  // count and none.
  const Case cases[] = {
      {"number", 4, 4},
      {"numeric text", "5", 5},
      {"fraction", 2.9, 2},
      {"largest int", 2147483647, 2147483647},
      {"past the largest int", 2147483648LL, 0},
      {"wraps to 3 in 32 bits", 4294967299LL, 0},
      {"past the smallest int", -2147483649LL, 0},
      {"float past int (fuzz input)", 1e10, 0},
      {"huge negative float", -1e300, 0},
      {"unsigned past int", 18446744073709551615ULL, 0},
      {"text past int", "99999999999", 0},
      {"no number", "many", 0},
  };
  auto& campaign = Start();
  business_->SetApkConfig(Json{{"redPackageRainSwitch", 1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    business_->SetInvolveResult(
        Json{{"lottery_result",
              {{"lottery_id", "L-1"}, {"draw_count", c.value}, {"current_available_count", c.value}}}});
    // The old record is dropped so that the ASSERT below can only be met by a record from this
    // case's answer. A count read as 0 must still leave a record.
    campaign.currentRedEnvelopeData.reset();
    campaign.CheckEnvove();
    // The first case still has to wait 0.5 s for the host login, so every case runs for 0.6 s.
    Run(0.6);
    ASSERT_TRUE(campaign.currentRedEnvelopeData);
    EXPECT_EQ(campaign.currentRedEnvelopeData->TotalLotteryCount, c.count);
    EXPECT_EQ(campaign.currentRedEnvelopeData->current_available_count, c.count);
  }
}

TEST_F(CampaignTest, DrawsWithBlanksAroundTheNoPrizeCodePrizesAndTheLastDraw) {
  auto& campaign = Start();
  ReadyToDraw(3);
  business_->SetLotteryResult(
      Json{{"award", {{"award_name", "postcard"}, {"award_description", "a site card"}}}});
  // The answers are used in order, one for each request sent. Starting from 3 draws the count goes
  // 2 (no prize), 1 (prize), 1 ("31" is not counted) and 0 (no prize, this time without blanks
  // around the code).
  business_->activity().Script(ActivityScript::Endpoint::Draw,
                               {ActivityScript::kNoPrize, "0", "31", "20220005"});

  campaign.DoLuckyDraw();
  Frame();
  EXPECT_TRUE(Exists(RedPackageInterface::kFireworksName)) << "\" 20220005 \" is a draw without a prize";
  EXPECT_EQ(campaign.currentRedEnvelopeData->current_available_count, 2);
  EXPECT_EQ(CountTip(), "还有2次抽奖机会");
  Run(2.1);
  EXPECT_FALSE(Exists(RedPackageInterface::kFireworksName)) << "the fireworks stay 2 s";

  campaign.DoLuckyDraw();
  Frame();
  EXPECT_TRUE(PrizeShown());
  EXPECT_TRUE(campaign.showRedPackageReward);
  EXPECT_EQ(campaign._redPackets->textTitle->text(), "Palvero送您postcard");
  EXPECT_EQ(campaign._redPackets->textDesc->text(), "a site card");
  EXPECT_EQ(campaign.currentRedEnvelopeData->current_available_count, 1);
  // This waits out the 2 s between draws, so that only the open prize panel can be what stops the
  // next one.
  Run(2.1);
  campaign.DoLuckyDraw();
  Frame();
  EXPECT_EQ(Requests(kDraw).size(), 2u) << "no draw while the prize panel is open";
  campaign._redPackets->OnBackClick();
  EXPECT_FALSE(PrizeShown());
  // After a prize the draws-left tip comes when the panel is closed, while a draw without a prize
  // shows it at once.
  EXPECT_EQ(CountTip(), "还有1次抽奖机会");

  // The next draw is allowed 1.2 s after the panel closes, so 1.3 s is just enough.
  Run(1.3);
  campaign.DoLuckyDraw();  // answered "31": nothing happens, the draw is not counted
  Frame();
  EXPECT_EQ(Requests(kDraw).size(), 3u);
  EXPECT_EQ(campaign.currentRedEnvelopeData->current_available_count, 1);
  EXPECT_FALSE(Exists(RedPackageInterface::kFireworksName));
  Run(1.2);  // the tip from the close hides

  // Together with the 1.2 s above this makes 2.2 s since the draw answered "31", which is past the
  // 2 s gate.
  Run(1.0);
  campaign.DoLuckyDraw();
  Frame();
  EXPECT_TRUE(Exists(RedPackageInterface::kFireworksName)) << "the last draw still shows the fireworks";
  EXPECT_FALSE(campaign.currentRedEnvelopeData) << "the last draw drops the record";
  EXPECT_FALSE(RainShown()) << "and stops the rain";
  EXPECT_EQ(CountTip(), "") << "no draws-left tip after the last draw";
  // The service counts all four requests, including the one answered "31" that cost the user no
  // draw.
  EXPECT_EQ(business_->activity().draws(), 4);
  const auto body = Json::parse(Requests(kDraw)[0].body);
  EXPECT_EQ(body, (Json{{"lotteryId", "lottery-9"}}));
}

TEST_F(CampaignTest, DrawsAreAtLeastTwoSecondsApartAndWaitAfterThePrizePanelCloses) {
  auto& campaign = Start();
  ReadyToDraw(5);
  business_->activity().Script(ActivityScript::Endpoint::Draw, {"0", "0", "0"});
  campaign.DoLuckyDraw();
  Frame();
  ASSERT_EQ(Requests(kDraw).size(), 1u);
  ASSERT_TRUE(PrizeShown());
  campaign._redPackets->OnBackClick();
  // Closing sets the last draw 0.8 s back: the next draw is allowed 1.2 s after the close.
  const double closed = RealNow();
  // The two waits bracket the gate: 1.1 s after the close is too early, and 1.1 + 0.15 = 1.25 s is
  // late enough.
  Run(1.1);
  campaign.DoLuckyDraw();
  EXPECT_EQ(Requests(kDraw).size(), 1u) << "1.1 s after the close is too early";
  Run(0.15);
  EXPECT_GE(RealNow() - closed, 1.2);
  campaign.DoLuckyDraw();
  Frame();
  ASSERT_EQ(Requests(kDraw).size(), 2u) << "1.2 s after the close a draw goes";
  campaign._redPackets->OnBackClick();
  // Without the panel: two taps 1.5 s apart send one request, one 2 s after the first sends the next.
  Run(2.1);
  campaign.DoLuckyDraw();
  Frame();
  // Hide() is used in place of OnBackClick() because the latter moves the time of the last draw,
  // and this part measures the plain 2 s gate. The flag then has to be cleared by hand, since a
  // prize still marked as shown blocks the next draw.
  campaign._redPackets->Hide();
  campaign.showRedPackageReward = false;
  ASSERT_EQ(Requests(kDraw).size(), 3u);
  Run(1.5);
  campaign.DoLuckyDraw();
  Frame();
  EXPECT_EQ(Requests(kDraw).size(), 3u) << "a draw 1.5 s after the last is dropped";
  // The gate counts from the last draw that was sent: 1.5 + 0.5 = 2.0 s. If the dropped tap
  // restarted it, only 0.5 s would have passed and no fourth request would go out.
  Run(0.5);
  campaign.DoLuckyDraw();
  Frame();
  EXPECT_EQ(Requests(kDraw).size(), 4u) << "2 s after the last a draw goes";
}

TEST_F(CampaignTest, TheRainLastsAsLongAsTheConfigurationSays) {
  struct Case {
    std::string duration;
    double shownFor;  // seconds the rain is still shown
  };
  auto& campaign = Start();
  campaign.login = true;
  // An empty text and one that is no number both count as 0 seconds. The rain then still appears
  // with the tap and goes in the next frame.
  for (const Case& c : {Case{"3", 3.0}, Case{"0.5", 0.5}, Case{"", 0.0}, Case{"soon", 0.0}}) {
    SCOPED_TRACE("\"" + c.duration + "\"");
    // The configuration is copied and the pointer swapped, so the object that others may share is
    // not changed under them.
    auto config = std::make_shared<ResourceManager::GameConfig>(*ResourceManager::m_GameConfig);
    config->RedPackageRainLastTime = c.duration;
    ResourceManager::m_GameConfig = config;
    campaign.CheckEnvove();
    EXPECT_TRUE(RainShown()) << "shown in the frame of the tap";
    if (c.shownFor > 0) {
      // The checks sit 0.1 s either side of the end: for "3" the rain is still there at 2.9 s and
      // gone at 3.1 s.
      Run(c.shownFor - 0.1);
      EXPECT_TRUE(RainShown());
      Run(0.2);
    } else {
      Frame();
    }
    EXPECT_FALSE(RainShown()) << "gone once its time is up (in the next frame without a duration)";
  }
}

TEST_F(CampaignTest, ADrawAnswerAfterTheRainEndedIsIgnored) {
  auto& campaign = Start();
  ReadyToDraw(3);
  business_->activity().Script(ActivityScript::Endpoint::Draw, {ActivityScript::kNoPrize});
  campaign.DoLuckyDraw();
  // The order matters. The request must have reached the service and its answer must have arrived,
  // but no frame may run yet, as the answer is handled in a frame. Stopping the rain in that gap
  // makes the answer meet a campaign that is already over.
  ASSERT_TRUE(business_->kit().WaitForRequests(business_->kit().requestCount(), std::chrono::seconds(5)));
  while (platform::io::HttpClient::PendingInProcess() > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  campaign.StopRedEnvelopeRain();  // the rain's time ended while the draw was on its way
  Frame();
  EXPECT_FALSE(Exists(RedPackageInterface::kFireworksName));
  EXPECT_EQ(CountTip(), "");
}

// A second tap on the campaign sign while a slow draw is on its way replaces the record held; the prize the
// service awarded for that draw is still shown, and the draw counts against the record it was sent for. Its
// rows are the old record's draws: with one draw left, the old record's last draw must not end the rain of
// the new record that still has draws.
class CampaignRetapTest : public CampaignFixture, public ::testing::WithParamInterface<int> {};
// The generator names the two runs Draws3 and Draws1, so a failure shows which old record it came
// from.
INSTANTIATE_TEST_SUITE_P(OldRecordDraws, CampaignRetapTest, ::testing::Values(3, 1),
                         [](const auto& info) { return "Draws" + std::to_string(info.param); });

TEST_P(CampaignRetapTest, APrizeForADrawSentBeforeTheSignWasTappedAgainIsShown) {
  const int oldDraws = GetParam();
  auto& campaign = Start();
  ReadyToDraw(oldDraws);
  // Holding a second reference keeps the old record alive after the campaign lets go of it, so its
  // count can still be read and the two records compared.
  const std::shared_ptr<RedEnvelopeData> drawn = campaign.currentRedEnvelopeData;
  business_->SetLotteryResult(
      Json{{"award", {{"award_name", "postcard"}, {"award_description", "a site card"}}}});
  business_->activity().Script(ActivityScript::Endpoint::Draw, {"0"});
  standins::cloud::kit::KitFailure slow;
  slow.delaySeconds = 0.4;  // the participation answer of the second tap comes first
  business_->kit().InjectFailure(kDraw, slow);
  business_->SetInvolveResult(Json{
      {"lottery_result", {{"lottery_id", "lottery-9"}, {"draw_count", 3}, {"current_available_count", 2}}}});
  // The draw leaves with the old record, then the tap asks for a new one. As the draw's answer is
  // delayed by 0.4 s, the new record is already held when the prize arrives. The single Frame()
  // below covers both answers.
  campaign.DoLuckyDraw();
  campaign.CheckEnvove();  // the second tap
  Frame();
  ASSERT_EQ(Requests(kDraw).size(), 1u);
  ASSERT_EQ(Requests(kInvolve).size(), 2u);
  ASSERT_TRUE(campaign.currentRedEnvelopeData)
      << "the old record's last draw must not end the campaign of a new record that has draws";
  ASSERT_NE(campaign.currentRedEnvelopeData, drawn) << "the second participation answer holds a new record";
  EXPECT_TRUE(PrizeShown()) << "the awarded prize is shown although the record held changed";
  EXPECT_TRUE(campaign.showRedPackageReward);
  EXPECT_EQ(campaign._redPackets->textTitle->text(), "Palvero送您postcard");
  // For the two runs this is 3 - 1 = 2 and 1 - 1 = 0. The 0 is the case where ending the campaign
  // on the wrong record would stop the new rain.
  EXPECT_EQ(drawn->current_available_count, oldDraws - 1)
      << "the draw counts against the record it was sent for";
  EXPECT_EQ(campaign.currentRedEnvelopeData->current_available_count, 2)
      << "the new record keeps the count the service gave it";
  EXPECT_TRUE(RainShown()) << "the rain of a record that still has draws goes on";
}

TEST_F(CampaignTest, FailedRequestsEndWithoutTipsAndAFailedParticipationIsLogged) {
  auto& campaign = Start();
  campaign.login = true;
  business_->kit().InjectFailure(kConfig, standins::cloud::kit::KitFailure{.status = 500, .body = "down"});
  campaign.CheckEnvove();
  Frame();
  EXPECT_FALSE(campaign.isRedRainPackageSwitch);
  EXPECT_EQ(Tip(), "");
  // The failed configuration left the switch off, so it is turned on by hand to let the next tap
  // get as far as the participation. That request fails differently, with a dropped connection
  // where the first had an error status.
  campaign.isRedRainPackageSwitch = true;
  business_->kit().InjectFailure(kInvolve, standins::cloud::kit::KitFailure{.dropConnection = true});
  campaign.CheckEnvove();
  Frame();
  EXPECT_TRUE(ErrorLogged("RedPackageInterface RedPackageService.Envove error: "));
  EXPECT_EQ(Tip(), "");
  EXPECT_FALSE(campaign.currentRedEnvelopeData);
}

TEST_F(CampaignTest, DrawsCarryTheHostsInstallationIdOrARandomOne) {
  Start();
  Frame();
  EXPECT_EQ(RedPackageService::DeviceId, "apk-7") << "the host's installation id becomes the device id";
  ReadyToDraw(3);
  campaign_->DoLuckyDraw();
  Frame();
  ASSERT_EQ(Requests(kDraw).size(), 1u);
  EXPECT_EQ(Requests(kDraw)[0].header("deviceId").value_or(""), "apk-7");

  // With no id from the host, the next draw has to make one up. The panel and its flag are cleared
  // and 2.1 s pass so that neither of the draw gates holds it back.
  RedPackageService::DeviceId.clear();
  campaign_->_redPackets->Hide();
  campaign_->showRedPackageReward = false;
  Run(2.1);
  campaign_->DoLuckyDraw();
  Frame();
  ASSERT_EQ(Requests(kDraw).size(), 2u);
  const int random = std::stoi(Requests(kDraw)[1].header("deviceId").value_or("0"));
  EXPECT_GE(random, RedPackageService::kRandomDeviceIdMin);
  EXPECT_LE(random, RedPackageService::kRandomDeviceIdMax);

  // A new app run draws the same stand-in id again: the generator is the app's, seeded at every reset, so
  // two identical visits repeat exactly.
  RedPackageService::ResetStatics();
  // The draw is sent through the service itself, so the campaign's record, prize panel and 2 s
  // gate play no part. Only the id made after the reset is of interest.
  RedPackageService::Draw("1", [](bool, const std::string&) {});
  Frame();
  ASSERT_EQ(Requests(kDraw).size(), 3u);
  EXPECT_EQ(Requests(kDraw)[2].header("deviceId").value_or(""), std::to_string(random))
      << "the stand-in device id must not depend on the device: a reset draws the same one";
}

TEST_F(CampaignTest, TheTestSwitchMakesATappableStartCubeInFrontOfTheCamera) {
  auto& campaign = Start();
  // With the switch off the call must do nothing; only then does finding the cube after the second
  // call prove that the switch made it.
  campaign.TestTrigger(false);
  EXPECT_FALSE(Exists(RedPackageInterface::kTestCubeName));
  campaign.TestTrigger(true);
  auto cube = SceneObject::Find(RedPackageInterface::kTestCubeName);
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->transform().position(), (platform::engine::Vector3{0, 0, 2}));
  EXPECT_EQ(cube->layer(), 12);
  // The collider is what a tap can hit; together with the layer and the click component it makes
  // the cube tappable.
  EXPECT_NE(cube->GetComponent<platform::physics::BoxCollider>(), nullptr);
  auto* click = cube->GetComponent<DigitalOnClickInfo>();
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->onClickMethod, "RedPackageEnvove");
  EXPECT_EQ(click->onClickArgs, " ");
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// The world set-up hands both effect bundles with their own upload times; each must be cached and compared
// under its own, or an update of one is missed and an update of the other reloads both.
TEST_F(CampaignFixture, EachEffectBundleIsCachedUnderItsOwnUploadTime) {
  standins::cloud::content::ContentServer content;
  content.Start();
  // Each bundle holds a single root object with the bundle's own name, which is enough to create
  // an effect from.
  for (const std::string name : {"hongbaoyu", "xiexiecanyu"}) {
    platform::io::ContentBundleWriter writer(name);
    platform::io::BundleObjectNode root;
    root.name = name;
    writer.AddObject(root);
    const auto bytes = writer.Build();
    content.Put(name + ".bundle", std::string(bytes.begin(), bytes.end()));
  }
  auto& campaign = Start();
  const std::string rainUrl = content.Url("hongbaoyu.bundle");
  const std::string fireworksUrl = content.Url("xiexiecanyu.bundle");
  RedPackageService::SetRedPackageBundleUrl("hongbaoyu", rainUrl, "8");
  RedPackageService::SetRedPackageBundleUrl("xiexiecanyu", fireworksUrl, "9");
  // Loading runs over several frames. The loop ends as soon as both effects are there and gives up
  // after 300 frames, leaving the ASSERTs below to name the one that is missing.
  for (int i = 0; i < 300 && !(campaign.redpackageRainEffect && campaign.yanhuaEffect); ++i)
    Frame();
  ASSERT_TRUE(campaign.redpackageRainEffect) << "the rain effect comes from its bundle";
  ASSERT_TRUE(campaign.yanhuaEffect) << "the fireworks effect comes from its bundle";
  EXPECT_TRUE(RedPackageService::RedPackageRainUrl.empty() && RedPackageService::yanhuaUrl.empty())
      << "each address is loaded once";
  ResourceLoader* loader = ResourceManager::Instance()->m_ResourceLoader;
  using Kind = ResourceLoader::CacheSaveType;
  EXPECT_TRUE(loader->CheckCache(Kind::Bundle, rainUrl, "8"))
      << "the rain bundle is filed under its own time";
  EXPECT_FALSE(loader->CheckCache(Kind::Bundle, rainUrl, "9"));
  EXPECT_TRUE(loader->CheckCache(Kind::Bundle, fireworksUrl, "9"));

  campaign.login = true;
  campaign.CheckEnvove();
  EXPECT_EQ(Logged("create effect from bundle"), 1);
  EXPECT_EQ(Logged("start create hongbaoyu"), 1);
  EXPECT_TRUE(RainShown());
  // The pointers are compared, so the falling rain must be the very object loaded from the bundle
  // and not a copy or a built-in effect.
  EXPECT_EQ(campaign.rain.get(), campaign.redpackageRainEffect.get());
  content.Stop();
}

}  // namespace
}  // namespace uitest
