// Engine availability, selection and the install flow the session drivers run before creating a session.
#include <gmock/gmock.h>

#include "sdk/ARUnavailableConnectServerTimeOutException.h"
#include "sdk/ARUnavailableDeviceNotCompatibleException.h"
#include "sdk/ARUnavailableUserDeclinedInstallationException.h"
#include "sdk/ARUnavailableZelkNotCompatibleException.h"
#include "sdk/TrevanesApk.h"
#include "sdk/TrevanesSelector.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;

class AvailabilityTest : public SdkFixture {
 protected:
  // The argument is spliced in as raw JSON text and must be one complete value: {"engines": 0}
  // becomes {"engine": {"availability": {"engines": 0}}}.
  void LoadAvailability(const std::string& availabilityJson) {
    LoadEngineScenario(R"({"engine": {"availability": )" + availabilityJson + "}}");
  }

  // The start sequence of the session drivers: false when it stops before the session.
  enum class Outcome { NotCapable, InstallRequested, Ready };
  // Ability is checked first, then the engine is selected, then the install is requested. An
  // incapable device returns before the selection and the request, so it uses up no scripted
  // install answer. Typed install errors are not caught here and reach the caller.
  Outcome StartSequence(bool userRequestedInstall) {
    if (!HasEngine(TrevanesSelector::Instance().CheckDeviceExecuteAbility(),
                   TrevanesAvaliblity::ORVANE_TREVANE))
      return Outcome::NotCapable;
    TrevanesSelector::Instance().SetTrevane(TrevanesType::ORVANE_TREVANE);
    if (TrevanesApk::Instance().RequestInstall(userRequestedInstall) == ARInstallStatus::INSTALL_REQUESTED)
      return Outcome::InstallRequested;
    return Outcome::Ready;
  }
};

TEST_F(AvailabilityTest, InstalledServiceLetsTheSessionStart) {
  EXPECT_EQ(StartSequence(true), Outcome::Ready);
  EXPECT_EQ(TrevanesSelector::Instance().GetCreatedEngine(), TrevanesType::ORVANE_TREVANE);
  EXPECT_EQ(TrevanesApk::Instance().CheckAvailability(), ARAvailability::SUPPORTED_INSTALLED);
  EXPECT_TRUE(TrevanesApk::Instance().IsTrevaneApkReady());
  ARSession::CreateSession();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::INIT);
}

TEST_F(AvailabilityTest, InstallIsRequestedFirstAndTheNextTryFindsItInstalled) {
  LoadAvailability(R"({"install": ["requested", "installed"]})");
  EXPECT_EQ(TrevanesApk::Instance().CheckAvailability(), ARAvailability::SUPPORTED_NOT_INSTALLED);
  EXPECT_FALSE(TrevanesApk::Instance().IsTrevaneApkReady());
  EXPECT_EQ(StartSequence(true), Outcome::InstallRequested) << "the driver stops and tries again later";
  EXPECT_EQ(StartSequence(false), Outcome::Ready);
  EXPECT_TRUE(TrevanesApk::Instance().IsTrevaneApkReady());
  EXPECT_EQ(TrevanesApk::Instance().CheckAvailability(), ARAvailability::SUPPORTED_INSTALLED);
}

TEST_F(AvailabilityTest, DeviceThatCannotRunTheEngineNeverRequestsAnInstall) {
  // The scripted -101 acts as a tripwire: if StartSequence did reach RequestInstall, it would
  // throw instead of returning NotCapable.
  LoadAvailability(R"({"engines": 0, "install": [-101]})");
  EXPECT_EQ(TrevanesSelector::Instance().CheckDeviceExecuteAbility(), TrevanesAvaliblity::NONE_SUPPORTED);
  EXPECT_EQ(StartSequence(true), Outcome::NotCapable);
  EXPECT_EQ(TrevanesApk::Instance().CheckAvailability(), ARAvailability::UNSUPPORTED_DEVICE_NOT_CAPABLE);
  EXPECT_EQ(TrevanesSelector::Instance().SetTrevane(TrevanesType::ORVANE_TREVANE), TrevanesType::NONE)
      << "the service answers the engine it selected";
}

TEST_F(AvailabilityTest, FailingInstallRaisesTheTypedUnavailableError) {
  // Entries are consumed in order, so the calls below must keep this order: -1001 is the timeout,
  // -101 the device, -1000 Zelk, -105 the declined install.
  LoadAvailability(R"({"install": [-1001, -101, -1000, -105, "installed"]})");
  EXPECT_THROW(TrevanesApk::Instance().RequestInstall(true), ARUnavailableConnectServerTimeOutException);
  EXPECT_THROW(TrevanesApk::Instance().RequestInstall(true), ARUnavailableDeviceNotCompatibleException);
  EXPECT_THROW(TrevanesApk::Instance().RequestInstall(true), ARUnavailableZelkNotCompatibleException);
  // Catching by the base type and then casting checks both that the base handler works and that
  // the concrete type survives, which EXPECT_THROW alone would not show.
  try {
    TrevanesApk::Instance().RequestInstall(true);
    ADD_FAILURE() << "a declined install raises";
  } catch (const ARUnavailableException& e) {
    EXPECT_NE(dynamic_cast<const ARUnavailableUserDeclinedInstallationException*>(&e), nullptr)
        << "callers catch every unavailable service as one kind";
  }
  // The fifth call gets "installed", so four failures in a row leave nothing behind that blocks a
  // later install.
  EXPECT_EQ(TrevanesApk::Instance().RequestInstall(true), ARInstallStatus::INSTALLED);
}

}  // namespace
}  // namespace sdk_test
