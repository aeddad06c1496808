/*
 * Returns recognition's class-wide state to its initial values by calling ResetStatics on each
 * listed class in turn, with no result and no condition.
 */
#include "recognition/RecognitionStatics.h"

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

void RecognitionStatics::ResetAll() {
  DetectManager::ResetStatics();
  RgbOcclusionProvider::ResetStatics();
  RgbOcclusionChecker::ResetStatics();
  FileLoader::ResetStatics();
  DetectCameraCom::ResetStatics();
  SUInteractiveManager::ResetStatics();
  HighLevelController::ResetStatics();
  Recognition2DManager::ResetStatics();
  // Clears the flag that marks the database load as started, and the next call clears API_READY,
  // so a new run loads its database again.
  Recognition3DManager::ResetStatics();
  Recognition3DAPI::ResetStatics();
  EnableDepthMapAndBlit::ResetStatics();
}
