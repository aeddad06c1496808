// Fixture of the coupling, automatic-scan and yaw-judge tests: the session fixture's engine (frames of
// 0.25 s on the simulated clock, so timer values count exact frames), the tracking-engine stand-in with an
// open AR session, the data provider and a session manager whose status the test sets (fine location is
// never granted, so the manager's own road to Ready stays parked). Coupling timing is pinned to 15 s / 3 s
// / confidence 0.4 whatever the local time; the service area is forced available and GPS needs no fix.
#pragma once

#include <string>

#include "foundation/VireSwitch.h"
#include "session/AngleYawJudger.h"
#include "session/AutoVpsScanCom.h"
#include "session/QuorApi.h"
#include "session/TrevaneCoupling.h"
#include "session/VireSessionManager.h"
#include "tests/session/SessionFixture.h"
#include "ui/UILobby.h"

namespace session_test {

using Virelia::QuorModule::LocalizationData;
using Virelia::QuorModule::LocalizationStatus;
using Virelia::QuorModule::RequestType;
using Virelia::Trevane::TrevaneCoupling;
using Reason = TrevaneDataProvider::SLAMAskVpsReason;

class CouplingFixture : public SessionFixture {
 protected:
  static constexpr double kFrame = 0.25;  // seconds

  void SetUp() override {
    SessionFixture::SetUp();
    auto& switches = VireSwitch::switchData();
    switches.vireLog = 1;
    switches.forceInVpsArea = 1.0;
    switches.gpsLbsSwitch = 0;
    VireLog::m_testLogSwitch = true;
    VireLog::m_updateLogSwitch = true;
    engine_->clock().SetSimulatedFrameTime(kFrame);
    StartHost();
    AddProvider();
    OpenSession();
    Frame();
    manager_ = &SceneObject::Create("VireSessionManager")->AddComponent<VireSessionManager>();
    PreferenceManager::m_PosNoise = {15.0f, 3.0f, 0.4f};
  }

  // A localisation answer of `type` as the session manager reports it.
  static LocalizationData Answer(RequestType type, bool success) {
    LocalizationData data;
    data.status = success ? LocalizationStatus::Success : LocalizationStatus::Fail;
    data.requestType = type;
    return data;
  }

  // The uploading flag of the cloud client the components read.
  void SetUploading(bool uploading) {
    QuorApi* api = QuorApi::Instance();
    VireSessionManager::m_QuorApi = api;
    api->mStatus = uploading ? QuorApi::QuorStatus::STATUS_UPLOADING : QuorApi::QuorStatus::STATUS_NOT_START;
  }

  VireSessionManager* manager_ = nullptr;
};

}  // namespace session_test
