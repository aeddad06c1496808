// The red-envelope campaign component placed in the AR scene. A tap on the campaign's content
// ("RedPackageEnvove") makes sure the host account is logged in, lets envelopes rain around the user, asks
// the business service whether the campaign is on and lets the user take part; after the start-draw object
// has shown, taps on draw objects ("DrawRedPackage") draw lots, at least 2 s apart and never while the prize
// panel is open or within 1.2 s after it closed. A draw either opens the prize panel or shows the fireworks
// of a draw without a prize. The rain and fireworks come from the bundles the world descriptions name, with
// built-in effects standing in until they are loaded.
//
// Times are real seconds since the app started, on the engine's clock.
//
// Threads: main thread (answers and bundles arrive on the main thread).
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"
#include "ui/LotteryResult.h"
#include "ui/RedEnvelopeData.h"

namespace platform::io {
class ContentBundle;
}
class RedPackageTps;
class RedPackets;
class ResourceManager;

class RedPackageInterface : public platform::engine::Component {
 public:
  static constexpr const char* kRainTemplatePath = "Model/Effects_hongbaoyu";
  static constexpr const char* kLuckDrawTemplatePath = "Model/LuckDraw";
  static constexpr const char* kFireworksTemplatePath = "Model/yanhua_xxcy";
  static constexpr const char* kLuckDrawName = "LuckDraw(Clone)";
  static constexpr const char* kFireworksName = "yanhua_xxcy(Clone)";
  static constexpr const char* kTestCubeName = "hongbaoyuCube";
  // The participation code of a user without the right to draw (the business service's value).
  static constexpr const char* kNoDrawRightCode = "20220002";
  static constexpr const char* kNoPrizeCode = "20220005";
  static constexpr double kLoginRecheckSeconds = 0.5;
  static constexpr double kDrawIntervalSeconds = 2.0;
  // The prize panel's close sets the last draw this far back, so the next draw is allowed 1.2 s later.
  static constexpr double kAfterPrizeBackdateSeconds = 0.8;
  static constexpr float kStartDrawDistance = 1.0f;  // metres in front of the virtual-world camera
  static constexpr float kFireworksDistance = 2.5f;
  static constexpr float kTestCubeDistance = 2.0f;

  // Tip texts.
  static constexpr const char* kLoginFailedTip = "登录失败，点击锦鲤可重新登录";
  static constexpr const char* kNotStartedTip = "抽奖活动尚未开始，敬请期待吧！";
  static constexpr const char* kNoDrawsLeftTip = "当日抽奖次数已用完";

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { instance = {}; }
  // The component, published when it is first enabled; empty once it is destroyed.
  static inline platform::engine::Handle<RedPackageInterface> instance;

  // Registers "RedPackageInterface", "RedPackageTps" and "RedPackets" with their scene fields (references by
  // path below the campaign's object), and the content types the campaign's effects carry (idempotent).
  static void RegisterType();
  // The campaign's object tree for the AR scene: the component with its two tip lines and the prize panel on
  // a screen-space canvas.
  static nlohmann::ordered_json SceneData();
  // The tip of a participation answer code other than "0".
  static std::string EnvoveTip(const std::string& resultCode);

  // --- Entry points ---
  // The campaign start (click name "RedPackageEnvove").
  void CheckEnvove();
  // One draw (click name "DrawRedPackage").
  void DoLuckyDraw();
  // Hides the rain copy and the box and drops the campaign record.
  void StopRedEnvelopeRain();
  // The prize panel's close action.
  void OnRedPackageClosed();
  // The debug overlay's test switch: true makes a tappable start cube 2 m in front of the camera.
  void TestTrigger(bool on);

  // --- Timing (seconds) ---
  float luckDrawTime = 3.0f;               // the start-draw object stays
  float startLuckDrawTipDelayTime = 1.5f;  // from the rain trigger to the start-draw object
  float getRichTime = 2.0f;                // the fireworks stay

  // --- Scene references (paths below the campaign's object, resolved when it wakes) ---
  platform::engine::Handle<RedPackageTps> redPackageTips;
  platform::engine::Handle<RedPackageTps> redPackageDrawCountTips;
  platform::engine::Handle<RedPackets> _redPackets;
  platform::engine::Handle<platform::engine::SceneObject> redRainPackageBox;
  std::string redPackageTipsPath, redPackageDrawCountTipsPath, redPacketsPath, redRainPackageBoxPath;

  // --- Effects ---
  platform::engine::Handle<platform::engine::SceneObject> rain;                  // the rain template in use
  platform::engine::Handle<platform::engine::SceneObject> hongbaoyu;             // the one rain copy
  platform::engine::Handle<platform::engine::SceneObject> redpackageRainEffect;  // from its bundle
  platform::engine::Handle<platform::engine::SceneObject> yanhuaEffect;          // from its bundle

  // --- Campaign state ---
  std::shared_ptr<RedEnvelopeData> currentRedEnvelopeData;
  bool isRedRainPackageSwitch = false;
  bool login = false;
  bool checkLogin = false;
  double checkLoginTime = 0.0;
  double redPackageRainStartTime = 0.0;
  bool afterShowStartDrawSign = false;
  bool showRedPackageReward = false;
  double lastDrawTime = 0.0;
  std::string getApkUuid;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static double Now();
  static platform::engine::SceneObject* VireCamera();
  void BindReferences();
  void LoadEffectBundles();
  using EffectSlot = platform::engine::Handle<platform::engine::SceneObject> RedPackageInterface::*;
  using BundleSlot = std::shared_ptr<platform::io::ContentBundle> RedPackageInterface::*;
  // Asks the hub once for the effect bundle at `url` (emptied at once; `logBefore`, when set, is logged with
  // the address first) and keeps its asset named like the bundle up to the first "." in `effect`, with the
  // bundle in `bundle` while the template is in use.
  void LoadEffect(ResourceManager& hub, std::string& url, const std::string& uploadTime,
                  const char* logBefore, EffectSlot effect, BundleSlot bundle);
  void ShowRain();
  void OnSwitchAnswer(bool ok, const std::string& text);
  void OnEnvoveAnswer(bool ok, const std::string& text);
  void OnDrawAnswer(const std::shared_ptr<RedEnvelopeData>& drawn, bool ok, const std::string& text);
  void TriggerRedEnvelopeRain(const std::shared_ptr<RedEnvelopeData>& data);
  void ShowStartDrawTipe();
  void HideTps();
  // Handles a draw answer for `drawn`, the record the draw was sent for.
  void DealDrawResult(const std::shared_ptr<RedEnvelopeData>& drawn, const LotteryResult& result);
  void DestroyYanhua();
  void ShowDrawCountTip();
  void ShowTip(const std::string& text);
  // A copy of `effect` `distance` metres in front of the virtual-world camera, turned to face it.
  platform::engine::Handle<platform::engine::SceneObject> PlaceFacingCamera(
      platform::engine::SceneObject& effect, float distance);

  // The bundles the effect templates come from stay loaded while the templates are in use.
  std::shared_ptr<platform::io::ContentBundle> rainBundle_;
  std::shared_ptr<platform::io::ContentBundle> yanhuaBundle_;
  bool referencesBound_ = false;
  bool apkUuidFailed_ = false;
};
