// The navigation manager on the engine's simulated clock with its real neighbours: the host stand-in behind
// an open host link, the route stand-in's route door (local mode) and the business stand-in with the route
// stand-in's "NAVI" transfer (cloud mode), a current world of the sample site's zone and a user placed at a
// UTM point through the SLAM-to-UTM alignment.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Matrix4x4d.h"
#include "foundation/VireSwitch.h"
#include "navigation/NavigationManager.h"
#include "platform/io/HttpClient.h"
#include "session/VireConversion.h"
#include "standins/cloud/business/BusinessService.h"
#include "standins/cloud/route/RouteService.h"
#include "tests/foundation/HostLinkFixture.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

namespace navtest {

using platform::engine::SceneObject;
using platform::engine::Vector3;
using platform::host::HostValue;
using standins::cloud::route::RouteService;

inline standins::cloud::business::BusinessServiceOptions AnyKey() {
  standins::cloud::business::BusinessServiceOptions options;
  options.apiKey = "";
  return options;
}

class NavTest : public hostlink::HostLinkTest {
 protected:
  // The site's offset: the gate-court world's origin.
  static constexpr double kOffsetX = 351170.0;
  static constexpr double kOffsetY = 3456760.0;

  void SetUp() override {
    HostLinkTest::SetUp();
    route_ = std::make_unique<RouteService>();
    route_->Start();
    business_.Start();
    route_->Attach(business_);
    auto config = std::make_shared<ResourceManager::GameConfig>();
    config->NavigationUrl = route_->url();
    config->CloudServiceUrl = business_.baseUrl();
    config->CloudServiceUrl2 = business_.baseUrl();
    ResourceManager::m_GameConfig = config;
    StartHost();
    OpenLink();
    SetWorld("51R", {kOffsetX, kOffsetY});
    ResourceManager::m_PositionOffset.active = true;
    ResourceManager::m_PositionOffset.offset = {static_cast<float>(kOffsetX), static_cast<float>(kOffsetY)};
    camera_ = SceneObject::Create("VireCamera");
    ResourceManager::m_VireCamera = camera_;
    manager_ = NavigationManager::Instance();
    host_->hub().clear();
  }

  void TearDown() override {
    route_->Stop();
    business_.Stop();
    HostLinkTest::TearDown();
  }

  // Local mode: the route server. Cloud mode (the default): the "NAVI" transfer.
  static void LocalMode() { VireSwitch::switchData().cloudService = 0; }

  static void SetWorld(const std::string& utm, std::vector<double> offset) {
    auto world = std::make_shared<WorldControl::WorldInfo>();
    world->name = "gate-court";
    world->realworld_info = std::make_shared<WorldControl::RealworldInfo>();
    world->realworld_info->utm = utm;
    world->realworld_info->utmOffset = std::move(offset);
    WorldControl::CurWorldInfoList() = {world};
  }

  static Vector3d Scene(const Vector3d& utm) { return NavigationManager::UtmToScene(utm); }
  static Vector3 SceneF(const Vector3d& utm) {
    const Vector3d s = Scene(utm);
    return Vector3(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z));
  }
  static Vector3d Utm(const Vector3& scene) {
    return Vector3d(kOffsetX - scene.x, kOffsetY - scene.z, scene.y);
  }

  // The user stands at a UTM point: the SLAM frame is aligned so that the (identity) SLAM pose lies there,
  // and the virtual-world camera stands there in the scene.
  void PlaceUser(const Vector3d& utm) {
    Virelia::Utility::VireConversion::Tga = Matrix4x4d::Translate(utm);
    camera_->transform().SetPosition(SceneF(utm));
  }
  void PlaceUserInScene(const Vector3& scene) {
    Virelia::Utility::VireConversion::Tga = Matrix4x4d::Translate(Utm(scene));
    camera_->transform().SetPosition(scene);
  }

  // Waits (at most 3 s) until no HTTP request of the process is in flight, as the main job does between
  // frames: each answer is there at the next frame, whatever the machine's speed.
  static void Settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (platform::io::HttpClient::PendingInProcess() > 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // Runs settled frames until `done` holds or 10 s of real time pass; answers whether it held.
  bool RunUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame();
      Settle();
    }
    return true;
  }
  // Runs frames for `seconds` of real time (to show that something does not happen).
  void RunFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::vector<int> NavigationErrors() const {
    std::vector<int> codes;
    for (const auto& m : Messages("fireNavigationError"))
      codes.push_back(m.args[0].asInt());
    return codes;
  }
  int CountError(int code) const {
    int n = 0;
    for (int c : NavigationErrors())
      n += c == code;
    return n;
  }

  NavigationManager* manager_ = nullptr;
  std::unique_ptr<RouteService> route_;
  standins::cloud::business::BusinessService business_{AnyKey()};
  platform::engine::Handle<SceneObject> camera_;
};

}  // namespace navtest
