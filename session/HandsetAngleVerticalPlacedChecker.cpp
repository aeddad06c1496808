#include "session/HandsetAngleVerticalPlacedChecker.h"

#include <array>
#include <stdexcept>

#include "foundation/VxApiProvider.h"
#include "platform/engine/Matrix4x4.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireCameraCom.h"
#include "session/VireSessionManager.h"
#include "ui/UIDeviceAngle.h"

using Virelia::Trevane::TrevaneDataProvider;

void HandsetAngleVerticalPlacedChecker::Update() {
  VireSessionManager* manager = VireSessionManager::Instance();
  if (manager == nullptr || manager->SessionStatus() != VireSessionStatus::Ready) return;
  // The host's location service answers the tilt; it is stopped while the app is paused (and before the
  // permission is granted). Then there is nothing to measure, and nothing to report every frame.
  auto* service = Virelia::VxApi::VxApiProvider::Instance();
  if (service != nullptr && !service->mSnifferInstance) return;
  Check();
}

void HandsetAngleVerticalPlacedChecker::Check() {
  TrevaneDataProvider* provider = TrevaneDataProvider::Instance();
  if (provider == nullptr)
    throw std::runtime_error("HandsetAngleVerticalPlacedChecker: no TrevaneDataProvider");
  auto* service = Virelia::VxApi::VxApiProvider::Instance();
  if (service == nullptr) throw std::runtime_error("HandsetAngleVerticalPlacedChecker: no VxApiProvider");
  VireCameraCom* cameraCom = VireCameraCom::Instance();
  if (cameraCom == nullptr) throw std::runtime_error("HandsetAngleVerticalPlacedChecker: no VireCameraCom");

  const OrvaneARSDK::Pose pose = provider->GetPhysicsPose();
  const platform::engine::Matrix4x4 m =
      platform::engine::Matrix4x4::TRS(pose.position, pose.rotation, platform::engine::Vector3::one());
  // The sample the host service measures the tilt from; (1, -0, 0) for the identity pose.
  const std::array<float, 3> acc{m(1, 1), -m(1, 0), m(1, 2)};
  std::array<double, 3> angles{0, 0, 0};
  const int placed = service->getHandsetAngleAndIsVerticalPlaced(acc, kToleranceDegrees, angles);

  cameraCom->SetHandsetAngle(
      {static_cast<float>(angles[0]), static_cast<float>(angles[1]), static_cast<float>(angles[2])});
  cameraCom->SetCameraVerticalPlaced(placed);

  UIDeviceAngle* guide = UIDeviceAngle::Instance();
  if (guide != nullptr && UIDeviceAngle::IsActive()) {
    const auto& a = cameraCom->GetHandSetAngle();
    guide->SetAngle(a[1], a[0] - 90.0f, a[2]);
  }
}
