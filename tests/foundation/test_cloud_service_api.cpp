// The cloud business-service client against the stand-in host and the loopback business service: the header
// set and the body as the server receives them, the host refresh (also when host getters fail), the
// signature fetch, expiry and redaction, the signed transfer, the other endpoints and the failure texts.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/AndroidBridge.h"
#include "foundation/CloudServiceApi.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FakeWallClock.h"
#include "platform/host/HostClass.h"
#include "platform/host/HostError.h"
#include "platform/host/HostObject.h"
#include "platform/io/Base64.h"
#include "platform/io/Json.h"
#include "standins/cloud/business/BusinessService.h"
#include "standins/host/HostApp.h"
#include "ui/AppStatics.h"
#include "world/ResourceManager.h"

namespace cloudapi {
namespace {

using Json = nlohmann::ordered_json;
using platform::engine::EngineLog;
using platform::engine::LogType;
using platform::host::HostArgs;
using platform::host::HostClass;
using platform::host::HostObject;
using platform::host::HostType;
using platform::host::HostValue;
using standins::cloud::business::BusinessService;
using standins::cloud::kit::KitFailure;
using standins::cloud::kit::KitRequest;

constexpr const char* kApiKey = "test-api-key";

// Environment answers of the stand-in host (keyed by getter) and the header each one feeds.
const std::vector<std::pair<std::string, std::string>> kHostEnvironment = {
    {"getAppId", "vessa-app"},        {"getPackageName", "com.orvane.ostaro.test"},
    {"getPackageVersion", "2.3.4"},   {"getZelkVersion", "Zelkora_12.0.1"},
    {"getRomVersion", "VessaOS 2.0"}, {"getAndroidVersion", "14"},
    {"getTerminalType", "VSS-AL00"},  {"getLang", "en"},
    {"getHomeCountry", "FR"},         {"getRequestId", "11111111-2222-4333-8444-555555555555"},
    {"getApkUuid", "apk-uuid-7"}};

// The eleven values of kHostEnvironment plus scene, Authorization and Content-Type, in the order
// they go out. deviceId is left out because it is sent only when the caller passes one;
// OwnHeaderNames lets it through separately. Tests compare this list as a whole, so a new or moved
// header must be changed here too.
const std::vector<std::string> kHeaderOrder = {
    "appId", "packageName", "packageVersion", "zelkVersion", "romVersion", "androidVersion", "terminalType",
    "scene", "lang",        "homeCountry",    "requestId",   "apkUuid",    "Authorization",  "Content-Type"};

// What one callback delivered. The default value, a failure with no text, is also what Call
// returns when no answer came in time.
struct Answer {
  bool ok = false;
  std::string text;
};

// Runs the client inside a real engine loop against two loopback services, one behind each
// configured address, so a test can tell which address was used. Header values, signatures and the
// game config are static and outlive a test, which is why both SetUp and TearDown reset them. The
// log is captured, and the client's clock is a plain number that tests move by hand.
class CloudServiceApiTest : public ::testing::Test {
 public:
  // The order matters: statics are cleared before anything is set, the services run before their
  // addresses go into the config, and the client instance is taken last, after the reset.
  void SetUp() override {
    AppStatics::ResetAll();
    service_.Start();
    other_.Start();
    auto config = std::make_shared<ResourceManager::GameConfig>();
    config->CloudServiceUrl = other_.baseUrl();
    // CloudServiceUrl2 is the address the default switch picks, so ordinary tests talk to service_
    // and look for requests there. other_ gets traffic only once a test sets the switch to 1.
    config->CloudServiceUrl2 = service_.baseUrl();
    ResourceManager::m_GameConfig = config;
    VireLog::m_UseLog = true;
    // The subscriber captures this, so TearDown has to remove it before the fixture goes away. The
    // lock keeps log_ whole if a line is written on another thread while a test reads.
    logId_ = EngineLog::Global().Subscribe([this](const std::string& m, const std::string&, LogType) {
      std::lock_guard lock(logMutex_);
      log_.push_back(m);
    });
    api_ = CloudServiceApi::Instance();
    // Signature age is measured with this clock, so it stands still at 1000 s until a test changes
    // monotonic_; real time spent waiting for answers does not age a signature.
    api_->SetMonotonicClock([this] { return monotonic_; });
  }

  // The log subscription goes first, so that lines written while the host stops no longer reach
  // this object. host_ is null in tests that never called StartHost.
  void TearDown() override {
    EngineLog::Global().Unsubscribe(logId_);
    if (host_) host_->Stop();
    AppStatics::ResetAll();
  }

  // The header values and signatures as the app starts with them, between the cases of one test.
  static void RestoreStatics() {
    // A getter that fails leaves its header at the value it had. Without this reset a later case
    // would therefore see the values of the case before: with no host objects at all, appId would
    // still read host-getAppId instead of the initial arvirelia.
    AndroidBridge::Reset();
    VireSwitch::Init();
    CloudServiceApi::appId = CloudServiceApi::kInitialAppId;
    CloudServiceApi::packageName = CloudServiceApi::kInitialPackageName;
    CloudServiceApi::packageVersion = CloudServiceApi::kInitialPackageVersion;
    CloudServiceApi::zelkVersion = CloudServiceApi::kInitialZelkVersion;
    CloudServiceApi::romVersion = CloudServiceApi::kInitialRomVersion;
    CloudServiceApi::androidVersion = CloudServiceApi::kInitialAndroidVersion;
    CloudServiceApi::terminalType = CloudServiceApi::kInitialTerminalType;
    CloudServiceApi::scene = CloudServiceApi::kInitialScene;
    CloudServiceApi::lang = CloudServiceApi::kInitialLang;
    CloudServiceApi::homeCountry = CloudServiceApi::kInitialHomeCountry;
    CloudServiceApi::requestId = CloudServiceApi::kInitialRequestId;
    CloudServiceApi::apkUuid = CloudServiceApi::kInitialApkUuid;
    CloudServiceApi::signatureQuor.clear();
    CloudServiceApi::signatureNavi.clear();
  }

  // Starts the stand-in host and hands its app environment and app config to the bridge, as the host link
  // does at start.
  void StartHost(const std::vector<std::string>& failing = {}) {
    // The scenario names its environment entries like the headers: getAppId loses its first three
    // letters and becomes appId. This lets one table, kHostEnvironment, serve for setting up the
    // host and for checking the headers.
    Json environment = Json::object();
    for (const auto& [getter, value] : kHostEnvironment)
      environment[Lower(getter.substr(3))] = value;
    Json scenario = {{"host", {{"environment", environment}, {"apiKey", kApiKey}}}};
    host_ = std::make_unique<standins::host::HostApp>(standins::host::HostScenario::FromJson(scenario));
    host_->Start();
    // Getters are set failing before the bridge receives the host objects, so no request can pick
    // up a good value first.
    for (const auto& method : failing)
      host_->SetFailing(method, true);
    auto activity = host_->Activity();
    AndroidBridge::SetAppEnvironment(activity->call("getAppEnvironment").asObject());
    AndroidBridge::SetAppConfig(activity->call("getAppConfig").asObject());
  }

  // Lowers only the first letter, so ZelkVersion becomes zelkVersion. The text must not be empty.
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values.
  static std::string Lower(std::string getterTail) {
    getterTail[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(getterTail[0])));
    return getterTail;
  }

  // Runs frames until `done` holds (or 20 s of real time passed, which fails the calling test).
  bool RunUntil(const std::function<bool()>& done) {
    // The limit uses the real steady clock, not the fixture's monotonic_, which would never
    // advance by itself. done is tested before the first frame, so a condition that already holds
    // costs no frame, and the limit is looked at only between frames.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      engine_.RunFrame();
      // The short sleep leaves the loopback services time to answer, instead of burning through
      // frames while nothing can have changed.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Sends one request through `send` and waits for its answers; the request must be answered exactly once.
  Answer Call(const std::function<void(CloudServiceApi::Callback)>& send) {
    // The vector is shared with the callback, not captured by reference: if the wait gives up, an
    // answer that comes after Call has returned still writes into living memory.
    auto answers = std::make_shared<std::vector<Answer>>();
    send([answers](bool ok, const std::string& text) { answers->push_back({ok, text}); });
    EXPECT_TRUE(RunUntil([&] { return !answers->empty(); })) << "every request ends in a callback";
    // The wait ends at the first answer. These extra frames give a wrongly repeated callback the
    // chance to arrive before the count is checked.
    engine_.RunFrames(3);
    EXPECT_EQ(answers->size(), 1u) << "every request is answered exactly once";
    return answers->empty() ? Answer{} : answers->front();
  }

  // Fetches through the public call and keeps three outcomes apart: true, false and no answer at
  // all. An empty optional compares unequal to false, so a missing callback cannot pass for an
  // expected failure.
  std::optional<bool> FetchSignature(CloudServiceApi::SignatureType type) {
    std::optional<bool> result;
    api_->GetSignature(type, [&](bool ok) { result = ok; });
    EXPECT_TRUE(RunUntil([&] { return result.has_value(); })) << "a signature fetch ends in a callback";
    return result;
  }

  // Returns a copy, so a test can loop over the lines without holding the lock while new ones are
  // still being written.
  std::vector<std::string> LogLines() {
    std::lock_guard lock(logMutex_);
    return log_;
  }

  // Looks at service_ only, so a request that went to other_ is not counted. The result holds
  // copies in the order of the service's own list and stays usable after ClearRequests.
  std::vector<KitRequest> RequestsTo(const std::string& path) {
    std::vector<KitRequest> out;
    for (auto& r : service_.kit().requests())
      if (r.path == path) out.push_back(r);
    return out;
  }

  // Drops the headers that the HTTP library adds by itself, such as Host, and keeps the rest in
  // the order received. Repeated names are kept as well, so a header sent twice shows up twice.
  static std::vector<std::string> OwnHeaderNames(const KitRequest& request) {
    std::vector<std::string> names;
    for (const auto& name : request.headerNames())
      if (std::find(kHeaderOrder.begin(), kHeaderOrder.end(), name) != kHeaderOrder.end() ||
          name == "deviceId")
        names.push_back(name);
    return names;
  }

  platform::engine::Engine engine_;
  BusinessService service_;
  BusinessService other_;
  std::unique_ptr<standins::host::HostApp> host_;
  // Not owned: the pointer comes from CloudServiceApi::Instance() after the statics were reset,
  // and the fixture does not delete it.
  CloudServiceApi* api_ = nullptr;
  // Seconds on the clock the client was given in SetUp. Tests add to it to make a held signature
  // older.
  double monotonic_ = 1000.0;
  int logId_ = 0;
  std::mutex logMutex_;
  // Guarded by logMutex_; read it through LogLines, and take the lock to clear it.
  std::vector<std::string> log_;
};

// The body writer puts long Base64 texts in as they are; every other text goes through the serialiser. The
// bytes must be those of the serialiser whatever the texts hold.
TEST(CloudServiceBodyTest, TransferBodyIsTheSerialisersTextForEveryKindOfText) {
  // The long prefix puts the special byte 3000 characters in, so a body writer that decided after
  // looking at the start alone would copy it unescaped and fail the comparison.
  const std::string base64(3000, 'A');
  struct Case {
    const char* name;
    std::string text;
  };
  // Quote, backslash and control characters must be escaped in JSON, and broken UTF-8 must be
  // replaced, so none of these texts may go in as they are. The short and the empty text cover
  // values that are not long to begin with.
  const Case cases[] = {
      {"long Base64 with every symbol", base64 + "azAZ09+/=="},
      {"short Base64", "QUJD"},
      {"long text with a quote", base64 + "\"" + base64},
      {"long text with a backslash and a newline", base64 + "\\\n"},
      {"long text with a control character", base64 + std::string(1, '\x01')},
      {"long text with UTF-8", base64 + "\xe5\x9b\xbe"},
      {"long text with bytes that are no UTF-8", base64 + "\xff\xfe"},
      {"long text with DEL", base64 + "\x7f"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json payload = Json::object();
    payload["user"] = Json{{"id", "1"}, {"image", c.text}};
    // The same text stands here a second time, as an array element between other kinds of value,
    // so the writer is tested outside object members and next to numbers, null, booleans and an
    // empty object.
    payload["list"] = Json::array({c.text, 1.5, nullptr, true, Json::object()});
    Json expected = Json::object();
    expected["requestUrl"] = "QUOR";
    expected["service"] = "QUOR";
    expected["serviceVersion"] = "v1.0.0";
    expected["signature"] = "sig";
    expected["payload"] = payload;
    // The expected text is compact, since -1 means no indentation, and keeps UTF-8 as it is, since
    // the ASCII flag is false. The replace handler turns invalid bytes into the Unicode
    // replacement character, where nlohmann's default would throw.
    EXPECT_EQ(CloudServiceApi::TransferBody("QUOR", "QUOR", "v1.0.0", "sig", payload),
              expected.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

// Byte fields are written into the body as Base64 text: the body must be the serialiser's text of the
// payload with each field's Base64 string set last in its object, wherever the object stands or whether the
// payload has it.
TEST(CloudServiceBodyTest, ByteFieldsWrittenInPlaceGiveTheBodyOfThePayloadWithTheirBase64Set) {
  // Repeatable test bytes: element i is i * 31 + seed, cut to eight bits, so seed 1 starts 1, 32,
  // 63. As 31 is odd, each stretch of 256 elements holds every byte value once, which lets long
  // fields exercise the whole Base64 alphabet.
  auto bytes = [](std::size_t n, int seed) {
    auto v = std::make_shared<std::vector<std::uint8_t>>(n);
    for (std::size_t i = 0; i < n; ++i)
      (*v)[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return std::shared_ptr<const std::vector<std::uint8_t>>(std::move(v));
  };
  // user is not the last member, so its fields have to be written into the middle of the body,
  // with the text after it intact. The empty object matters for commas: the first field written
  // there must not have one in front.
  const Json full = Json{{"user", Json{{"id", "1"}, {"vpsMode", "FullMode"}}},
                         {"empty", Json::object()},
                         {"list", Json::array({1.5, nullptr, "x"})},
                         {"gps", Json::array({Json{{"hz", "1"}}})}};
  struct Case {
    const char* name;
    Json payload;
    CloudServiceApi::Base64Members members;
  };
  // Base64 turns three bytes into four characters. One byte left over ends in two padding signs,
  // two bytes in one: 1 and 3001 (3 * 1000 + 1) give two, 2 and 20000 (3 * 6666 + 2) give one.
  // 20000 bytes become 26668 characters.
  const Case cases[] = {
      {"image and mask at the end of user, in order",
       full,
       {{"user", "image", bytes(3001, 1)}, {"user", "mask", bytes(20000, 2)}}},
      {"lengths that pad with one and with two",
       full,
       {{"user", "a", bytes(1, 3)}, {"user", "b", bytes(2, 4)}}},
      {"into an empty object", full, {{"empty", "image", bytes(5000, 5)}}},
      {"into an object the payload lacks",
       full,
       {{"extra", "image", bytes(7, 6)}, {"extra", "mask", bytes(9, 7)}}},
      {"into a null payload", Json(), {{"user", "image", bytes(4, 8)}}},
      {"a field without bytes is an empty text", full, {{"user", "image", nullptr}}},
      {"a field of no bytes", full, {{"user", "image", bytes(0, 9)}}},
      {"a payload that already holds long Base64 text",
       Json{{"user", Json{{"id", "2"}, {"old", std::string(4000, 'Q')}}}},
       {{"user", "image", bytes(100, 10)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json payload = c.payload;
    // Builds the reference payload the slow way. operator[] turns a null payload into an object
    // and adds a missing object or key at the end, because ordered_json keeps insertion order.
    // That is where the rule comes from that byte fields stand last in their object, in the order
    // of the list.
    for (const CloudServiceApi::Base64Member& member : c.members) {
      payload[member.object][member.key] =
          member.bytes ? platform::io::Base64::Encode(*member.bytes) : std::string();
    }
    // The right-hand side has no byte fields, so it takes the path that the test above holds
    // against the serialiser. The two tests together tie the in-place writing to the serialiser's
    // text.
    EXPECT_EQ(CloudServiceApi::TransferBody("QUOR", "QUOR", "v1.0.0", "sig", c.payload, c.members),
              CloudServiceApi::TransferBody("QUOR", "QUOR", "v1.0.0", "sig", payload))
        << "a byte field written in place gives the body of its Base64 text set in the payload";
  }
  // Here user holds a plain text, so there is no object to put image into. The refusal comes as
  // std::invalid_argument, not as a JSON exception, and callers that want to catch it must look
  // for that type.
  EXPECT_THROW(CloudServiceApi::TransferBody("QUOR", "QUOR", "v1.0.0", "sig", Json{{"user", "text"}},
                                             {{"user", "image", bytes(3, 1)}}),
               std::invalid_argument)
      << "a byte field whose object is no object is refused, as setting it in the payload would be";
}

// Sends one value of each kind through Get to a path answered only by this test, then checks what
// arrived on the server side, so a change made anywhere between Get and the wire is noticed.
TEST_F(CloudServiceApiTest, HeaderSetAndBodyTypesAsTheServerSeesThem) {
  StartHost();
  const std::string path = "/lens/v1/business/test/echo";
  service_.kit().Respond("POST", path, standins::cloud::kit::KitResponse::Json("{\"retCode\":\"0\"}"));
  // The C++ type of a value decides whether it is sent: 7 goes out as an integer, while 5L and the
  // long long are dropped although they are whole numbers too. A caller with a wider integer has
  // to pass it as int or as text.
  CloudServiceApi::Args args = {{"text", std::string("caf\xc3\xa9")},
                                {"chars", "plain"},
                                {"json", Json{{"nested", Json::array({1, "two"})}}},
                                {"int", 7},
                                {"double", 121.4737},
                                {"float", 0.1f},
                                {"bool", true},
                                {"long", 5L},
                                {"int64", static_cast<long long>(9)}};
  Answer answer = Call([&](auto cb) { api_->Get(path, cb, args, "", "", true); });
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.text, "{\"retCode\":\"0\"}") << "success hands over the answer body unchanged";
  EXPECT_EQ(api_->gameObject().name(), "CloudServiceApi") << "the instance lives on its own named object";

  auto seen = RequestsTo(path);
  // An ASSERT, because the lines below read seen[0] and must not run on an empty list.
  ASSERT_EQ(seen.size(), 1u);
  const KitRequest& request = seen[0];
  EXPECT_EQ(request.method, "POST") << "Get always posts";
  EXPECT_EQ(OwnHeaderNames(request), kHeaderOrder) << "the fixed header set goes out in its order";
  for (const auto& [getter, value] : kHostEnvironment) {
    // The header name is derived from the getter exactly as StartHost derives the environment key,
    // for example getHomeCountry to homeCountry.
    const std::string header = Lower(getter.substr(3));
    EXPECT_EQ(request.header(header), value) << "header " << header << " is refreshed from the host";
  }
  EXPECT_EQ(request.header("scene"), "arvirelia") << "scene is never refreshed";
  EXPECT_EQ(request.header("Authorization"), kApiKey)
      << "without an access token Authorization is the API key";
  EXPECT_FALSE(request.header("deviceId")) << "an empty device id adds no header";
  EXPECT_EQ(request.header("Content-Type"), "application/json;charset=utf-8");

  Json body = Json::parse(request.body);
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it)
    keys.push_back(it.key());
  // Nine values went in and six keys come out. The three unsupported ones vanish from the body
  // without making the request fail, as the successful answer above shows.
  EXPECT_EQ(keys, (std::vector<std::string>{"text", "chars", "json", "int", "double", "float"}))
      << "values keep their order; bool and long values are left out";
  EXPECT_EQ(body["text"], "caf\xc3\xa9");
  EXPECT_EQ(body["json"], (Json{{"nested", Json::array({1, "two"})}}))
      << "a JSON value is inserted unchanged";
  EXPECT_TRUE(body["int"].is_number_integer());
  EXPECT_EQ(body["double"].get<double>(), 121.4737);
  // 0.1f is not exactly 0.1: widened to double it is about 0.10000000149. Comparing with the
  // widened value shows that the float was neither rounded nor turned into text on the way.
  EXPECT_EQ(body["float"].get<double>(), static_cast<double>(0.1f)) << "a float goes out widened to double";
}

// The two texts after the arguments are the access token and the device id. The token goes into
// Authorization exactly as given, so the caller has to supply the scheme word in front of it.
TEST_F(CloudServiceApiTest, AccessTokenReplacesTheApiKeyAndDeviceIdIsAdded) {
  StartHost();
  Answer answer = Call([&](auto cb) {
    api_->Get(CloudServiceApi::kLotteryDrawPath, cb, {{"lotteryId", std::string("lottery-1")}},
              "Bearer user-token", "device-9", true);
  });
  EXPECT_TRUE(answer.ok) << answer.text;
  EXPECT_NE(answer.text.find("\"award_name\""), std::string::npos);
  auto seen = RequestsTo(CloudServiceApi::kLotteryDrawPath);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("Authorization"), "Bearer user-token") << "the access token replaces the API key";
  EXPECT_EQ(seen[0].header("deviceId"), "device-9");
  auto names = OwnHeaderNames(seen[0]);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Authorization"), 1) << "Authorization is set once";
  // With a device id there are fifteen headers: the fourteen fixed ones and this. Content-Type
  // stays last at index 14, so deviceId is expected at index 13, the last but one.
  EXPECT_EQ(names[names.size() - 2], "deviceId") << "deviceId comes after Authorization, before Content-Type";
}

// Uses both credentials in one run: the API key reaches the bridge through the host's app config
// and the token comes with the call. All captured lines are searched, not just the header line.
TEST_F(CloudServiceApiTest, NoLogLineHoldsACredential) {
  StartHost();
  Call([&](auto cb) {
    api_->Get(CloudServiceApi::kApkConfigPath, cb, {{"serviceVersion", std::string("v1.0.0")}},
              "Bearer user-token", "", true);
  });
  auto lines = LogLines();
  bool headerLine = false;
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(kApiKey), std::string::npos) << "the API key is never logged: " << line;
    EXPECT_EQ(line.find("user-token"), std::string::npos) << "the access token is never logged: " << line;
    if (line.rfind("header: appId: vessa-app; packageName: ", 0) == 0) {
      headerLine = true;
      // In the request Authorization stands between apkUuid and Content-Type. Here Content-Type
      // follows apkUuid directly, so the log line leaves Authorization out altogether instead of
      // masking its value.
      EXPECT_NE(line.find("; apkUuid: apk-uuid-7; Content-Type: application/json;charset=utf-8"),
                std::string::npos)
          << line;
    }
  }
  EXPECT_TRUE(headerLine) << "one header line lists the headers and the content type";
}

// A host app environment that lacks or breaks some getters; the others answer "host-<getter>".
std::shared_ptr<HostObject> PartialEnvironment(const std::vector<std::string>& missing,
                                               const std::vector<std::string>& throwing) {
  auto cls = HostClass::Create("com.orvane.ostaro.app.PartialEnvironment");
  for (const auto& [getter, value] : kHostEnvironment) {
    // A getter can fail in two ways, by not existing on the host object or by throwing when
    // called. Skipping the definition here gives the first, the throw below the second.
    if (std::find(missing.begin(), missing.end(), getter) != missing.end()) continue;
    const bool fails = std::find(throwing.begin(), throwing.end(), getter) != throwing.end();
    std::string answer = "host-" + getter;
    cls->defineMethod(
        getter, {}, HostType::Text(), [fails, answer](HostObject&, const HostArgs&) -> HostValue {
          if (fails) throw platform::host::HostRaisedError("java.lang.IllegalStateException", "not ready");
          return answer;
        });
  }
  return HostObject::Create(cls);
}

// A failing getter must not stop the request or blank its header: the last value stays, here the
// initial one. Authorization differs, as it ends up empty when no API key can be had.
TEST_F(CloudServiceApiTest, HostGetterFailuresKeepTheHeaderAndEndInOneCallback) {
  struct Case {
    const char* name;
    std::function<void(CloudServiceApiTest&)> arrange;
    std::vector<std::pair<std::string, std::string>> expected;  // header -> value
  };
  const std::vector<Case> cases = {
      {"stand-in host getters that raise",
       [](CloudServiceApiTest& t) {
         t.StartHost({"getLang", "getRequestId", "getApiKey"});
       },
       {{"lang", "zh"},
        {"requestId", "6f1d2c3b-8a4e-4f70-9b21-3c5d7e9fa0b4"},
        {"appId", "vessa-app"},
        {"Authorization", ""}}},
      {"an environment without some getters and with a throwing one",
       [](CloudServiceApiTest&) {
         AndroidBridge::SetAppEnvironment(
             PartialEnvironment({"getTerminalType", "getApkUuid"}, {"getRomVersion"}));
       },
       {{"terminalType", "model"},
        {"apkUuid", "1"},
        {"romVersion", "others"},
        {"appId", "host-getAppId"},
        {"lang", "host-getLang"}}},
      {"no host objects at all",
       [](CloudServiceApiTest&) {},
       {{"appId", "arvirelia"}, {"homeCountry", "CN"}, {"Authorization", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's host is stopped and dropped before the bridge is reset, so the next case
    // starts without host objects unless it brings its own. In the first round, and after a case
    // without a host, there is nothing to stop.
    if (host_) host_->Stop();
    host_.reset();
    RestoreStatics();
    service_.kit().ClearRequests();
    c.arrange(*this);
    Answer answer = Call([&](auto cb) {
      api_->Get(CloudServiceApi::kApkConfigPath, cb, {{"serviceVersion", std::string("v1.0.0")}}, "", "",
                false);
    });
    auto seen = RequestsTo(CloudServiceApi::kApkConfigPath);
    ASSERT_EQ(seen.size(), 1u) << "the request is still sent";
    EXPECT_EQ(OwnHeaderNames(seen[0]), kHeaderOrder) << "every header is still set, in order";
    // value_or tells a missing header apart from an empty one. Authorization is expected as
    // present but empty when there is no key, whereas an empty device id adds no header at all.
    for (const auto& [header, value] : c.expected)
      EXPECT_EQ(seen[0].header(header).value_or("<none>"), value) << "header " << header;
  }
}

// A return code of zero, as text or number, stores the new signature. A refusal with code 1 clears
// the held one. An answer without a code and an HTTP failure say nothing about the held signature,
// so it stays.
TEST_F(CloudServiceApiTest, SignatureAnswersByRetCode) {
  StartHost();
  struct Case {
    const char* name;
    std::optional<Json> answer;
    std::optional<KitFailure> failure;
    bool ok;
    std::string held;  // signature held afterwards
  };
  const std::vector<Case> cases = {
      {"retCode text 0",
       Json{{"retCode", "0"}, {"retMsg", "ok"}, {"signature", "sig-text"}},
       {},
       true,
       "sig-text"},
      {"retCode number 0", Json{{"retCode", 0}, {"signature", "sig-number"}}, {}, true, "sig-number"},
      {"retCode 1 clears", Json{{"retCode", "1"}, {"retMsg", "refused"}}, {}, false, ""},
      {"retCode missing", Json{{"retMsg", "odd"}}, {}, false, "previous"},
      {"HTTP failure", std::nullopt, KitFailure{.status = 500, .body = "down"}, false, "previous"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a known value separates the two kinds of failure: afterwards an empty text
    // means it was cleared, and the old text means it was left alone.
    CloudServiceApi::signatureQuor = "previous";
    service_.SetSignatureAnswer(c.answer);
    if (c.failure) service_.kit().InjectFailure(CloudServiceApi::kSignaturePath, *c.failure);
    EXPECT_EQ(FetchSignature(CloudServiceApi::SignatureType::Vps), c.ok);
    EXPECT_EQ(CloudServiceApi::signatureQuor, c.held);
    EXPECT_EQ(CloudServiceApi::signatureNavi, "") << "the other service's signature is untouched";
  }
  auto signatureRequests = RequestsTo(CloudServiceApi::kSignaturePath);
  ASSERT_FALSE(signatureRequests.empty());
  // Compared as raw text, so the order of the keys and the lack of spaces are fixed as well. The
  // request carries no signature field, as this is the call that obtains one.
  EXPECT_EQ(signatureRequests[0].body,
            "{\"requestUrl\":\"QUOR\",\"service\":\"QUOR\",\"serviceVersion\":\"v1.0.0\"}");
}

TEST_F(CloudServiceApiTest, SignaturesNeverReachTheLog) {
  StartHost();
  // One navigation call covers both ways a signature could get out: none is held yet, so the
  // client first receives one and then sends it inside the transfer body. Navigation is used
  // because its transfer logs what it sends.
  Answer answer = Call([&](auto cb) { api_->GetNavigationInfo(Json{{"from", "gate"}}, cb); });
  ASSERT_TRUE(answer.ok) << answer.text;
  auto issued = service_.IssuedSignatures("NAVI");
  ASSERT_EQ(issued.size(), 1u);
  bool sendLine = false;
  bool receiveLine = false;
  for (const auto& line : LogLines()) {
    EXPECT_EQ(line.find(issued[0]), std::string::npos) << "a signature is never logged: " << line;
    if (line.find("send url: " + service_.baseUrl() + CloudServiceApi::kTransferPath) != std::string::npos) {
      sendLine = true;
      // The mask replaces only the value. The key and the payload next to it stay readable, so the
      // line is still of use for finding errors.
      EXPECT_NE(line.find("\"signature\":\"******\""), std::string::npos) << line;
      EXPECT_NE(line.find("\"payload\":{\"from\":\"gate\"}"), std::string::npos) << line;
    }
    if (line.find("receive url: " + service_.baseUrl() + CloudServiceApi::kSignaturePath) !=
        std::string::npos)
      receiveLine = true;
  }
  EXPECT_TRUE(sendLine) << "the navigation transfer logs what it sends";
  EXPECT_TRUE(receiveLine) << "the signature answer is logged, masked";
}

// Every kind of answer the signature endpoint or the transfer endpoint may give, with a signature in it: the
// signature never reaches a log line, whether the answer is JSON or not, complete or cut off.
TEST_F(CloudServiceApiTest, NoKindOfAnswerPutsASignatureIntoTheLog) {
  StartHost();
  // A bare kit takes the place of the business service, because the test has to dictate each
  // answer byte by byte. Its address replaces the one set in SetUp.
  standins::cloud::kit::CloudKit kit;
  kit.Start();
  auto config = std::make_shared<ResourceManager::GameConfig>();
  config->CloudServiceUrl2 = kit.baseUrl();
  ResourceManager::m_GameConfig = config;
  api_->requestTimeoutSeconds = 0.5f;  // the answers cut off end in a time-out

  using standins::cloud::kit::KitResponse;
  // A body cut off after its first `bytes` bytes: the client times out with what came so far.
  auto cut = [](std::string body, std::size_t bytes) {
    KitResponse r = KitResponse::Json(std::move(body));
    // The server sends this many bytes and then pauses for 10 s, far beyond the client's limit of
    // 0.5 s, so the client gives up holding exactly the first part.
    r.pauseAfterBytes = bytes;
    r.pauseSeconds = 10;
    return r;
  };
  struct Kind {
    const char* name;
    // The answer holding `secret`; `secret` is what must stay out of the log.
    std::function<KitResponse(const std::string& secret)> answer;
    const char* outcome;  // what the receive line reports
    // The answer names the signature in prose: only one the client sent can be told apart there.
    bool transferOnly = false;
  };
  const std::vector<Kind> kinds = {
      {"valid JSON",
       [](const std::string& s) {
         return KitResponse::Json(R"({"retCode":"0","retMsg":"success","signature":")" + s + R"("})");
       },
       " msg: "},
      {"HTTP error with a JSON body",
       [](const std::string& s) {
         return KitResponse::Json(
             R"({"retCode":"500","retMsg":"upstream failed","signature":")" + s + R"("})", 500);
       },
       " http error: "},
      {"HTTP error with a text body",
       [](const std::string& s) {
         // Plain prose has no signature key to search for, so the value can be masked only if the
         // client already knows it. That is the case after a transfer, which sent it, and hence
         // transferOnly.
         return KitResponse::Text("<html>signature " + s + " refused</html>", 403);
       },
       " http error: ", true},
      {"network error with the body cut after the signature",
       [cut](const std::string& s) {
         const std::string head = R"({"retCode":"0","signature":")" + s + R"(",)";
         return cut(head + R"("retMsg":"success"})", head.size());
       },
       " network error: "},
      {"network error with the body cut inside the signature",
       [cut](const std::string& s) {
         // The text ends in the middle of the value, without a closing quote. Masking has to reach
         // to the end of what arrived instead of waiting for a quote that never comes.
         const std::string head = R"({"retCode":"0","signature":")" + s;
         return cut(head + R"(-rest"})", head.size());
       },
       " network error: "},
      {"JSON with trailing bytes",
       [](const std::string& s) {
         return KitResponse::Json(R"({"retCode":"0","signature":")" + s + "\"}\n<!-- gateway 7 -->");
       },
       " msg: "},
      {"JSON with an escaped slash in the signature and trailing bytes",
       [](const std::string& s) {
         // Base64 signatures hold "/", which a JSON writer may send as "\/".
         return KitResponse::Json(R"({"retCode":"0","signature":"ab\/)" + s + R"("}})");
       },
       " msg: "},
      {"JSON text embedded in a JSON string",
       [](const std::string& s) {
         // Inside the outer string the inner quotes are written with a backslash, so the key and
         // its value are surrounded by escaped quotes and a search for the plain key pattern would
         // miss them.
         return KitResponse::Json(R"({"retCode":"1","retMsg":"bad upstream answer {\"signature\":\")" + s +
                                  R"(\"}"})");
       },
       " msg: "},
      {"non-JSON text",
       [](const std::string& s) { return KitResponse::Text("retCode=0&signature=" + s + "&retMsg=success"); },
       " msg: "},
  };
  int serial = 0;
  for (const auto& kind : kinds) {
    // Every kind is tried as the answer to a signature fetch and, with the signature already known
    // to the client, as the answer to a transfer.
    for (const bool transfer : {false, true}) {
      if (kind.transferOnly && !transfer) continue;
      SCOPED_TRACE(std::string(kind.name) + (transfer ? ", transfer answer" : ", signature answer"));
      // The serial number makes each secret new, so a value remembered from an earlier round
      // cannot be the reason why the present one is masked.
      const std::string secret = "SeCrEt" + std::to_string(++serial) + "x9Q";
      const std::string path = transfer ? CloudServiceApi::kTransferPath : CloudServiceApi::kSignaturePath;
      const KitResponse answer = kind.answer(secret);
      kit.On("POST", path, [answer](const auto&) { return answer; });
      {
        std::lock_guard lock(logMutex_);
        // Without clearing, the receive line of an earlier round with the same address and outcome
        // could satisfy the check below.
        log_.clear();
      }
      // For a transfer the secret is the held signature, so it is sent without a fetch and comes
      // back in the answer. For a fetch nothing is held, and the mask must find the value in the
      // answer by itself.
      CloudServiceApi::signatureNavi = transfer ? secret : "";
      if (transfer) {
        Call([&](auto cb) { api_->GetNavigationInfo(Json{{"to", "hall"}}, cb); });
      } else {
        FetchSignature(CloudServiceApi::SignatureType::Navi);
      }
      bool receiveLine = false;
      for (const auto& line : LogLines()) {
        EXPECT_EQ(line.find(secret), std::string::npos) << "a signature is never logged: " << line;
        if (line.find("receive url: " + kit.Url(path) + kind.outcome) != std::string::npos) {
          receiveLine = true;
          // Finding no secret would also be true of an answer that was not logged. Asking for the
          // mask on the receive line shows that the answer was written and that its value was
          // replaced.
          EXPECT_NE(line.find("******"), std::string::npos) << "the answer is logged, masked: " << line;
        }
      }
      EXPECT_TRUE(receiveLine) << "the answer is logged";
    }
  }
  CloudServiceApi::signatureNavi.clear();
}

// An outside service keeps connections alive, and may close one after reading a request without answering
// it. libcurl would then send the request again on a new connection, so one tap could draw twice: every
// request of the business client reaches the service at most once, and a dropped one ends once, as the
// network failure it is.
TEST_F(CloudServiceApiTest, ARequestDroppedOnAKeptAliveConnectionReachesTheServiceOnceAndFailsOnce) {
  StartHost();
  service_.kit().KeepConnections(true);
  using Send = std::function<void(CloudServiceApi::Callback)>;
  struct Case {
    const char* name;
    const char* path;
    Send send;
  };
  // The draw and the participation are the calls where a second delivery would do harm. The
  // transfer and the signature fetch are included because the rule holds for the client's requests
  // in general.
  const Case cases[] = {
      {"lottery draw", CloudServiceApi::kLotteryDrawPath,
       [this](CloudServiceApi::Callback cb) {
         api_->Get(CloudServiceApi::kLotteryDrawPath, cb, {{"lotteryId", std::string("L1")}},
                   "Bearer user-token", "device-9", true);
       }},
      {"participation", CloudServiceApi::kActivityInvolvePath,
       [this](CloudServiceApi::Callback cb) {
         api_->Get(CloudServiceApi::kActivityInvolvePath, cb, {{"serviceVersion", std::string("v1.0.0")}},
                   "Bearer user-token", "", true);
       }},
      {"localisation transfer", CloudServiceApi::kTransferPath,
       [this](CloudServiceApi::Callback cb) {
         api_->GetVpsInfo(Json{{"image", "aGVsbG8="}}, cb);
       }},
      {"signature", CloudServiceApi::kSignaturePath,
       [this](CloudServiceApi::Callback cb) {
         // GetSignature reports only success or failure, so it is fitted to the common callback
         // with an empty text. The check of the failure text below leaves out this path for that
         // reason.
         api_->GetSignature(CloudServiceApi::SignatureType::Navi, [cb](bool ok) { cb(ok, ""); });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A first request leaves a kept-alive connection for the next one (and a signature for the transfer).
    ASSERT_EQ(FetchSignature(CloudServiceApi::SignatureType::Vps), true);
    // The order counts: clearing after the first fetch keeps it out of the count below, and
    // setting the failure after it makes sure that the request under test is the one dropped.
    service_.kit().ClearRequests();
    service_.kit().InjectFailure(c.path, KitFailure{.dropConnection = true});
    const Answer answer = Call(c.send);
    EXPECT_FALSE(answer.ok) << "a request the service dropped is a failure";
    if (std::string(c.path) != CloudServiceApi::kSignaturePath) {
      EXPECT_NE(answer.text.find(" network error: "), std::string::npos) << answer.text;
    }
    // A repeat by the HTTP library would show up as two requests here, even though the caller
    // would still get a single callback.
    EXPECT_EQ(RequestsTo(c.path).size(), 1u) << "a dropped request must reach the service only once";
    // Takes away a failure that might be left over, so it cannot hit the fetch that opens the next
    // round.
    service_.kit().ClearFailures();
  }
}

// What the mask leaves of a line: every held signature (of either service), the one sent, and every value
// found after a "signature" key, wherever each occurs in the line, also inside a longer run of letters that
// starts like another value; overlapping ones go as one stretch.
TEST_F(CloudServiceApiTest, MaskCoversEveryKnownValueWhereverItOccurs) {
  struct Case {
    const char* name;
    std::string held;  // the localisation service's signature
    std::string sent;
    std::string line;
    std::string masked;
    std::string heldNavi = "";  // the navigation service's signature
  };
  // In xxabcdefyy the held abcd covers positions 2 to 5 and the sent cdef 4 to 7; they merge into
  // one stretch and give one mask. In aaab the value aab starts at position 1, so a failed try at
  // position 0 must not skip it. In xabcx the longer abcd breaks off at the x, yet bc inside it
  // must still be found.
  const Case cases[] = {
      {"held signature twice", "Q1sig", "", "a Q1sig b Q1sig", "a ****** b ******"},
      {"sent signature", "", "S2", "xS2yS2", "x******y******"},
      {"overlapping held and sent", "abcd", "cdef", "xxabcdefyy", "xx******yy"},
      {"one inside the other", "bc", "abcd", "abcd bc", "****** ******"},
      {"found after a key, then quoted elsewhere", "", "", R"({"signature":"F3x","retMsg":"bad F3x"})",
       R"({"signature":"******","retMsg":"bad ******"})"},
      {"a value that starts like another", "", "aab", "aaab aab", "a****** ******"},
      {"held navigation signature", "", "", "retMsg N4sig, again N4sig.", "retMsg ******, again ******.",
       "N4sig"},
      {"a value inside the start of another", "bc", "abcd", "xabcx", "xa******x"},
      {"navigation value inside the start of the sent one", "", "Q7nav9", "[Q7navX]", "[Q7******X]", "nav"},
  };
  for (const auto& c : cases) {
    // Both static signatures are set in each round, the unused one to an empty text, so nothing
    // held for one case can mask something in the next. An empty text must not match anywhere, or
    // unrelated characters would be replaced.
    CloudServiceApi::signatureQuor = c.held;
    CloudServiceApi::signatureNavi = c.heldNavi;
    EXPECT_EQ(CloudServiceApi::RedactSignature(c.line, c.sent), c.masked) << c.name;
  }
  CloudServiceApi::signatureQuor.clear();
  CloudServiceApi::signatureNavi.clear();

  // Many different values found in one answer, each also named further on: none of them survives.
  std::string line = "{";
  // The closing w keeps one value from being the start of another: without it, v1 would also match
  // the beginning of v10 and the check could not tell which value was masked.
  for (int i = 0; i < 2000; ++i)
    line += "\"signature\":\"v" + std::to_string(i) + "w\",";
  for (int i = 0; i < 2000; ++i)
    line += " v" + std::to_string(i) + "w";
  const std::string masked = CloudServiceApi::RedactSignature(line + "}");
  for (int i = 0; i < 2000; i += 199)
    EXPECT_EQ(masked.find("v" + std::to_string(i) + "w"), std::string::npos)
        << "a value found after a key is masked wherever it occurs, also among thousands";
  // Neither the keys nor the punctuation of this line contain the letter v, so this single search
  // covers all 2000 values in both places. The samples above serve to name a value that slipped
  // through.
  EXPECT_EQ(masked.find('v'), std::string::npos) << "no value survives the mask";
}

TEST_F(CloudServiceApiTest, HostHeaderValueWithALineBreakIsNotSent) {
  // This environment has a single getter; the other headers keep their initial values. CR LF ends
  // a header line in HTTP, so the returned text would otherwise arrive as two headers.
  auto cls = HostClass::Create("com.orvane.ostaro.app.InjectingEnvironment");
  cls->defineMethod("getRequestId", {}, HostType::Text(),
                    [](HostObject&, const HostArgs&) -> HostValue { return "req-1\r\nX-Injected: yes"; });
  AndroidBridge::SetAppEnvironment(HostObject::Create(cls));
  Answer answer = Call([&](auto cb) {
    api_->Get(CloudServiceApi::kApkConfigPath, cb, {{"serviceVersion", std::string("v1.0.0")}}, "", "",
              false);
  });
  EXPECT_FALSE(answer.ok) << "a header value holding CR LF fails the request";
  EXPECT_NE(answer.text.find(" network error: "), std::string::npos) << answer.text;
  EXPECT_NE(answer.text.find("\"requestId\""), std::string::npos) << "the failure names the header";
  // Counts requests on any path of the service, so neither this request nor another one got
  // through. The refusal happens in the client, but it is reported in the form of a network
  // failure.
  EXPECT_EQ(service_.kit().requestCount(), 0u) << "no request reaches the service, so no header is injected";
}

TEST_F(CloudServiceApiTest, TransferFetchesASignatureFirstAndReusesIt) {
  StartHost();
  // The handler returns the payload it received, which lets the test follow the frame number from
  // the second call through the service and back.
  service_.SetTransferHandler("QUOR", [](const Json& payload, const KitRequest&) {
    return Json{{"content", Json::array({{{"echo", payload}}})}};
  });
  Answer first = Call([&](auto cb) { api_->GetVpsInfo(Json{{"frame", 1}}, cb); });
  Answer second = Call([&](auto cb) { api_->GetVpsInfo(Json{{"frame", 2}}, cb); });
  EXPECT_TRUE(first.ok && second.ok) << first.text << " / " << second.text;
  // The handler's result comes back under payload in the service's answer, hence the long path to
  // the frame. The number 2 shows that the second call got its own answer and not a repeat of the
  // first.
  EXPECT_EQ(Json::parse(second.text)["payload"]["content"][0]["echo"]["frame"], 2)
      << "the transfer answer reaches the caller unchanged";
  EXPECT_EQ(service_.IssuedSignatures("QUOR").size(), 1u) << "a held signature is used again";
  auto transfers = RequestsTo(CloudServiceApi::kTransferPath);
  ASSERT_EQ(transfers.size(), 2u);
  Json body = Json::parse(transfers[0].body);
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it)
    keys.push_back(it.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"requestUrl", "service", "serviceVersion", "signature", "payload"}));
  EXPECT_EQ(body["signature"], service_.IssuedSignatures("QUOR")[0]);
  // Unlike the navigation transfer, the localisation transfer writes no send line at all, so there
  // is nothing in it to mask.
  for (const auto& line : LogLines())
    EXPECT_EQ(line.find("send url: " + service_.baseUrl() + CloudServiceApi::kTransferPath),
              std::string::npos)
        << "the localisation transfer does not log its body";
}

// The caller asked for navigation but gets the failure of the step before it, as a fixed text
// instead of the usual receive line with an address.
TEST_F(CloudServiceApiTest, FailedSignatureFetchSendsNoPayload) {
  StartHost();
  service_.SetSignatureAnswer(Json{{"retCode", "1"}, {"retMsg", "refused"}});
  Answer answer = Call([&](auto cb) { api_->GetNavigationInfo(Json{{"to", "hall"}}, cb); });
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.text, "get signature false!");
  EXPECT_TRUE(RequestsTo(CloudServiceApi::kTransferPath).empty()) << "the payload is not sent";
}

// Age is looked at only when the app comes back to the foreground, and it is counted on the
// monotonic clock from the moment the signature was stored. The test goes to one second on either
// side of the limit and leaves exactly 1200 s open.
TEST_F(CloudServiceApiTest, SignatureExpiresAfter1200SecondsOnTheMonotonicClock) {
  StartHost();
  // Back in the foreground the age check runs on the second frame.
  auto resumeAndCheck = [&] {
    engine_.lifecycle().SimulatePause(true);
    engine_.lifecycle().SimulatePause(false);
    // Four frames are more than the second frame on which the check runs, so it has happened by
    // the time this returns.
    engine_.RunFrames(4);
  };
  ASSERT_EQ(FetchSignature(CloudServiceApi::SignatureType::Navi), true);
  const std::string first = CloudServiceApi::signatureNavi;
  const double stored = monotonic_;

  // The wall clock jumping (a time-zone or daylight-saving change, a clock set by hand) does not age it.
  auto wall = std::make_shared<platform::engine::FakeWallClock>();
  platform::engine::WallClock::SetCurrent(wall);
  // Three hours are 10800 s, nine times the limit, so a client that measured age with the wall
  // clock would drop the signature here.
  wall->AdvanceMilliseconds(3 * 3600 * 1000);
  monotonic_ = stored + 1199;
  resumeAndCheck();
  platform::engine::WallClock::SetCurrent(nullptr);
  EXPECT_EQ(CloudServiceApi::signatureNavi, first) << "a signature 1199 s old stays";

  monotonic_ = stored + 1201;
  // Growing too old is not enough by itself: without a pause and resume the signature of 1201 s
  // stays, even over several frames.
  engine_.RunFrames(5);
  EXPECT_EQ(CloudServiceApi::signatureNavi, first) << "between checks nothing is dropped";
  resumeAndCheck();
  EXPECT_EQ(CloudServiceApi::signatureNavi, "") << "a signature 1201 s old is dropped";

  Answer answer = Call([&](auto cb) { api_->GetNavigationInfo(Json{{"to", "hall"}}, cb); });
  EXPECT_TRUE(answer.ok) << answer.text;
  auto issued = service_.IssuedSignatures("NAVI");
  // The first signature came from the fetch at the start, the second from this transfer. Dropping
  // the old one merely empties the text, and it is the next transfer that sees this and fetches.
  ASSERT_EQ(issued.size(), 2u) << "the next transfer fetches a new signature first";
  EXPECT_EQ(Json::parse(RequestsTo(CloudServiceApi::kTransferPath).back().body)["signature"], issued[1]);
}

TEST_F(CloudServiceApiTest, StalledServerTimesOutWithTheFailureText) {
  StartHost();
  api_->requestTimeoutSeconds = 0.5f;
  // The answer is held back for 10 s while the client waits 0.5 s. Both lie under the 20 s of
  // RunUntil, so the callback seen here comes from the client's own time-out and not from the test
  // giving up.
  service_.kit().InjectFailure(CloudServiceApi::kPoiListPath, KitFailure{.delaySeconds = 10});
  Answer answer = Call([&](auto cb) { api_->GetPoiList(121.47, 31.23, "", cb, 0); });
  EXPECT_FALSE(answer.ok);
  const std::string prefix = "CloudServiceApi:: receive url: " + service_.baseUrl() +
                             CloudServiceApi::kPoiListPath + " network error: ";
  EXPECT_EQ(answer.text.rfind(prefix, 0), 0u) << answer.text;
  EXPECT_NE(answer.text.find(" downloadText: "), std::string::npos) << answer.text;
  service_.kit().ClearFailures();
}

// The two list calls look alike but send their numbers differently, and services that read strict
// types depend on that: the points list sends numbers, the resource list decimal texts.
TEST_F(CloudServiceApiTest, ListEndpointsBodiesAnswersAndFailureTexts) {
  StartHost();
  service_.SetPois(Json::array({{{"name", "Main gate"}}, {{"name", "Hall"}}}));
  service_.SetResources(Json::array({{{"resourceName", "site-a"}}}));

  Answer pois = Call([&](auto cb) { api_->GetPoiList(121.4737, 31.2304, "", cb, 0); });
  EXPECT_TRUE(pois.ok) << pois.text;
  EXPECT_EQ(Json::parse(pois.text)["poiList"].size(), 2u);
  Json poiBody = Json::parse(RequestsTo(CloudServiceApi::kPoiListPath).back().body);
  // Checked by type and not just by value, since the text "0" would also look right in a log.
  EXPECT_TRUE(poiBody["startIndex"].is_number_integer()) << "the POI list sends startIndex as an integer";
  EXPECT_EQ(poiBody["keyWord"], "");
  EXPECT_EQ(poiBody["location"], (Json{{"lon", 121.4737}, {"lat", 31.2304}})) << "lon and lat go as numbers";

  Answer resources = Call([&](auto cb) { api_->GetResourceList(121.4737, 31.2304, cb, 20); });
  EXPECT_TRUE(resources.ok) << resources.text;
  // The whole body is compared as text, which fixes the key order and the shortest decimal form:
  // 121.4737 must not become 121.473700 or a rounded 121.474.
  EXPECT_EQ(RequestsTo(CloudServiceApi::kResourceListPath).back().body,
            "{\"startIndex\":\"20\",\"longitude\":\"121.4737\",\"latitude\":\"31.2304\"}")
      << "the resource list sends its three values as decimal texts";

  const std::string url = service_.baseUrl() + CloudServiceApi::kResourceListPath;
  service_.kit().InjectFailure(CloudServiceApi::kResourceListPath, KitFailure{.status = 503, .body = "busy"});
  Answer httpFailure = Call([&](auto cb) { api_->GetResourceList(1, 2, cb, 0); });
  EXPECT_FALSE(httpFailure.ok);
  EXPECT_EQ(httpFailure.text.rfind("CloudServiceApi:: receive url: " + url + " http error: ", 0), 0u)
      << httpFailure.text;
  // The body of a failed answer closes the failure text, so callers can still read what the server
  // had to say.
  EXPECT_TRUE(httpFailure.text.ends_with(" downloadText: busy")) << httpFailure.text;

  service_.kit().InjectFailure(CloudServiceApi::kResourceListPath, KitFailure{.dropConnection = true});
  // A dropped connection has no status code, so the text says network error where the 503 above
  // gave http error. The address part is the same in both.
  Answer networkFailure = Call([&](auto cb) { api_->GetResourceList(1, 2, cb, 0); });
  EXPECT_FALSE(networkFailure.ok);
  EXPECT_EQ(networkFailure.text.rfind("CloudServiceApi:: receive url: " + url + " network error: ", 0), 0u)
      << networkFailure.text;
}

TEST_F(CloudServiceApiTest, ActivityEndpointsWithTheAccessToken) {
  StartHost();
  Answer config = Call([&](auto cb) {
    api_->Get(CloudServiceApi::kApkConfigPath, cb, {{"serviceVersion", std::string("v1.0.0")}},
              "Bearer user-token", "", true);
  });
  EXPECT_TRUE(config.ok) << config.text;
  EXPECT_EQ(Json::parse(config.text)["retCode"], "0");
  Answer involve = Call([&](auto cb) {
    api_->Get(CloudServiceApi::kActivityInvolvePath, cb, {{"serviceVersion", std::string("v1.0.0")}},
              "Bearer user-token", "", true);
  });
  EXPECT_TRUE(involve.ok) << involve.text;
  // Without a token the client falls back to the API key, which this endpoint does not accept. The
  // refusal arrives as an HTTP error and not as a network failure, so the server's explanation is
  // part of the text.
  Answer refused = Call([&](auto cb) {
    api_->Get(CloudServiceApi::kActivityInvolvePath, cb, {{"serviceVersion", std::string("v1.0.0")}}, "", "",
              true);
  });
  EXPECT_FALSE(refused.ok) << "activities without the account's token are refused";
  EXPECT_NE(refused.text.find(" http error: "), std::string::npos) << refused.text;
  EXPECT_NE(refused.text.find("unauthorized"), std::string::npos) << "the answer text is handed on";
}

TEST_F(CloudServiceApiTest, BaseAddressFollowsTheCloudServiceSwitch) {
  StartHost();
  Call([&](auto cb) { api_->GetResourceList(1, 2, cb, 0); });
  EXPECT_EQ(RequestsTo(CloudServiceApi::kResourceListPath).size(), 1u)
      << "switch 2 (default) uses CloudServiceUrl2";
  // The address is worked out anew for the next request, so changing the switch takes effect at
  // once and the instance does not have to be created again.
  VireSwitch::switchData().cloudService = 1;
  EXPECT_EQ(CloudServiceApi::DEFAULT_QUOR_URL(), other_.baseUrl());
  Answer viaFirst = Call([&](auto cb) { api_->GetResourceList(1, 2, cb, 0); });
  EXPECT_TRUE(viaFirst.ok) << viaFirst.text;
  // Exactly one request in total on other_: the first call, made under the default switch, did not
  // go there.
  EXPECT_EQ(other_.kit().requestCount(), 1u) << "switch 1 uses CloudServiceUrl";
  // Takes away the shared configuration while the client lives on. The following call must cope
  // with the null pointer and still answer its caller, because callers wait for the callback.
  ResourceManager::m_GameConfig.reset();
  Answer unconfigured = Call([&](auto cb) { api_->GetResourceList(1, 2, cb, 0); });
  EXPECT_FALSE(unconfigured.ok) << "without a configuration the request fails and is still answered";
}

}  // namespace
}  // namespace cloudapi
