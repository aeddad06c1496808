// The end of a test that opened an AR session on the tracking-engine stand-in: the session is stopped, its
// notify state and the SDK's task queue are cleared, and every native handle the SDK took must be back and
// no call may have broken the engine's handle rules (a stale, unknown or doubly released handle, a wrong
// session). Main thread, before the stand-in is reset.
#pragma once

#include <gtest/gtest.h>

#include "sdk/ARSession.h"
#include "sdk/ARSessionAdapter.h"
#include "sdk/AsyncTask.h"
#include "standins/trevane/VxStandin.h"

namespace vessa::test {

inline void StopSessionAndExpectHandlesBack() {
  OrvaneARSDK::ARSession::Stop();
  OrvaneARInternal::ARSessionAdapter::ResetNotifyState();
  OrvaneARSDK::AsyncTask<>::Update();
  EXPECT_EQ(VxStandin_CountLiveHandles(nullptr), 0) << "every native handle the SDK takes must be given back";
  VxStandinCallerFaults faults{};
  VxStandin_GetCallerFaults(&faults);
  EXPECT_EQ(faults.total, 0) << "a stale/unknown/double release is a caller fault; the last one: "
                             << faults.last;
}

}  // namespace vessa::test
