/*
 * Returns the world classes' static state to its starting values by calling ResetStatics on one
 * class after another. The behaviour dunhuangcontrol is absent because it declares no mutable
 * statics of its own.
 */
#include "world/WorldStatics.h"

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

void WorldStatics::ResetAll() {
  ResourceManager::ResetStatics();
  ResourceLoader::ResetStatics();
  WorldControl::ResetStatics();
  ClickMethodControl::ResetStatics();
  VideoManager::ResetStatics();
  VideoPlayController::ResetStatics();
  WebController::ResetStatics();
  LightControl::ResetStatics();
  PanoramaControl::ResetStatics();
  DangerAreaChecker::ResetStatics();
  ObjectVisibleControl::ResetStatics();
  // Drops the installed yaw-check callback, so markers report nothing until one is set again.
  YawJudgerVisibleControl::ResetStatics();
  MicGugong_controller::ResetStatics();
  // Empties only the class-wide handle; the component is not destroyed, and the next Awake fills
  // the handle again.
  xiangerlu_controller::ResetStatics();
  ShuiFo_controller::ResetStatics();
  FrameAnimManager::ResetStatics();
}
