// The red-envelope campaign's activity answers, as the campaign reads them from the business service: the
// campaign switch ("/lens/v1/business/apk/config"), the participation ("/lens/v1/business/activity/invove")
// and one draw ("/lens/v1/business/lottery/draw"), served by a loopback server. The campaign runs in its
// scene with a logged-in account: a tap starts it, and once the start-draw object has shown, one draw is
// tapped. The input: a byte choosing each answer's HTTP status (success or 500), the lengths of the switch
// and participation answers (two bytes each), then the three answers.
//
// What must hold: the switch is asked once; the participation is asked at most once, and exactly when the
// switch answer is "retCode" "0" with the integer switch 1; a switch of 0 shows the not-started tip; a
// campaign record comes only from a participation answered with success and result code "0"; a draw is
// asked at most once, only for a record with draws left; a draw answer takes at most one draw off the
// record, only when answered with success, and exactly one for result code "0"; a tap after the start-draw
// object asks a draw when draws are left; the prize panel opens only for a draw taken off; no exception
// escapes a frame.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/CloudServiceApi.h"
#include "foundation/VireLog.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/LoopbackServer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/io/HttpClient.h"
#include "platform/io/Json.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIComponentTypes.h"
#include "standins/cloud/kit/CloudKit.h"
#include "ui/RedPackageInterface.h"
#include "ui/RedPackageTps.h"
#include "ui/RedPackets.h"
#include "world/ResourceManager.h"

using platform::io::Json;
using standins::cloud::kit::CloudKit;
using standins::cloud::kit::KitResponse;

namespace {

std::size_t Requests(const CloudKit& kit, const char* path) {
  std::size_t n = 0;
  for (const auto& r : kit.requests())
    if (r.path == path) ++n;
  return n;
}

std::string Tip(RedPackageInterface& campaign) {
  RedPackageTps* line = campaign.redPackageTips.get();
  if (!line || !line->gameObject().activeSelf() || !line->tips) return "";
  return line->tips->text();
}

// Whether the switch answer turns the campaign on: "retCode" "0" and the integer switch 1 in "config".
int SwitchOf(const std::string& text) {
  const auto answer = Json::TryParse(text);
  if (!answer || !answer->is_object()) return -1;
  const auto retCode = Json::MemberText(*answer, "retCode");
  if (!retCode || *retCode != "0" || !answer->contains("config")) return -1;
  const auto& config = (*answer)["config"];
  if (!config.is_object() || !config.contains("redPackageRainSwitch")) return -1;
  const auto& value = config["redPackageRainSwitch"];
  if (!value.is_number_integer()) return -1;
  const long long on = value.get<long long>();
  return on == 0 || on == 1 ? static_cast<int>(on) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const int statuses[] = {200, 200, 200, 500};
  const int switchStatus = statuses[data[0] & 3];
  const int involveStatus = statuses[(data[0] >> 2) & 3];
  const int drawStatus = statuses[(data[0] >> 4) & 3];
  std::size_t at = 5;
  const std::size_t switchLength = std::min<std::size_t>(data[1] | (data[2] << 8), size - at);
  const std::string switchAnswer = vessa::fuzz::Text(data + at, switchLength);
  at += switchLength;
  const std::size_t involveLength = std::min<std::size_t>(data[3] | (data[4] << 8), size - at);
  const std::string involveAnswer = vessa::fuzz::Text(data + at, involveLength);
  at += involveLength;
  const std::string drawAnswer = vessa::fuzz::Text(data + at, size - at);

  CloudKit& kit = vessa::fuzz::LoopbackServer();
  kit.ClearRequests();
  kit.Respond("POST", CloudServiceApi::kApkConfigPath, KitResponse::Text(switchAnswer, switchStatus));
  kit.Respond("POST", CloudServiceApi::kActivityInvolvePath, KitResponse::Text(involveAnswer, involveStatus));
  kit.Respond("POST", CloudServiceApi::kLotteryDrawPath, KitResponse::Text(drawAnswer, drawStatus));

  vessa::fuzz::FreshApp app(true);
  platform::engine::Engine& engine = app.engine();
  engine.screen().SetResolution(1080, 2340);
  auto config = std::make_shared<ResourceManager::GameConfig>();
  config->CloudServiceUrl = kit.baseUrl();
  config->CloudServiceUrl2 = kit.baseUrl();
  config->RedPackageRainLastTime = "15";
  ResourceManager::m_GameConfig = config;
  VireLog::m_UseLog = true;
  std::mutex logMutex;
  int exceptions = 0;
  std::string exception;
  const int subscription = engine.log().Subscribe(
      [&](const std::string& message, const std::string&, platform::engine::LogType type) {
        if (type != platform::engine::LogType::Exception) return;
        std::lock_guard lock(logMutex);
        ++exceptions;
        exception = message;
      });

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  // Frames until no request is in flight and every answer has been handed over (a frame after the last).
  auto settle = [&] {
    do {
      while (platform::io::HttpClient::PendingInProcess() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      engine.RunFrame();
    } while (platform::io::HttpClient::PendingInProcess() > 0 && std::chrono::steady_clock::now() < deadline);
    engine.RunFrame();
  };
  auto run = [&](double seconds) {
    const double end = engine.clock().time() + seconds;
    while (engine.clock().time() < end)
      settle();
  };

  platform::ui::UIComponentTypes::Register();  // as the app's scenes have them
  RedPackageInterface::RegisterType();
  auto root = platform::engine::SceneData::Build(RedPackageInterface::SceneData());
  RedPackageInterface* campaign = root->GetComponent<RedPackageInterface>();
  FUZZ_REQUIRE(campaign != nullptr, "the campaign is in its scene");
  engine.RunFrame();
  campaign->login = true;
  campaign->CheckEnvove();
  settle();
  settle();

  const int on = switchStatus == 200 ? SwitchOf(switchAnswer) : -1;
  FUZZ_REQUIRE(Requests(kit, CloudServiceApi::kApkConfigPath) == 1, "the switch is asked once");
  const std::size_t involved = Requests(kit, CloudServiceApi::kActivityInvolvePath);
  FUZZ_REQUIRE(involved == (on == 1 ? 1u : 0u),
               "the participation is asked once when the switch answer turns the campaign on, else never");
  if (on == 0) FUZZ_REQUIRE(Tip(*campaign) == RedPackageInterface::kNotStartedTip, "a switch of 0 tells so");
  const std::shared_ptr<RedEnvelopeData> record = campaign->currentRedEnvelopeData;
  if (record) {
    FUZZ_REQUIRE(involved == 1 && involveStatus == 200,
                 "a campaign record comes from a participation answer");
    const auto answer = Json::TryParse(involveAnswer);
    FUZZ_REQUIRE(answer && answer->is_object() && answer->contains("result_code") &&
                     Json::AsText((*answer)["result_code"]) == "0",
                 "a campaign record comes from a participation answer with result code \"0\"");
  }

  run(RedPackageInterface::kDrawIntervalSeconds);  // the start-draw object shows, the draw interval passes
  const int before = record ? record->current_available_count : 0;
  campaign->DoLuckyDraw();
  settle();
  settle();
  const std::size_t draws = Requests(kit, CloudServiceApi::kLotteryDrawPath);
  FUZZ_REQUIRE(draws <= 1, "one tap asks one draw at most");
  if (draws == 1) FUZZ_REQUIRE(record && before > 0, "a draw is asked only for a record with draws left");
  if (record && before > 0) FUZZ_REQUIRE(draws == 1, "a tap after the start-draw object asks a draw");
  if (record) {
    const int after = record->current_available_count;
    FUZZ_REQUIRE(after == before || after == before - 1, "a draw answer takes at most one draw off");
    if (after != before)
      FUZZ_REQUIRE(draws == 1 && drawStatus == 200, "only a draw answered takes a draw off");
    if (campaign->showRedPackageReward) FUZZ_REQUIRE(after == before - 1, "a prize is a draw taken off");
    const auto answer = draws == 1 && drawStatus == 200 ? Json::TryParse(drawAnswer) : std::nullopt;
    if (answer && answer->is_object() && answer->contains("result_code") &&
        Json::AsText((*answer)["result_code"]) == "0")
      FUZZ_REQUIRE(after == before - 1, "a draw answered with result code \"0\" takes one draw off");
  } else {
    FUZZ_REQUIRE(draws == 0 && !campaign->showRedPackageReward, "no record, no draw");
  }
  engine.log().Unsubscribe(subscription);
  FUZZ_REQUIRE(exceptions == 0, "no exception escapes a frame: " + exception);
  return 0;
}
