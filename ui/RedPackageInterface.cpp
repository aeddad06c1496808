/*
 * Runs the red-envelope campaign from the login check to the outcome of each draw. CheckEnvove
 * starts it: once logged in, it shows the rain and asks the service first for the campaign switch,
 * then for a participation record. That record, held in currentRedEnvelopeData, permits draws
 * while it has some left, and a draw leads to the prize panel or the fireworks. The rain's
 * duration or the last draw ends the campaign through StopRedEnvelopeRain, which lets go of the
 * record. Service callbacks hold a handle to the component, so an answer that comes after its end
 * does nothing.
 */
#include "ui/RedPackageInterface.h"

#include <array>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/MainThreadCheck.h"
#include "platform/io/Json.h"
#include "platform/io/NumberText.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/ui/Text.h"
#include "session/VireSessionManager.h"
#include "ui/RedPackageService.h"
#include "ui/RedPackageTps.h"
#include "ui/RedPackets.h"
#include "ui/UITemplates.h"
#include "world/DigitalContentTypes.h"
#include "world/DigitalOnClickInfo.h"
#include "world/ResourceManager.h"

using platform::engine::Engine;
using platform::engine::EngineObject;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Vector3;
using platform::io::Json;
using Doc = nlohmann::ordered_json;

namespace {

// A count as the service writes it: a JSON number or a numeric text; 0 otherwise, also for a number no int
// holds (a text out of range reads as 0 too, and a wrapped or clipped count would be a count never given).
int CountOf(const Doc& value) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  // Tested before the signed case because is_number_integer is true for unsigned values too, and
  // one above the long long range would come out negative there: 18446744073709551615 gives 0
  // here, not -1.
  if (value.is_number_unsigned()) {
    const auto n = value.get<unsigned long long>();
    return n <= static_cast<unsigned long long>(kMax) ? static_cast<int>(n) : 0;
  }
  if (value.is_number_integer()) {
    const auto n = value.get<long long>();
    return n >= kMin && n <= kMax ? static_cast<int>(n) : 0;
  }
  if (value.is_number()) {
    const double n = value.get<double>();
    // The cast cuts towards zero, so the open bounds lie one beyond the int range: 2.9 gives 2 and
    // 2147483647.5 still gives 2147483647, while 2147483648.0 gives 0. NaN fails both comparisons
    // and gives 0 as well.
    return n > kMin - 1.0 && n < kMax + 1.0 ? static_cast<int>(n) : 0;
  }
  if (value.is_string())
    return platform::io::NumberText::ParseInt(value.get_ref<const std::string&>()).value_or(0);
  return 0;
}

// Cuts spaces, tabs and line ends from both ends and keeps those inside; a text made of nothing
// else becomes empty.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// An empty path stands for a reference that was not configured and gives an empty handle without a
// search.
template <class T>
Handle<T> FindBelow(const platform::engine::Transform& root, const std::string& path) {
  if (path.empty()) return {};
  if (T* found = UITemplates::Find<T>(root, path)) return Handle<T>(found);
  return {};
}

}  // namespace

void RedPackageInterface::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  // The effect templates carry colliders, click components and particles.
  DigitalContentTypes::Register();
  if (!registry.HasType("Camera")) platform::render::RenderComponentTypes::Register();
  // RedPackageTps and RedPackets are registered further down in the same pass, so this one check
  // stands for all three types.
  if (registry.HasType("RedPackageInterface")) return;
  // The reference fields take paths, not objects: scene data fills the path members, and
  // BindReferences turns them into handles in Awake.
  registry.Register<RedPackageInterface>("RedPackageInterface")
      .Field("redPackageTips", &RedPackageInterface::redPackageTipsPath)
      .Field("redPackageDrawCountTips", &RedPackageInterface::redPackageDrawCountTipsPath)
      .Field("_redPackets", &RedPackageInterface::redPacketsPath)
      .Field("redRainPackageBox", &RedPackageInterface::redRainPackageBoxPath)
      .Field("luckDrawTime", &RedPackageInterface::luckDrawTime)
      .Field("startLuckDrawTipDelayTime", &RedPackageInterface::startLuckDrawTipDelayTime)
      .Field("getRichTime", &RedPackageInterface::getRichTime);
  registry.Register<RedPackageTps>("RedPackageTps").Field("tips", &RedPackageTps::tipsPath);
  registry.Register<RedPackets>("RedPackets")
      .Field("imgIcon", &RedPackets::imgIconPath)
      .Field("textTitle", &RedPackets::textTitlePath)
      .Field("textDesc", &RedPackets::textDescPath)
      .Field("modelRain", &RedPackets::modelRainName);
}

std::string RedPackageInterface::EnvoveTip(const std::string& resultCode) {
  if (resultCode == "90000003") return "抽奖活动不存在";
  if (resultCode == "90000004") return "抽奖活动未开始";
  if (resultCode == "20220003") return "用户已达最大抽奖次数";
  if (resultCode == kNoDrawRightCode) return "用户没有抽奖资格";
  return "invove failed ";
}

// The stamps for the rain, the login recheck and the draw interval are all read from this clock,
// so they must not be mixed with times from another one.
double RedPackageInterface::Now() {
  return Engine::Current().clock().realtimeSinceStartup();
}

SceneObject* RedPackageInterface::VireCamera() {
  return VireSessionManager::m_VireCamera();
}

void RedPackageInterface::Awake() {
  RegisterType();
  BindReferences();
  // Invoke finds these methods by name, so the texts must stay equal to those passed to Invoke in
  // TriggerRedEnvelopeRain, ShowStartDrawTipe and DealDrawResult.
  RegisterMethod("ShowStartDrawTipe", &RedPackageInterface::ShowStartDrawTipe);
  RegisterMethod("HideTps", &RedPackageInterface::HideTps);
  RegisterMethod("DestroyYanhua", &RedPackageInterface::DestroyYanhua);
}

void RedPackageInterface::BindReferences() {
  if (referencesBound_) return;
  // Set before the lookups: a path that finds nothing is not searched again on a later call.
  // References that are already filled are kept as they are.
  referencesBound_ = true;
  if (!redPackageTips) redPackageTips = FindBelow<RedPackageTps>(transform(), redPackageTipsPath);
  if (!redPackageDrawCountTips)
    redPackageDrawCountTips = FindBelow<RedPackageTps>(transform(), redPackageDrawCountTipsPath);
  if (!_redPackets) _redPackets = FindBelow<RedPackets>(transform(), redPacketsPath);
  // The prize panel starts closed (not awake yet): its close action leads back here.
  if (RedPackets* panel = _redPackets.get(); panel && !panel->modelRain)
    panel->modelRain = Handle<RedPackageInterface>(this);
  if (!redRainPackageBox && !redRainPackageBoxPath.empty())
    if (auto* box = transform().Find(redRainPackageBoxPath))
      redRainPackageBox = Handle<SceneObject>(&box->gameObject());
}

void RedPackageInterface::OnEnable() {
  // The first component enabled becomes the shared instance; a second one leaves it in place, and
  // OnDestroy clears the handle only for the component it points to.
  if (!instance) instance = Handle<RedPackageInterface>(this);
}

void RedPackageInterface::OnDestroy() {
  if (instance.get() == this) instance = {};
}

void RedPackageInterface::ShowTip(const std::string& text) {
  if (RedPackageTps* tips = redPackageTips.get()) tips->ShowTips(text);
}

// --- Every frame -------------------------------------------------------------------------------------

void RedPackageInterface::Update() {
  const double now = Now();
  LoadEffectBundles();

  // The rain's duration comes from the configuration; a missing or broken value ends it at once.
  float duration = 0.0f;
  // The text is parsed again each frame, so a configuration that arrives late still counts. With a
  // start at 100 s and the text "30", the rain ends in the first frame after 130 s.
  if (const auto config = ResourceManager::m_GameConfig)
    duration = platform::io::NumberText::ParseFloat(config->RedPackageRainLastTime).value_or(0.0f);
  // The activeSelf test makes the stop happen once, since stopping hides the copy. Without a rain
  // copy there is nothing to time, and the campaign then ends with its last draw.
  if (SceneObject* copy = hongbaoyu.get();
      copy && copy->activeSelf() && now > redPackageRainStartTime + duration)
    StopRedEnvelopeRain();

  if (checkLogin && now > checkLoginTime + kLoginRecheckSeconds) {
    // Cleared first, so each login request is followed by one check; after a failure the next one
    // comes with a new call of CheckEnvove.
    checkLogin = false;
    if (RedPackageService::AccessToken().empty()) {
      login = false;
      ShowTip(kLoginFailedTip);
    } else {
      // Must be set before the call, or CheckEnvove would open the host's login again and schedule
      // another check.
      login = true;
      CheckEnvove();
    }
  }

  // Tried each frame until the bridge offers an environment and the host returns an id that is not
  // empty; an exception ends the attempts.
  if (getApkUuid.empty() && !apkUuidFailed_) {
    if (auto environment = AndroidBridge::AppEnvironment()) {
      try {
        getApkUuid = environment->call("getApkUuid").asText();
        RedPackageService::SetDeviceId(getApkUuid);
      } catch (const std::exception& e) {
        // A host that cannot name its installation is not asked every frame; draws use a random id.
        apkUuidFailed_ = true;
        VireLog::LogError(std::string("RedPackageInterface getApkUuid error: ") + e.what());
      }
    }
  }
}

void RedPackageInterface::LoadEffectBundles() {
  if (RedPackageService::RedPackageRainUrl.empty() && RedPackageService::yanhuaUrl.empty()) return;
  ResourceManager* hub = ResourceManager::Instance();
  // Without a resource manager the addresses stay untouched, so the loads start in a later frame
  // once there is one.
  if (!hub) return;
  if (!redpackageRainEffect)
    LoadEffect(*hub, RedPackageService::RedPackageRainUrl, RedPackageService::RedPackageRainUploadTime,
               nullptr, &RedPackageInterface::redpackageRainEffect, &RedPackageInterface::rainBundle_);
  if (!yanhuaEffect)
    LoadEffect(*hub, RedPackageService::yanhuaUrl, RedPackageService::yanhuaUploadTime, "start load redrain ",
               &RedPackageInterface::yanhuaEffect, &RedPackageInterface::yanhuaBundle_);
}

// The two member pointers name the effect and the bundle to fill, which lets the rain and the
// fireworks share one loader. An empty address means nothing to load, or a load already begun.
void RedPackageInterface::LoadEffect(ResourceManager& hub, std::string& url, const std::string& uploadTime,
                                     const char* logBefore, EffectSlot effect, BundleSlot bundleSlot) {
  if (url.empty()) return;
  // The address is taken at once: a bundle that never arrives is not asked for again every frame.
  const std::string address = std::exchange(url, std::string());
  if (logBefore) VireLog::Log(logBefore + address);
  Handle<RedPackageInterface> self(this);
  hub.LoadSrcFromAB(address, uploadTime,
                    [self, effect, bundleSlot](std::shared_ptr<platform::io::ContentBundle> bundle) {
                      RedPackageInterface* campaign = self.get();
                      if (!campaign || !bundle) return;
                      VireLog::Log("start load abName " + bundle->name());
                      // The asset is named like the bundle up to the first dot: "rain.v2.ab" gives
                      // "rain". A name without a dot is used whole, because substr accepts npos as
                      // a length.
                      const std::string asset = bundle->name().substr(0, bundle->name().find('.'));
                      VireLog::Log("start create " + asset);
                      campaign->*effect = bundle->LoadObject(asset);
                      // Kept beside the effect that was loaded from it, so the bundle lives on
                      // after this callback. The move comes last because the lines above still use
                      // the pointer.
                      campaign->*bundleSlot = std::move(bundle);
                    });
}

// --- The campaign start ------------------------------------------------------------------------------

void RedPackageInterface::CheckEnvove() {
  // A first start passes through here more than once: a call without login only schedules the
  // recheck, the next asks for the switch, and OnSwitchAnswer calls again to ask for
  // participation. Once the switch is known to be on, later starts skip that question.
  VESSA_ASSERT_MAIN_THREAD("RedPackageInterface::CheckEnvove");
  if (!login) {
    // The host tells nothing back: whether the account is logged in is read again a moment later.
    AndroidBridge::accountLogIn();
    // Another call while the login is pending moves this stamp forward and so puts off the
    // recheck.
    checkLoginTime = Now();
    checkLogin = true;
    return;
  }
  ShowRain();
  // Taken anew on each pass, so the rain's duration counts from the participation request and the
  // time spent waiting for the switch does not shorten it.
  redPackageRainStartTime = Now();
  Handle<RedPackageInterface> self(this);
  if (isRedRainPackageSwitch) {
    RedPackageService::Envove([self](bool ok, const std::string& text) {
      if (RedPackageInterface* campaign = self.get()) campaign->OnEnvoveAnswer(ok, text);
    });
  } else {
    RedPackageService::CheckSwitch([self](bool ok, const std::string& text) {
      if (RedPackageInterface* campaign = self.get()) campaign->OnSwitchAnswer(ok, text);
    });
  }
}

void RedPackageInterface::ShowRain() {
  // The choice is made once: if the built-in template was taken because the bundle had not arrived
  // yet, it stays in use after the bundle is there.
  if (!rain) {
    if (redpackageRainEffect) {
      VireLog::Log("create effect from bundle");
      rain = redpackageRainEffect;
    } else {
      rain = UITemplates::Template(kRainTemplatePath);
    }
  }
  // The copy is made once and reused, as the end of a campaign hides it without destroying it.
  if (!hongbaoyu) {
    SceneObject* effect = rain.get();
    if (!effect) return;  // no rain effect at all: the campaign goes on without it
    hongbaoyu = EngineObject::Instantiate(*effect);
    if (!hongbaoyu) return;
    hongbaoyu->SetName("");
    VireLog::Log("hongbaoyu create rain");
  }
  // The rain is put where the camera is at this moment and does not follow it afterwards; without
  // a camera it falls at the scene origin.
  SceneObject* camera = VireCamera();
  const Vector3 position = camera ? camera->transform().position() : Vector3::zero();
  VireLog::Log("hongbaoyu set rain position " + position.ToString());
  hongbaoyu->SetActive(true);
  hongbaoyu->transform().SetPosition(position);
}

void RedPackageInterface::OnSwitchAnswer(bool ok, const std::string& text) {
  const auto answer = ok ? Json::TryParse(text) : std::nullopt;
  VireLog::Log("start check config retCode!!!!!!!!");
  const auto retCode = answer ? Json::MemberText(*answer, "retCode") : std::nullopt;
  VireLog::Log("after check config retCode!!!!!!!!");
  // A failed call, an unreadable answer or another code ends the start without a tip; the rain
  // already showing runs until its duration is over.
  if (!retCode || *retCode != "0") return;
  VireLog::Log("after check config !!!!!!!!");
  if (!answer->contains("config") || !(*answer)["config"].is_object()) return;
  const Doc& config = (*answer)["config"];
  VireLog::Log("redPackageRainSwitch !!!!!!!!");
  if (!config.contains("redPackageRainSwitch")) return;
  const Doc& value = config["redPackageRainSwitch"];
  // Only a JSON integer is accepted: 1 passes, while "1", 1.0 and true are logged and start
  // nothing.
  if (!value.is_number_integer()) {
    VireLog::Log("redPackageRainSwitch Is not Int " + Json::AsText(value));
    return;
  }
  VireLog::Log("redPackageRainSwitch.IsInt " + Json::AsText(value));
  const auto on = value.get<long long>();
  if (on == 0) {
    ShowTip(kNotStartedTip);
  } else if (on == 1) {
    // Must be on before CheckEnvove runs, or that call would ask for the switch again and the two
    // would go round in a loop.
    isRedRainPackageSwitch = true;
    VireLog::Log("isRedRainPackageSwitch  on!!!!!!!!");
    CheckEnvove();
  }
}

void RedPackageInterface::OnEnvoveAnswer(bool ok, const std::string& text) {
  (void)ok;  // a failure text is no answer: it is reported below like any unreadable one
  // Parse errors and a missing result_code end in the same handler, which logs the reason with the
  // raw text and leaves the record held so far in place.
  try {
    const Doc answer = Json::Parse(text);
    VireLog::Log("start check result_code!!!!!!!!");
    if (!answer.is_object() || !answer.contains("result_code"))
      throw std::runtime_error("the answer has no result_code");
    const std::string code = Json::AsText(answer["result_code"]);
    VireLog::Log("after check result_code!!!!!!!!");
    if (code != "0") {
      ShowTip(EnvoveTip(code));
      return;
    }
    auto data = std::make_shared<RedEnvelopeData>();
    // Stays null when the answer has no usable lottery_result. The new record then keeps its zero
    // counts, and TriggerRedEnvelopeRain reports that no draws are left.
    const Doc* lottery = nullptr;
    if (answer.contains("involve_result") && answer["involve_result"].is_object() &&
        answer["involve_result"].contains("lottery_result") &&
        answer["involve_result"]["lottery_result"].is_object())
      lottery = &answer["involve_result"]["lottery_result"];
    if (lottery) {
      VireLog::Log("start check lottery_id!!!!!!!!");
      if (lottery->contains("lottery_id")) data->Id = Json::AsText((*lottery)["lottery_id"]);
      VireLog::Log("start check draw_count!!!!!!!!");
      if (lottery->contains("draw_count")) data->TotalLotteryCount = CountOf((*lottery)["draw_count"]);
      VireLog::Log("start check current_available_count!!!!!!!!");
      if (lottery->contains("current_available_count"))
        data->current_available_count = CountOf((*lottery)["current_available_count"]);
      VireLog::Log("data.current_available_count!!!!!!!!" + std::to_string(data->current_available_count));
    }
    if (SceneObject* camera = VireCamera()) data->Position = camera->transform().position();
    data->RriggerByAera = false;
    currentRedEnvelopeData = data;
    TriggerRedEnvelopeRain(data);
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("RedPackageInterface RedPackageService.Envove error: ") + e.what() +
                      " data: " + text);
  }
}

void RedPackageInterface::TriggerRedEnvelopeRain(const std::shared_ptr<RedEnvelopeData>& data) {
  VireLog::Log("hongbaoyu Trigger rain");
  // A record without draws shows the tip and schedules no start sign; the rain is left to run out
  // by its duration.
  if (!data || data->current_available_count <= 0) {
    ShowTip(kNoDrawsLeftTip);
    return;
  }
  currentRedEnvelopeData = data;
  Invoke("ShowStartDrawTipe", startLuckDrawTipDelayTime);
  SceneObject* camera = VireCamera();
  // The box is optional. It is placed at the camera once, like the rain, and StopRedEnvelopeRain
  // hides both together.
  if (SceneObject* box = redRainPackageBox.get()) {
    box->SetActive(true);
    if (camera) box->transform().SetPosition(camera->transform().position());
  }
  SceneObject* background = VireSessionManager::m_ARCamera();
  VireLog::Log("hongbaoyu after set rain position,current cam psoition " +
               (background ? background->transform().position() : Vector3::zero()).ToString());
}

// Puts a copy straight ahead of the virtual-world camera and turns it back towards the eye: with
// the eye at (0, 1.6, 0), forward (0, 0, 1) and a distance of 2, it stands at (0, 1.6, 2). Without
// a camera the copy stays where it was instantiated. The handle is empty when no copy could be
// made.
Handle<SceneObject> RedPackageInterface::PlaceFacingCamera(SceneObject& effect, float distance) {
  Handle<SceneObject> copy = EngineObject::Instantiate(effect);
  if (!copy) return {};
  if (SceneObject* camera = VireCamera()) {
    const auto& eye = camera->transform();
    copy->transform().SetPosition(eye.position() + eye.forward() * distance);
    copy->transform().LookAt(eye.position());
  }
  return copy;
}

void RedPackageInterface::ShowStartDrawTipe() {
  // Opens the way for DoLuckyDraw, which refuses draws before this point. It is set even when the
  // start-draw template is missing, so draws do not depend on the effect.
  afterShowStartDrawSign = true;
  if (Handle<SceneObject> luckDraw = UITemplates::Template(kLuckDrawTemplatePath)) {
    Handle<SceneObject> copy = PlaceFacingCamera(*luckDraw, kStartDrawDistance);
    // HideTps finds the copy by this name, as no handle to it is kept.
    if (copy) copy->SetName(kLuckDrawName);
  }
  Invoke("HideTps", luckDrawTime);
}

void RedPackageInterface::HideTps() {
  if (Handle<SceneObject> luckDraw = SceneObject::Find(kLuckDrawName)) EngineObject::Destroy(luckDraw);
}

// --- Draws -------------------------------------------------------------------------------------------

void RedPackageInterface::DoLuckyDraw() {
  VESSA_ASSERT_MAIN_THREAD("RedPackageInterface::DoLuckyDraw");
  // This shared pointer travels with the request, so the answer is counted against the record the
  // draw was made from even if a newer one is held by then.
  const std::shared_ptr<RedEnvelopeData> data = currentRedEnvelopeData;
  // Draws need the start sign to have come up, no prize waiting to be closed, and a held record
  // with draws left.
  if (!afterShowStartDrawSign || showRedPackageReward || !data || data->current_available_count <= 0) return;
  const double now = Now();
  VireLog::Log("check time interval  lastDrawTime " + platform::io::NumberText::Format(now));
  // A tap that comes too early leaves lastDrawTime alone, so rapid tapping does not push the next
  // draw further away.
  if (now - lastDrawTime < kDrawIntervalSeconds) return;
  // Stamped when the request is sent, so a draw whose call fails uses up the interval too.
  lastDrawTime = now;
  Handle<RedPackageInterface> self(this);
  RedPackageService::Draw(data->Id, [self, data](bool ok, const std::string& text) {
    if (RedPackageInterface* campaign = self.get()) campaign->OnDrawAnswer(data, ok, text);
  });
}

void RedPackageInterface::OnDrawAnswer(const std::shared_ptr<RedEnvelopeData>& drawn, bool ok,
                                       const std::string& text) {
  // A failed or unreadable answer costs no draw: the count goes down in DealDrawResult, which is
  // not reached.
  if (!ok) return;
  const auto answer = Json::TryParse(text);
  if (!answer || !answer->is_object() || !answer->contains("result_code")) return;
  // An answer that arrives once no campaign record is held (its rain ended) changes nothing. A record held
  // that is not the one the draw was sent for (the sign was tapped again meanwhile) still gets the answer:
  // the service has drawn, and a prize it awarded is shown.
  if (!currentRedEnvelopeData) return;
  const std::string code = Json::AsText((*answer)["result_code"]);
  LotteryResult result;
  if (code == "0") {
    const Doc* lottery = answer->contains("lottery_result") ? &(*answer)["lottery_result"] : nullptr;
    // The presence of "award" alone makes it a prize. An award that is not an object still counts,
    // with the texts left unfilled.
    if (lottery && lottery->is_object() && lottery->contains("award")) {
      result.LuckyDraw = true;
      const Doc& award = (*lottery)["award"];
      if (award.is_object()) {
        if (award.contains("award_name")) result.ticketText = Json::AsText(award["award_name"]);
        if (award.contains("award_description"))
          result.ticketDescription = Json::AsText(award["award_description"]);
      }
    }
    // Code 0 without an award passes on the same unfilled result as the no-prize code below. Other
    // codes change nothing and leave the count as it is.
    DealDrawResult(drawn, result);
  } else if (Trim(code) == kNoPrizeCode) {
    DealDrawResult(drawn, result);
  }
}

void RedPackageInterface::DealDrawResult(const std::shared_ptr<RedEnvelopeData>& drawn,
                                         const LotteryResult& result) {
  // The draw is counted against the record it was sent for; only that record, when it is the one held,
  // ends the campaign when its draws are used up (a newer record carries the service's own count).
  if (drawn) {
    // With 2 draws left, the first answer leaves 1 and the rain goes on; the second leaves 0 and
    // stops it. The outcome of that last draw is still shown below.
    drawn->current_available_count -= 1;
    if (drawn->current_available_count <= 0 && drawn == currentRedEnvelopeData) StopRedEnvelopeRain();
  }
  if (result.LuckyDraw) {
    if (RedPackets* panel = _redPackets.get()) panel->Show(result);
    // Blocks further draws until OnRedPackageClosed clears it. The tip with the remaining draws
    // also waits for that call, hence the return.
    showRedPackageReward = true;
    return;
  }
  // Chosen anew for each draw, unlike the rain effect, so a fireworks bundle that arrives during
  // the campaign is used from the next draw on.
  Handle<SceneObject> effect = yanhuaEffect ? yanhuaEffect : UITemplates::Template(kFireworksTemplatePath);
  if (effect) {
    if (Handle<SceneObject> copy = PlaceFacingCamera(*effect, kFireworksDistance)) {
      copy->SetName(kFireworksName);
      Invoke("DestroyYanhua", getRichTime);
    }
  }
  ShowDrawCountTip();
}

void RedPackageInterface::DestroyYanhua() {
  if (Handle<SceneObject> fireworks = SceneObject::Find(kFireworksName)) EngineObject::Destroy(fireworks);
}

void RedPackageInterface::ShowDrawCountTip() {
  RedPackageTps* tips = redPackageDrawCountTips.get();
  // After the last draw StopRedEnvelopeRain has already dropped the record, so no count is
  // announced.
  if (!tips || !currentRedEnvelopeData || currentRedEnvelopeData->current_available_count <= 0) return;
  tips->ShowTips("还有" + std::to_string(currentRedEnvelopeData->current_available_count) + "次抽奖机会");
}

// Dropping the record is what ends the campaign: DoLuckyDraw then refuses, and a late draw answer
// is ignored. The login and switch states are kept for the next start.
void RedPackageInterface::StopRedEnvelopeRain() {
  if (SceneObject* copy = hongbaoyu.get()) copy->SetActive(false);
  if (SceneObject* box = redRainPackageBox.get()) box->SetActive(false);
  currentRedEnvelopeData.reset();
}

void RedPackageInterface::OnRedPackageClosed() {
  showRedPackageReward = false;
  ShowDrawCountTip();
  // Backdating lets the next draw come sooner than the full interval: with an interval of 5 s and
  // a backdate of 3 s, for example, it would be accepted 2 s after the panel closes.
  lastDrawTime = Now() - kAfterPrizeBackdateSeconds;
}

// Each call with true adds one more clickable object ahead of the camera; false removes nothing.
// Without a camera the object stays where it was created.
void RedPackageInterface::TestTrigger(bool on) {
  if (!on) return;
  Handle<SceneObject> cube = SceneObject::Create(kTestCubeName);
  cube->AddComponent<platform::physics::BoxCollider>();
  auto& click = cube->AddComponent<DigitalOnClickInfo>();
  click.onClickMethod = "RedPackageEnvove";
  click.onClickArgs = " ";
  cube->SetLayer(DigitalOnClickInfo::kClickableLayer);
  if (SceneObject* camera = VireCamera()) {
    const auto& eye = camera->transform();
    cube->transform().SetPosition(eye.position() + eye.forward() * kTestCubeDistance);
  }
}

// --- Scene -------------------------------------------------------------------------------------------

Doc RedPackageInterface::SceneData() {
  // Inner braces that are pairs starting with a text make a JSON object, so lists of components
  // and children are built with Doc::array to remain arrays whatever they hold.
  auto rect = [](std::array<float, 2> position, std::array<float, 2> size) {
    return Doc{{"type", "RectTransform"}, {"fields", {{"anchoredPosition", position}, {"sizeDelta", size}}}};
  };
  auto text = [](int fontSize) {
    return Doc{
        {"type", "Text"},
        {"fields", {{"text", ""}, {"fontSize", fontSize}, {"alignment", 4}, {"raycastTarget", false}}}};
  };
  // A tip line: hidden until a tip is shown; its text is on the line itself.
  auto tipLine = [&](const char* name, float y) {
    return Doc{
        {"name", name},
        {"active", false},
        {"components", Doc::array({rect({0, y}, {900, 90}), text(40), Doc{{"type", "RedPackageTps"}}})}};
  };
  // Takes the extra components by value so that they can be moved into the list, after the
  // RectTransform that comes first.
  auto child = [&](const char* name, std::array<float, 2> position, std::array<float, 2> size, Doc extra) {
    Doc components = Doc::array({rect(position, size)});
    for (auto& c : extra)
      components.push_back(std::move(c));
    return Doc{{"name", name}, {"components", std::move(components)}};
  };
  // Starts inactive like the tip lines; BindReferences still reaches it by path and gives it the
  // handle back to this component.
  Doc panel{
      {"name", "PanelRedPackets"},
      {"active", false},
      {"components", Doc::array({rect({0, 0}, {900, 1200}),
                                 Doc{{"type", "Image"}, {"fields", {{"color", {0.85, 0.1, 0.1, 1}}}}},
                                 Doc{{"type", "RedPackets"}}})},
      {"children",
       Doc::array(
           {child("Icon", {0, 250}, {300, 300}, Doc::array({Doc{{"type", "Image"}}})),
            child("Title", {0, 0}, {800, 120}, Doc::array({text(48)})),
            child("Desc", {0, -150}, {800, 160}, Doc::array({text(36)})),
            Doc{{"name", "BackBtn"},
                {"components",
                 Doc::array({rect({0, -450}, {300, 110}), Doc{{"type", "Image"}}, Doc{{"type", "Button"}}})},
                {"children",
                 Doc::array({child(
                     "Text", {0, 0}, {300, 110},
                     Doc::array(
                         {Doc{{"type", "Text"},
                              {"fields", {{"text", "返回"}, {"fontSize", 40}, {"alignment", 4}}}}}))})}}})}};
  // The three field values are paths to the children listed below, so renaming a child means
  // changing its path here, or the handle stays empty and its tip or panel is not shown.
  return Doc{{"name", "RedPackage"},
             {"components",
              Doc::array({rect({0, 0}, {1080, 1920}),
                          Doc{{"type", "Canvas"}, {"fields", {{"renderMode", 0}, {"sortingOrder", 25}}}},
                          Doc{{"type", "CanvasScaler"}},
                          Doc{{"type", "RedPackageInterface"},
                              {"fields",
                               {{"redPackageTips", "RedPackageTips"},
                                {"redPackageDrawCountTips", "RedPackageDrawCountTips"},
                                {"_redPackets", "PanelRedPackets"}}}}})},
             {"children", Doc::array({tipLine("RedPackageTips", 300), tipLine("RedPackageDrawCountTips", 180),
                                      std::move(panel)})}};
}
