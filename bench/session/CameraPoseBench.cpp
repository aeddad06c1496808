// Cost of one TrevaneDataProvider::GetCameraPose on a running, aligned session (the SDK's camera pose, the
// SLAM-to-UTM conversion and the scene pose of the current screen orientation), against its two conversion
// steps alone on a fixed pose, so the SDK's share shows as the difference.
#include <benchmark/benchmark.h>

#include <exception>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "sdk/ARFrame.h"
#include "sdk/ARSession.h"
#include "sdk/ARWorldTrackingConfig.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireConversion.h"
#include "standins/host/HostApp.h"
#include "standins/trevane/VxStandin.h"
#include "ui/AppStatics.h"
#include "world/ResourceManager.h"

namespace {

using OrvaneARSDK::ARSession;
using Virelia::Trevane::TrevaneDataProvider;
using Virelia::Utility::VireConversion;

// An engine with the provider and a running session with one frame, aligned to a UTM pose.
class AlignedSession {
 public:
  AlignedSession()
      : host_(standins::host::HostScenario::FromText(
            R"({"host": {"permissions": {"granted": ["android.permission.CAMERA"]}}})")) {
    VxStandin_Reset();
    AppStatics::ResetAll();
    host_.Start();
    engine_.screen().SetOrientation(platform::engine::ScreenOrientation::LandscapeLeft);
    provider_ = &platform::engine::SceneObject::Create("Trevane")->AddComponent<TrevaneDataProvider>();
    ResourceManager::m_PositionOffset.offset = {351200.0f, 3456780.0f};
    ARSession::CreateSession();
    ARSession::Config(config_);
    ARSession::Resume();
    ARSession::Update();
    VireConversion::calculateSlam2VpsTransform(provider_->GetSlamPose(),
                                               {{351200.4, 3456779.7, 5.5}, {0.7, 0.0, 0.0, 0.7141428}});
  }
  ~AlignedSession() {
    ARSession::Stop();
    host_.Stop();
    AppStatics::ResetAll();
  }
  TrevaneDataProvider& provider() { return *provider_; }

 private:
  platform::engine::Engine engine_;
  standins::host::HostApp host_;
  OrvaneARSDK::ARWorldTrackingConfig config_;
  TrevaneDataProvider* provider_ = nullptr;
};

void BM_TrevaneDataProviderGetCameraPose(benchmark::State& state) {
  try {
    AlignedSession session;
    for (auto _ : state)
      benchmark::DoNotOptimize(session.provider().GetCameraPose());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_TrevaneDataProviderGetCameraPose);

void BM_ConversionStepsOnly(benchmark::State& state) {
  try {
    AlignedSession session;
    const OrvaneARSDK::Pose slam = OrvaneARSDK::ARFrame::GetPose();
    const platform::engine::Vector2 offset = ResourceManager::m_PositionOffset.offset;
    for (auto _ : state) {
      const Posed utm = VireConversion::SlamPose2VpsPose(slam);
      benchmark::DoNotOptimize(VireConversion::VpsPose2VessaPose(utm, offset));
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ConversionStepsOnly);

}  // namespace
