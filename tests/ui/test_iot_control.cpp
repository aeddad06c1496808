// The IoT sign against the IoT stand-in on 127.0.0.1: the labels of an office building, a meeting room, an
// empty schedule and a short time text; the token sent only under the configured base address (refused for
// a foreign address, for http other than to 127.0.0.1, for user information and for dot segments); readings
// read with "." as the decimal point whatever the locale; an answer without a body left alone.
#include <gtest/gtest.h>

#include <chrono>
#include <locale>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "UIFixture.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/HttpClient.h"
#include "platform/render/TextMesh.h"
#include "standins/cloud/iot/IotService.h"
#include "ui/IotControl.h"
#include "world/ResourceManager.h"

namespace uitest {
namespace {

using Json = nlohmann::ordered_json;
using platform::engine::EngineObject;
using platform::engine::SceneObject;
using standins::cloud::iot::IotService;

constexpr const char* kLabels[] = {"Temperature", "Humidity", "Formaldehyde", "PM2Dot5", "PM10",
                                   "Nop",         "RoomName", "Description",  "Time"};
constexpr const char* kUnset = "-";

class IotControlTest : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    iot_.Start();
    other_.Start();
    Configure(iot_.baseUrl());
  }
  void TearDown() override {
    iot_.Stop();
    other_.Stop();
    UIFixture::TearDown();
  }
  void Configure(const std::string& base) {
    auto config = std::make_shared<ResourceManager::GameConfig>();
    config->IotServiceUrl = base;
    config->IotToken = iot_.token();
    ResourceManager::m_GameConfig = config;
  }
  // A sign with every label (reading kUnset) and the two language objects; it asks on its first frame.
  IotControl& Sign(const std::string& url) {
    auto sign = SceneObject::Create("iot_sign");
    for (const char* name : kLabels) {
      auto label = SceneObject::Create(name);
      label->transform().SetParent(&sign->transform(), false);
      label->AddComponent<platform::render::TextMesh>().text = kUnset;
    }
    for (const char* name : {"wendu1", "wendu2"})
      SceneObject::Create(name)->transform().SetParent(&sign->transform(), false);
    IotControl& control = sign->AddComponent<IotControl>();
    control.url = url;
    return control;
  }
  static std::string Label(IotControl& sign, const char* name) {
    return sign.transform().Find(name)->gameObject().GetComponent<platform::render::TextMesh>()->text;
  }
  // Frames until the stand-in has answered `count` requests and the answer was handled (or 20 s passed).
  void Answered(std::size_t count = 1) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (iot_.kit().requestCount() < count && std::chrono::steady_clock::now() < giveUp) {
      engine_.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(iot_.kit().requestCount(), count) << "the sign asks the service";
    // Until no request of the process is in flight (its answer, or its failure, is then queued for the main
    // thread), however slow the machine; then a few frames hand it over.
    while (platform::io::HttpClient::PendingInProcess() > 0 && std::chrono::steady_clock::now() < giveUp) {
      engine_.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    engine_.RunFrames(3);
  }
  int LoggedStarting(const std::string& prefix) {
    std::lock_guard lock(logMutex_);
    int n = 0;
    for (const auto& [m, t] : log_)
      if (m.rfind(prefix, 0) == 0) ++n;
    return n;
  }

  IotService iot_;
  IotService other_;  // another service on another port, which must never see the token
};

TEST_F(IotControlTest, AnOfficeBuildingShowsItsReadingsAndPeopleAndNoRoomTexts) {
  IotControl& sign = Sign("officebuilding/hall");
  Answered();
  const auto request = iot_.kit().requests().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, "/iot/v1/officebuilding/hall") << "a relative address lies under the base address";
  EXPECT_EQ(request.header("token").value_or(""), iot_.token());
  EXPECT_EQ(request.header("Content-Type").value_or(""), "application/json");
  const auto names = request.headerNames();
  EXPECT_LT(std::find(names.begin(), names.end(), "token"),
            std::find(names.begin(), names.end(), "Content-Type"))
      << "\"token\" goes first";
  EXPECT_EQ(LoggedStarting("iot data send url: " + iot_.baseUrl() + "officebuilding/hall"), 1);

  EXPECT_EQ(Label(sign, "Temperature"), "24") << "23.6 with no decimals";
  EXPECT_EQ(Label(sign, "Humidity"), "41") << "a reading sent as text";
  EXPECT_EQ(Label(sign, "Formaldehyde"), "0.03") << "0.034 with two decimals";
  EXPECT_EQ(Label(sign, "PM2Dot5"), "12");
  EXPECT_EQ(Label(sign, "PM10"), "21");
  EXPECT_EQ(Label(sign, "Nop"), "37");
  for (const char* untouched : {"RoomName", "Description", "Time"})
    EXPECT_EQ(Label(sign, untouched), kUnset) << untouched << ": an office building shows no room texts";
  EXPECT_EQ(LoggedStarting("parse iot info error"), 0);
}

TEST_F(IotControlTest, MeetingRoomsEmptySchedulesAndShortTimeTexts) {
  struct Case {
    const char* device;
    // Temperature, Humidity, Nop, RoomName, Description, Time
    std::string temperature, humidity, nop, room, description, time;
    bool failure;  // logged as "parse iot info error: "
  };
  const Case cases[] = {
      {"meetingroom/gate-101", "21", "38", "6", "Gate room 101", "Site walk review",
       "04.28 14:30-04.28 15:30", false},
      // An empty schedule stops the reading there: no meeting texts, and the people count is not reached.
      {"meetingroom/gate-102", "20", "44", kUnset, "Gate room 102", kUnset, kUnset, true},
      // A time text shorter than yyyyMMddHHmm: the topic was set before, the time and people are not.
      {"meetingroom/gate-103", "22", "50", kUnset, "Gate room 103", "Stand-up", kUnset, true},
  };
  std::size_t requests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const int errorsBefore = LoggedStarting("parse iot info error: ");
    IotControl& sign = Sign(c.device);
    Answered(++requests);
    EXPECT_EQ(Label(sign, "Temperature"), c.temperature);
    EXPECT_EQ(Label(sign, "Humidity"), c.humidity);
    EXPECT_EQ(Label(sign, "Nop"), c.nop);
    EXPECT_EQ(Label(sign, "RoomName"), c.room);
    EXPECT_EQ(Label(sign, "Description"), c.description);
    EXPECT_EQ(Label(sign, "Time"), c.time);
    for (const char* officeOnly : {"Formaldehyde", "PM2Dot5", "PM10"})
      EXPECT_EQ(Label(sign, officeOnly), kUnset) << officeOnly << ": a meeting room fills no office readings";
    EXPECT_EQ(LoggedStarting("parse iot info error: ") - errorsBefore, c.failure ? 1 : 0);
    EngineObject::Destroy(&sign.gameObject());
    engine_.RunFrame();
  }
}

// A value the sign shows that is neither a number nor a text nor null is a failed reading: the label keeps
// the text of the last good reply instead of showing JSON, and the failure is logged.
TEST_F(IotControlTest, AValueThatIsNoNumberOrTextLeavesItsLabelAsItWas) {
  const Json good = {
      {"type", "meetingroom"},
      {"name", "Gate room 101"},
      {"meetingRoom",
       {{"environment", {{"temperature", 21}, {"humidity", 38}}},
        {"schedules",
         Json::array(
             {{{"topic", "Site walk review"}, {"startTime", "202104281430"}, {"endTime", 202104281530}}})},
        {"realTimePeopleNum", 6}}}};
  struct Case {
    const char* what;
    Json::json_pointer at;
    Json value;
    const char* label;  // the label the value is for
  };
  const Case cases[] = {
      {"people count object", Json::json_pointer("/meetingRoom/realTimePeopleNum"), {{"now", 6}}, "Nop"},
      {"people count array", Json::json_pointer("/meetingRoom/realTimePeopleNum"), Json::array({6}), "Nop"},
      {"people count truth value", Json::json_pointer("/meetingRoom/realTimePeopleNum"), true, "Nop"},
      {"room name array", Json::json_pointer("/name"), Json::array({"Gate room 101"}), "RoomName"},
      {"topic object",
       Json::json_pointer("/meetingRoom/schedules/0/topic"),
       {{"text", "review"}},
       "Description"},
      {"start time object",
       Json::json_pointer("/meetingRoom/schedules/0/startTime"),
       {{"at", "202104281430202104281430"}},
       "Time"},
      {"end time array", Json::json_pointer("/meetingRoom/schedules/0/endTime"), Json::array({1}), "Time"},
      {"reading object", Json::json_pointer("/meetingRoom/environment/temperature"), {{"c", 21}}, "Nop"},
  };
  iot_.SetDevice("meetingroom/good", good);
  IotControl& sign = Sign("meetingroom/good");
  std::size_t requests = 0;
  Answered(++requests);
  const std::string before[] = {Label(sign, "Nop"), Label(sign, "RoomName"), Label(sign, "Description"),
                                Label(sign, "Time")};
  ASSERT_EQ(before[0], "6") << "a people count given as a number shows as written";
  ASSERT_EQ(before[3], "04.28 14:30-04.28 15:30") << "a time given as a number reads as its digits";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json reply = good;
    reply[c.at] = c.value;
    const std::string device = std::string("meetingroom/bad-") + std::to_string(requests);
    iot_.SetDevice(device, reply);
    const int errorsBefore = LoggedStarting("parse iot info error: ");
    sign.Show(device);
    Answered(++requests);
    const std::string shown = Label(sign, c.label);
    EXPECT_EQ(shown.find("null"), std::string::npos) << "the sign never shows \"null\": " << shown;
    EXPECT_EQ(shown.find('{'), std::string::npos) << "nor JSON: " << shown;
    EXPECT_EQ(shown.find('['), std::string::npos) << "nor JSON: " << shown;
    const std::string labels[] = {"Nop", "RoomName", "Description", "Time"};
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ(Label(sign, labels[i].c_str()), before[i])
          << labels[i] << " keeps the text of the last good reply";
    EXPECT_EQ(LoggedStarting("parse iot info error: ") - errorsBefore, 1) << "the failed reading is logged";
    // Put the good texts back for the next case.
    sign.Show("meetingroom/good");
    Answered(++requests);
  }
}

// A service with no reading for one value answers null there. One null failed the whole reply, so a sign that
// was never filled kept all nine labels at their placeholders; now that label shows its placeholder (also
// after it showed a value) and every other label its value, without an error.
TEST_F(IotControlTest, ANullValueShowsThePlaceholderAndTheOtherLabelsTheirValues) {
  const Json room = {
      {"type", "meetingroom"},
      {"name", "Gate room 202"},
      {"meetingRoom",
       {{"environment", {{"temperature", 18.6}, {"humidity", "52"}}},
        {"schedules",
         Json::array({{{"topic", "Budget"}, {"startTime", "202105010900"}, {"endTime", 202105011000}}})},
        {"realTimePeopleNum", 3}}}};
  const std::map<std::string, std::string> roomShows = {{"RoomName", "Gate room 202"},
                                                        {"Temperature", "19"},
                                                        {"Humidity", "52"},
                                                        {"Description", "Budget"},
                                                        {"Time", "05.01 09:00-05.01 10:00"},
                                                        {"Nop", "3"}};
  const Json building = {
      {"type", "officebuilding"},
      {"officeBuilding",
       {{"environment",
         {{"temperature", 25}, {"humidity", 30}, {"formaldehyde", 0.061}, {"pm2d5", 8}, {"pm10", "15"}}},
        {"realTimePeopleNum", "120"}}}};
  const std::map<std::string, std::string> buildingShows = {{"Temperature", "25"},    {"Humidity", "30"},
                                                            {"Formaldehyde", "0.06"}, {"PM2Dot5", "8"},
                                                            {"PM10", "15"},           {"Nop", "120"}};
  struct Case {
    const char* what;
    bool meetingRoom;
    const char* at;     // the value that is null
    const char* label;  // the label it is for
  };
  const Case cases[] = {
      {"room name", true, "/name", "RoomName"},
      {"room temperature", true, "/meetingRoom/environment/temperature", "Temperature"},
      {"meeting topic", true, "/meetingRoom/schedules/0/topic", "Description"},
      {"meeting start", true, "/meetingRoom/schedules/0/startTime", "Time"},
      {"meeting end", true, "/meetingRoom/schedules/0/endTime", "Time"},
      {"people in the room", true, "/meetingRoom/realTimePeopleNum", "Nop"},
      {"formaldehyde", false, "/officeBuilding/environment/formaldehyde", "Formaldehyde"},
      {"people in the building", false, "/officeBuilding/realTimePeopleNum", "Nop"},
  };
  // What a filled sign showed first: other values than the reply with the null (the meeting room's first
  // reply is the site's "meetingroom/gate-101").
  iot_.SetDevice(
      "officebuilding/before",
      Json{{"type", "officebuilding"},
           {"officeBuilding",
            {{"environment",
              {{"temperature", 1}, {"humidity", 2}, {"formaldehyde", 3}, {"pm2d5", 4}, {"pm10", 5}}},
             {"realTimePeopleNum", 6}}}});
  std::size_t requests = 0;
  for (const Case& c : cases) {
    for (const bool filled : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (filled ? ", on a filled sign" : ", on a sign never filled"));
      Json reply = c.meetingRoom ? room : building;
      reply[Json::json_pointer(c.at)] = nullptr;
      const std::string device =
          std::string(c.meetingRoom ? "meetingroom" : "officebuilding") + "/null-" + std::to_string(requests);
      iot_.SetDevice(device, reply);
      const int errorsBefore = LoggedStarting("parse iot info error");
      IotControl& sign =
          Sign(filled ? (c.meetingRoom ? "meetingroom/gate-101" : "officebuilding/before") : device);
      Answered(++requests);
      if (filled) {
        ASSERT_NE(Label(sign, c.label), kUnset) << "the first reply fills the label";
        sign.Show(device);
        Answered(++requests);
      }
      EXPECT_EQ(Label(sign, c.label), kUnset) << "a null value shows the label's placeholder";
      for (const auto& [label, shown] : c.meetingRoom ? roomShows : buildingShows) {
        if (label == c.label) continue;
        EXPECT_EQ(Label(sign, label.c_str()), shown) << label << " shows its value";
      }
      EXPECT_EQ(LoggedStarting("parse iot info error") - errorsBefore, 0) << "a null value is no error";
      EngineObject::Destroy(&sign.gameObject());
      engine_.RunFrame();
    }
  }
}

TEST_F(IotControlTest, TheTokenIsRefusedForAForeignAddressAndNothingIsSent) {
  const std::string foreign = other_.kit().Url("/iot/v1/officebuilding/hall");
  IotControl& sign = Sign(foreign);
  engine_.RunFrames(5);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  engine_.RunFrames(5);
  EXPECT_EQ(other_.kit().requestCount(), 0u) << "the token goes to the configured IoT service only";
  EXPECT_EQ(iot_.kit().requestCount(), 0u);
  EXPECT_TRUE(ErrorLogged("the token is not sent")) << "the refusal is logged";
  EXPECT_EQ(Label(sign, "Temperature"), kUnset);

  // Show with an address under the base address does ask.
  sign.Show(iot_.baseUrl() + "officebuilding/hall");
  Answered();
  EXPECT_EQ(Label(sign, "Temperature"), "24");
}

TEST_F(IotControlTest, ARedirectDoesNotCarryTheTokenElsewhere) {
  // The service answers with a redirect to another service: the token must not follow it there.
  iot_.kit().On("GET", "/iot/v1/officebuilding/moved", [this](const standins::cloud::kit::KitRequest&) {
    standins::cloud::kit::KitResponse r = standins::cloud::kit::KitResponse::Text("", 302);
    r.headers.push_back({"Location", other_.kit().Url("/iot/v1/officebuilding/hall")});
    return r;
  });
  IotControl& sign = Sign("officebuilding/moved");
  Answered();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  engine_.RunFrames(5);
  EXPECT_EQ(other_.kit().requestCount(), 0u) << "a redirect ends the request: nothing goes to its address";
  EXPECT_EQ(Label(sign, "Temperature"), kUnset);
}

TEST(IotRequestUrl, OnlyUnderTheBaseAddressOverHttpsOrHttpToLoopback) {
  AppStatics::ResetAll();
  const auto with = [](const std::string& base) {
    auto config = std::make_shared<ResourceManager::GameConfig>();
    config->IotServiceUrl = base;
    ResourceManager::m_GameConfig = config;
  };
  struct Case {
    const char* base;
    const char* address;
    const char* expected;  // nullptr: refused
  };
  const Case cases[] = {
      {"https://iot.example.com/api/", "officebuilding/b1", "https://iot.example.com/api/officebuilding/b1"},
      {"https://iot.example.com/api", "/meetingroom/m1", "https://iot.example.com/api/meetingroom/m1"},
      {"https://iot.example.com/api/", "https://IOT.example.com/api/x?y=1",
       "https://IOT.example.com/api/x?y=1"},
      {"https://iot.example.com/api/", "https://iot.example.org/api/x", nullptr},
      {"https://iot.example.com/api/", "https://iot.example.com/apix/x", nullptr},
      {"https://iot.example.com/api/", "https://iot.example.com:8443/api/x", nullptr},
      {"https://iot.example.com/api/", "http://iot.example.com/api/x", nullptr},
      {"https://iot.example.com/api/", "https://iot.example.com@evil.example/api/x", nullptr},
      {"https://iot.example.com/api/", "https://iot.example.com/api/../admin", nullptr},
      {"https://iot.example.com/api/", "https://iot.example.com/api/%2E%2E/admin", nullptr},
      {"http://iot.example.com/api/", "officebuilding/b1", nullptr},
      {"http://127.0.0.1:47104/iot/v1/", "officebuilding/b1",
       "http://127.0.0.1:47104/iot/v1/officebuilding/b1"},
      {"http://127.0.0.1:47104/iot/v1/", "http://localhost:47104/iot/v1/x", nullptr},
      {"http://127.0.0.1:47104/iot/v1/", "http://127.0.0.1:47105/iot/v1/x", nullptr},
      {"", "officebuilding/b1", nullptr},
      {"not an address", "officebuilding/b1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.address);
    with(c.base);
    std::string why;
    const auto url = IotControl::RequestUrl(c.address, &why);
    if (c.expected) {
      ASSERT_TRUE(url.has_value()) << why;
      EXPECT_EQ(*url, c.expected);
    } else {
      EXPECT_FALSE(url.has_value()) << *url;
      EXPECT_FALSE(why.empty()) << "a refusal says why";
    }
  }
  AppStatics::ResetAll();
}

// A process locale whose decimal point is a comma changes neither how readings are read nor how they are
// written.
struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST_F(IotControlTest, ReadingsUseThePointWhateverTheLocale) {
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  IotControl& sign = Sign("officebuilding/hall");
  Answered();
  std::locale::global(previous);
  EXPECT_EQ(Label(sign, "Formaldehyde"), "0.03");
  EXPECT_EQ(Label(sign, "Temperature"), "24") << "the text \"41.4\" and the number 23.6 both read with \".\"";
  EXPECT_EQ(Label(sign, "Humidity"), "41");
  EXPECT_THROW(IotControl::Reading(Json("1,5"), 0), std::invalid_argument) << "a comma is no decimal point";
}

TEST_F(IotControlTest, AnAnswerWithoutABodyOrWithoutATypeLeavesTheLabels) {
  iot_.kit().InjectFailure("", {.emptyBody = true});
  IotControl& sign = Sign("officebuilding/hall");
  engine_.RunFrames(2);
  Answered();
  engine_.RunFrames(20);
  EXPECT_EQ(LoggedStarting("iot msg receive"), 0) << "\"empty answer: status 200\" is a failure, not a reply";
  EXPECT_EQ(Label(sign, "Temperature"), kUnset);

  iot_.SetDevice("officebuilding/untyped", Json{{"name", "x"}, {"officeBuilding", Json::object()}});
  sign.Show("officebuilding/untyped");
  Answered(2);
  EXPECT_EQ(LoggedStarting("iot msg receive: "), 1);
  EXPECT_EQ(LoggedStarting("parse iot info error"), 0) << "a reply without \"type\" is no error";
  for (const char* name : kLabels)
    EXPECT_EQ(Label(sign, name), kUnset) << name;

  // Found by fuzzing: a body that happens to start like the hub's marker was dropped unread.
  iot_.SetDevice("officebuilding/marker", "empty answer: status 200");
  sign.Show("officebuilding/marker");
  Answered(3);
  for (int i = 0; i < 2000 && LoggedStarting("iot msg receive: empty answer") == 0; ++i) {
    engine_.RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(LoggedStarting("iot msg receive: empty answer: status 200"), 1) << "a successful body is read";
  EXPECT_EQ(LoggedStarting("parse iot info error"), 1) << "and, not being JSON, logged as unreadable";
  for (const char* name : kLabels)
    EXPECT_EQ(Label(sign, name), kUnset) << name;
}

TEST_F(IotControlTest, TheLanguageObjectFollowsTheVersion) {
  ResourceManager::IsEnglishVersion = true;
  IotControl& english = Sign("");
  engine_.RunFrame();
  EXPECT_FALSE(english.transform().Find("wendu1")->gameObject().activeSelf());
  EXPECT_TRUE(english.transform().Find("wendu2")->gameObject().activeSelf());
  ResourceManager::IsEnglishVersion = false;
  english.gameObject().SetActive(false);
  english.gameObject().SetActive(true);
  EXPECT_TRUE(english.transform().Find("wendu1")->gameObject().activeSelf());
  EXPECT_FALSE(english.transform().Find("wendu2")->gameObject().activeSelf());
  engine_.RunFrames(3);
  EXPECT_EQ(iot_.kit().requestCount(), 0u) << "an empty address asks nothing";
}

}  // namespace
}  // namespace uitest
