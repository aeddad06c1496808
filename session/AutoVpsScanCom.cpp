// The automatic scans (see the header).
#include "session/AutoVpsScanCom.h"

#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "session/QuorApi.h"
#include "session/VireSessionManager.h"
#include "ui/UIButtons.h"
#include "ui/UILobby.h"
#include "ui/UIMessageBox.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

namespace {

// Without a request API nothing can be uploading, so null counts as false.
bool Uploading() {
  return VireSessionManager::m_QuorApi != nullptr && VireSessionManager::m_QuorApi->IsInUploadingStatus();
}

}  // namespace

// The conditions are read afresh each frame, so scanning stops and resumes as they change. The
// time limit is the exception: Update only adds to m_TotalTime, so once past it the scans stay off
// for this object.
bool AutoVpsScanCom::IsActive() const {
  if (m_TotalTime > kMaxActiveSeconds) return false;
  if (VireSwitch::switchData().autoVpsScan == 0) return false;
  if (VireSessionManager::Instance() == nullptr || VireSessionManager::IsTracking()) return false;
  if (!VireSessionManager::IsGpsReady()) return false;
  if (!VireSessionManager::isServiceAvailable()) return false;
  if (!WorldControl::m_IsResourceLoaded) return false;
  // Only a manager that reports loading blocks the scan; a missing one does not.
  if (ResourceManager* resources = ResourceManager::Instance();
      resources != nullptr && resources->IsloadingResource())
    return false;
  if (QuorApi::m_VpsRequestCount >= kMaxRequests) return false;
  return UILobby::m_ReadyToScan;
}

void AutoVpsScanCom::Update() {
  active = IsActive();
  if (!active) return;
  const float dt = platform::engine::Engine::Current().clock().deltaTime();
  // Only active frames are added, so the limit measures time spent scanning, not time since the
  // start.
  m_TotalTime += dt;
  // Runs once: the total now exceeds the limit, so IsActive returns false from the next frame on
  // and the notice is not repeated.
  if (m_TotalTime > kMaxActiveSeconds) {
    if (UIMessageBox* box = UIMessageBox::Instance()) box->ShowNotice(kTimeoutNotice, 3.0f);
    if (UIButtons* buttons = UIButtons::Instance()) buttons->HideVpsWaittingUI();
    return;
  }
  if (!VireSessionManager::IsTracking() && !Uploading()) {
    if (m_CouplingTimer > 0) {
      m_CouplingTimer -= dt;
      return;
    }
    DealOnScan();
    m_CouplingTimer = kScanInterval;
  } else {
    // Held at the full interval during an upload, so the next scan comes a whole interval after
    // the upload ends.
    m_CouplingTimer = kScanInterval;
  }
}

void AutoVpsScanCom::DealOnScan() {
  // Counts attempts: the number rises even when no manager is there to take the request.
  ++m_ScanCount;
  if (VireSessionManager* manager = VireSessionManager::Instance()) {
    manager->MunualVpsRequest(Virelia::QuorModule::RequestType::MunualAuto);
  }
}
