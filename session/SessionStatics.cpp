/*
 * Puts the class-wide state of the session layer back to its starting values, so that a new app
 * run in the same process does not see what the last one left. It keeps nothing of its own: one
 * call goes through the ResetStatics of each class in turn, the session manager first, and ends
 * with the samples and the SDK below them.
 */
#include "session/SessionStatics.h"

#include "sdk/samples/SampleStatics.h"
#include "session/AngleYawJudger.h"
#include "session/AutoVpsScanCom.h"
#include "session/FPSCounter.h"
#include "session/LODVPSPredetecionProvider.h"
#include "session/OstaroStartManager.h"
#include "session/QUORSemanticProvider.h"
#include "session/QuorApi.h"
#include "session/QuorParam.h"
#include "session/TrevaneCoupling.h"
#include "session/TrevaneDataProvider.h"
#include "session/TrevanePlaneController.h"
#include "session/TrevanePointCloudController.h"
#include "session/TrevaneSession.h"
#include "session/VireBackgroundRender.h"
#include "session/VireCameraCom.h"
#include "session/VireConversion.h"
#include "session/VireSampleBackgroundRenderer.h"
#include "session/VireSessionManager.h"
#include "session/VireliaUtil.h"
#include "session/VxSegPluginProvider.h"

void SessionStatics::ResetAll() {
  VireSessionManager::ResetStatics();
  Virelia::Utility::VireConversion::ResetStatics();
  Virelia::Utility::VireliaUtil::ResetStatics();
  Virelia::Utility::FPSCounter::ResetStatics();
  Virelia::Trevane::TrevaneDataProvider::ResetStatics();
  Virelia::Trevane::TrevaneSession::ResetStatics();
  Virelia::Trevane::TrevaneCoupling::ResetStatics();
  TrevanePlaneController::ResetStatics();
  TrevanePointCloudController::ResetStatics();
  VireCameraCom::ResetStatics();
  OrvaneARSDK::VireBackgroundRender::ResetStatics();
  VireSampleBackgroundRenderer::ResetStatics();
  AutoVpsScanCom::ResetStatics();
  AngleYawJudger::ResetStatics();
  // Drops the instance, sets the request count to 0 and releases the last record sent, which the
  // next run could otherwise still read.
  QuorApi::ResetStatics();
  QuorParam::ResetStatics();
  OstaroStartManager::ResetStatics();
  LODVPSPredetecionProvider::ResetStatics();
  QUORSemanticProvider::ResetStatics();
  VxSegPluginProvider::ResetStatics();
  // The samples the debug views use, and the SDK below them.
  Common::SampleStatics::ResetAll();
}
