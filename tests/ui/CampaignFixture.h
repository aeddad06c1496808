// The fixture of the red-envelope campaign tests: the UI fixture's engine with the real pieces the campaign
// talks to — the host stand-in (account, app environment and message hub, through the host link), the
// business-service stand-in on 127.0.0.1 reached through the business-service client, the scene's two
// cameras and a session manager that holds them (its own per-frame work switched off) — and the campaign's
// object tree as the AR scene places it. Frames wait for the requests in flight before they run, so the
// simulated clock never runs ahead of an answer.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "UIFixture.h"
#include "foundation/APITest.h"
#include "foundation/CloudServiceApi.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/HttpClient.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "session/VireSessionManager.h"
#include "standins/cloud/business/BusinessService.h"
#include "standins/host/HostApp.h"
#include "ui/RedPackageInterface.h"
#include "ui/RedPackageTps.h"
#include "ui/RedPackets.h"
#include "world/ResourceManager.h"

namespace uitest {

using platform::engine::SceneObject;
using standins::cloud::business::ActivityScript;
using standins::cloud::business::BusinessService;
using Json = nlohmann::ordered_json;

inline constexpr const char* kLoggedIn = R"({"token": "user-token", "loggedIn": true})";

class CampaignFixture : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    standins::cloud::business::BusinessServiceOptions options;
    options.accessTokens = {"user-token"};
    business_ = std::make_unique<BusinessService>(options);
    business_->Start();
  }

  void TearDown() override {
    if (host_) host_->Stop();
    host_.reset();
    business_->Stop();
    UIFixture::TearDown();
  }

  // The campaign in its scene: the host with `account` (the scenario's "account" object), the link open, the
  // cameras (the virtual-world one at the origin looking north), the session manager and the configuration
  // pointing the client at the stand-in with the rain lasting `rainSeconds`.
  RedPackageInterface& Start(const std::string& account = kLoggedIn, const std::string& rainSeconds = "15",
                             const std::string& environment = R"({"apkUuid": "apk-7"})") {
    host_ = std::make_unique<standins::host::HostApp>(
        standins::host::HostScenario::FromText(R"({"host": {"environment": )" + environment +
                                               R"(, "account": )" + account + "}}"),
        standins::host::HostAppOptions{[this] { return engine_.clock().time(); }});
    host_->Start();
    SceneObject::Create("APITest")->AddComponent<APITest>();
    engine_.lifecycle().SimulatePause(false);
    vireCamera_ = SceneObject::Create("VireCamera");
    vireCamera_->AddComponent<platform::render::Camera>();
    SceneObject::Create("ARCamera")->AddComponent<platform::render::Camera>();
    manager_ = &SceneObject::Create("VireSessionManager")->AddComponent<VireSessionManager>();
    manager_->SetEnabled(false);
    VireLog::m_UseLog = true;  // the manager set it from the build switch (off)
    auto config = std::make_shared<ResourceManager::GameConfig>(*ResourceManager::m_GameConfig);
    config->CloudServiceUrl = business_->baseUrl();
    config->CloudServiceUrl2 = business_->baseUrl();
    config->RedPackageRainLastTime = rainSeconds;
    ResourceManager::m_GameConfig = config;
    RedPackageInterface::RegisterType();
    auto root = platform::engine::SceneData::Build(RedPackageInterface::SceneData());
    campaign_ = root->GetComponent<RedPackageInterface>();
    Frame();
    return *campaign_;
  }

  // Lets the host run what is due and the requests in flight be answered, then runs one frame.
  void Frame() {
    ASSERT_TRUE(host_->Sync()) << "the host threads must settle";
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (platform::io::HttpClient::PendingInProcess() > 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "a request to the stand-in never ended";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine_.RunFrame();
  }
  // Runs frames for `seconds` of engine time.
  void Run(double seconds) {
    const double end = Now() + seconds - 1e-6;
    while (Now() < end)
      Frame();
  }
  double RealNow() { return engine_.clock().realtimeSinceStartup(); }

  // Requests the stand-in received on `path`.
  std::vector<standins::cloud::kit::KitRequest> Requests(const std::string& path) {
    std::vector<standins::cloud::kit::KitRequest> out;
    for (auto& r : business_->kit().requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  std::size_t LoginRequests() { return host_->MessagesOf("accountLogIn").size(); }

  // The shown text of a tip line ("" while it is hidden).
  static std::string Shown(RedPackageTps* line) {
    if (!line || !line->gameObject().activeSelf() || !line->tips) return "";
    return line->tips->text();
  }
  std::string Tip() { return Shown(campaign_->redPackageTips.get()); }
  std::string CountTip() { return Shown(campaign_->redPackageDrawCountTips.get()); }
  bool RainShown() { return campaign_->hongbaoyu && campaign_->hongbaoyu->activeSelf(); }
  bool PrizeShown() { return campaign_->_redPackets && campaign_->_redPackets->gameObject().activeSelf(); }
  static bool Exists(const char* name) { return static_cast<bool>(SceneObject::Find(name)); }

  // A logged-in start through to the participation answer: the first tap, the login re-check, the switch.
  void Participate(const std::string& involveCode = "0", int draws = 3) {
    business_->SetApkConfig(Json{{"redPackageRainSwitch", 1}});
    business_->SetInvolveResult(
        Json{{"lottery_result",
              {{"lottery_id", "lottery-9"}, {"draw_count", draws}, {"current_available_count", draws}}}});
    business_->activity().Script(ActivityScript::Endpoint::Involve, {involveCode});
    campaign_->CheckEnvove();
    Run(0.6);  // the login re-check, the switch answer and the participation answer
  }
  // Participates and waits for the start-draw object.
  void ReadyToDraw(int draws = 3) {
    Participate("0", draws);
    Run(1.6);
    ASSERT_TRUE(Exists(RedPackageInterface::kLuckDrawName))
        << "the start-draw object shows 1.5 s after the rain";
  }

  std::unique_ptr<BusinessService> business_;
  std::unique_ptr<standins::host::HostApp> host_;
  platform::engine::Handle<SceneObject> vireCamera_;
  VireSessionManager* manager_ = nullptr;
  RedPackageInterface* campaign_ = nullptr;
};

}  // namespace uitest
