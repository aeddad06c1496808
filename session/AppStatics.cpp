/*
 * Puts the class-wide state of the whole program back to its start values through one flat list of
 * static calls, grouped by layer and ending with the samples and the SDK. It keeps no state and
 * passes nothing between the calls; their order is the only link. The sample scenes' own classes
 * are not named in the list: SampleSceneStatics::ResetAll resets those.
 */
#include "session/AppStatics.h"

#include <cassert>

#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "foundation/AndroidModelManager.h"
#include "foundation/CloudServiceApi.h"
#include "foundation/DeviceChanged.h"
#include "foundation/GlobalStatic.h"
#include "foundation/PreferenceManager.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "foundation/VxApiProvider.h"
#include "foundation/VxSnifferApi.h"
#include "navigation/Drag.h"
#include "navigation/NavigationManager.h"
#include "navigation/NavigationUIController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "recognition/DetectCameraCom.h"
#include "recognition/DetectManager.h"
#include "recognition/EnableDepthMapAndBlit.h"
#include "recognition/FileLoader.h"
#include "recognition/HighLevelController.h"
#include "recognition/Recognition2DManager.h"
#include "recognition/Recognition3DAPI.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/RgbOcclusionChecker.h"
#include "recognition/RgbOcclusionProvider.h"
#include "recognition/SUInteractiveManager.h"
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
#include "ui/MessageCode.h"
#include "ui/PhotoTarget.h"
#include "ui/RedPackageInterface.h"
#include "ui/RedPackageService.h"
#include "ui/TakePhoto.h"
#include "ui/TestRecord.h"
#include "ui/UIAllim3D.h"
#include "ui/UIButtons.h"
#include "ui/UIController.h"
#include "ui/UIDebug.h"
#include "ui/UIDeviceAngle.h"
#include "ui/UILobby.h"
#include "ui/UIMessageBox.h"
#include "ui/WaterMark.h"
#include "world/ClickMethodControl.h"
#include "world/DangerAreaChecker.h"
#include "world/FrameAnimManager.h"
#include "world/LightControl.h"
#include "world/MicGugong_controller.h"
#include "world/ObjectVisibleControl.h"
#include "world/PanoramaControl.h"
#include "world/ResourceLoader.h"
#include "world/ResourceManager.h"
#include "world/ShuiFo_controller.h"
#include "world/VideoManager.h"
#include "world/VideoPlayController.h"
#include "world/WebController.h"
#include "world/WorldControl.h"
#include "world/YawJudgerVisibleControl.h"
#include "world/xiangerlu_controller.h"

// Nothing here locks or catches: an exception from one reset would leave the classes after it with
// the last run's values. The thread check exists only in builds without NDEBUG, and is skipped
// when there is no current engine, as a reset may also run before one is created.
void AppStatics::ResetAll() {
#ifndef NDEBUG
  // The state is shared by every thread of a run; a reset from another thread would race the frames.
  if (auto* engine = platform::engine::Engine::CurrentOrNull())
    assert(engine->mainThread().IsMainThread() && "AppStatics::ResetAll runs on the main thread");
#endif
  // Stands ahead of the layers because resets further down may read the switches and must see
  // their start values, not those of the last run.
  VireSwitch::ResetStatics();

  // --- foundation ---
  GlobalStatic::ResetStatics();
  PreferenceManager::ResetStatics();
  // Named Reset, unlike its neighbours, so a search for ResetStatics does not find this call.
  AndroidBridge::Reset();
  APITest::ResetStatics();
  CloudServiceApi::ResetStatics();
  AndroidModelManager::ResetStatics();
  Common::DeviceChanged::ResetStatics();
  StaticEventCall::ResetStatics();
  VireLog::ResetStatics();
  Virelia::VxApi::VxApiProvider::ResetStatics();
  Virelia::VxApi::HardwareApi::VxSnifferApi::ResetStatics();

  // --- session ---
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
  // Carries the SDK's namespace but is declared in the session folder, so it is reset with the
  // session classes and not left to the SDK's reset at the end.
  OrvaneARSDK::VireBackgroundRender::ResetStatics();
  VireSampleBackgroundRenderer::ResetStatics();
  AutoVpsScanCom::ResetStatics();
  // Sets yaw_old to 0, which makes AngleYawJudger::update skip its checks until a new reference is
  // written; otherwise the new run would be measured against the old run's yaw. It also empties
  // the instance handle, which only Awake fills, so this must run before the new scene's judge
  // wakes.
  AngleYawJudger::ResetStatics();
  // AutoVpsScanCom::IsActive compares QuorApi::m_VpsRequestCount with a fixed maximum; a count
  // carried over would use up the new run's automatic scans.
  QuorApi::ResetStatics();
  QuorParam::ResetStatics();
  OstaroStartManager::ResetStatics();
  LODVPSPredetecionProvider::ResetStatics();
  QUORSemanticProvider::ResetStatics();
  VxSegPluginProvider::ResetStatics();

  // --- world ---
  ResourceManager::ResetStatics();
  ResourceLoader::ResetStatics();
  // WorldControl::m_IsResourceLoaded is one of the conditions for automatic scans. Left true from
  // the last run, it would let them through before the new run has loaded its resources.
  WorldControl::ResetStatics();
  ClickMethodControl::ResetStatics();
  VideoManager::ResetStatics();
  VideoPlayController::ResetStatics();
  WebController::ResetStatics();
  LightControl::ResetStatics();
  PanoramaControl::ResetStatics();
  DangerAreaChecker::ResetStatics();
  ObjectVisibleControl::ResetStatics();
  YawJudgerVisibleControl::ResetStatics();
  MicGugong_controller::ResetStatics();
  xiangerlu_controller::ResetStatics();
  ShuiFo_controller::ResetStatics();
  FrameAnimManager::ResetStatics();

  // --- navigation ---
  NavigationManager::ResetStatics();

  // --- recognition ---
  DetectManager::ResetStatics();
  RgbOcclusionProvider::ResetStatics();
  RgbOcclusionChecker::ResetStatics();
  FileLoader::ResetStatics();
  DetectCameraCom::ResetStatics();
  SUInteractiveManager::ResetStatics();
  HighLevelController::ResetStatics();
  Recognition2DManager::ResetStatics();
  Recognition3DManager::ResetStatics();
  Recognition3DAPI::ResetStatics();
  EnableDepthMapAndBlit::ResetStatics();

  // --- ui ---
  UILobby::ResetStatics();
  UIButtons::ResetStatics();
  UIDebug::ResetStatics();
  UIDeviceAngle::ResetStatics();
  UIMessageBox::ResetStatics();
  MessageCode::ResetStatics();
  TestRecord::ResetStatics();
  TakePhoto::ResetStatics();
  RedPackageInterface::ResetStatics();
  RedPackageService::ResetStatics();
  UIAllim3D::ResetStatics();
  PhotoTarget::ResetStatics();
  WaterMark::ResetStatics();
  UIController::ResetStatics();
  // This class and Drag come from the navigation folder but are reset in the ui group, as
  // PhotoTarget and the others above are; look through both groups before adding a navigation
  // class.
  NavigationUIController::ResetStatics();
  Drag::ResetStatics();

  // --- the samples the debug views use, then the SDK ---
  Common::SampleStatics::ResetAll();
}
