// The yaw judge (see the header).
#include "session/AngleYawJudger.h"

#include <algorithm>
#include <cmath>

#include "foundation/VireLog.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/Engine.h"
#include "platform/io/NumberText.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireSessionManager.h"

using platform::io::NumberText;

void AngleYawJudger::Awake() {
  _instance = platform::engine::Handle<AngleYawJudger>(this);
}

void AngleYawJudger::OnDestroy() {
  // Clears the slot only if it still points to this object, so a judge that woke later and took
  // the slot keeps it when an older one goes.
  if (_instance.get() == this) _instance = nullptr;
}

float AngleYawJudger::YawError(double yawNew, double yawOld) {
  const float d = std::fabs(static_cast<float>(yawNew) - static_cast<float>(yawOld));
  // The second term handles the wrap at north: 350 and 10 differ by 340, and 360 - 340 gives 20.
  // Both yaws must lie within one 360-degree range; a difference above 360 would give a negative
  // result.
  return std::min(d, 360.0f - d);
}

void AngleYawJudger::update() {
  // The latch is cleared at the end of every frame: a latch set in an earlier frame no longer holds.
  const auto& clock = platform::engine::Engine::Current().clock();
  // The latch is cleared lazily by comparing frame numbers: several calls in frame 7 run one
  // check, and the first call in frame 8 opens it again.
  if (startedFrame_ != clock.frameCount()) has_started = false;
  if (has_started) return;
  has_started = true;
  startedFrame_ = clock.frameCount();

  // A yaw_old of 0 means no reference yet. Refilling the timer here puts the first check a full
  // interval after tracking and a reference are both present.
  if (!VireSessionManager::IsTracking() || yaw_old == 0) {
    timer = kCheckInterval;
    return;
  }
  if (timer >= 0) {
    timer -= clock.deltaTime();
    return;
  }
  // Refilled before the provider is tested, so a missing provider means another try after the next
  // interval, not in every frame.
  timer = kCheckInterval;
  auto* provider = Virelia::VxApi::VxApiProvider::Instance();
  if (provider == nullptr) return;
  const double yawNew = provider->GetVxOrientation().x;
  const float yawError = YawError(yawNew, yaw_old);
  VireLog::Log("AngleYawJuder yaw_error: " + NumberText::Format(yawError) +
               " yaw_new: " + NumberText::Format(yawNew) + " yaw_old: " + NumberText::Format(yaw_old));
  if (yawError > kMaxYawError) {
    m_OutOfBoundaryTimes.push_back(clock.time());
    Virelia::Trevane::TrevaneDataProvider::SetSLAMAskVpsReason(
        Virelia::Trevane::TrevaneDataProvider::SLAMAskVpsReason::YAW_OUTOFBOUNDARY);
  }
}
