/*
 * Switches the AR session's object recognition on and off, loads the 3D object database and turns
 * the engine's trackables into Recon3DObject records. Switching edits the shared configuration
 * object first and then applies it to the session. The load is a coroutine that reads the file
 * through this instance's HTTP client, hands the bytes to the session and raises API_READY, which
 * the 3D driver checks before it switches recognition on.
 */
#include "recognition/Recognition3DAPI.h"

#include <exception>

#include "foundation/VireLog.h"
#include "platform/engine/Resources.h"
#include "platform/io/HttpClient.h"
#include "platform/io/HttpRequest.h"
#include "platform/io/HttpRequestOperation.h"
#include "recognition/DetectManager.h"
#include "recognition/Recognition3DManager.h"
#include "sdk/ARConfigBase.h"
#include "sdk/ARFrame.h"
#include "sdk/ARObject.h"
#include "sdk/ARSession.h"

Recognition3DAPI::Recognition3DAPI() : client_(std::make_unique<platform::io::HttpClient>()) {}

Recognition3DAPI::~Recognition3DAPI() {
  client_->Shutdown();
}

Recognition3DAPI* Recognition3DAPI::CreateInstance(std::shared_ptr<OrvaneARSDK::ARConfigBase> config) {
  // Destroys an instance made earlier, so pointers handed out before this call are no longer
  // valid.
  _instance = std::make_unique<Recognition3DAPI>();
  _instance->mConfig = std::move(config);
  return _instance.get();
}

void Recognition3DAPI::EnableConfigReco3D() {
  if (!mConfig) {
    VireLog::Log("Object3DTrackingAPI.start:  mConfig is null...");
    return;
  }
  mConfig->EnableObjectRecognition = true;
  OrvaneARSDK::ARSession::Config(*mConfig);
}

void Recognition3DAPI::DisableConfigReco3D() {
  // Done before the configuration check, so the driver's flag is cleared even when there is no
  // configuration to change.
  if (Recognition3DManager* manager = Recognition3DManager::Instance()) manager->APIStarted = false;
  if (!mConfig) {
    VireLog::Log("Object3DTrackingAPI.stop:  mConfig is null...");
    return;
  }
  mConfig->EnableObjectRecognition = false;
  OrvaneARSDK::ARSession::Config(*mConfig);
}

std::vector<Recon3DObject>& Recognition3DAPI::GetTrackables() {
  // Emptied before the tracking check, so a frame without tracking gives an empty list and not the
  // previous frame's objects.
  Recon3DResults.clear();
  if (OrvaneARSDK::ARFrame::GetTrackingState() != OrvaneARSDK::ARTrackable::TrackingState::TRACKING)
    return Recon3DResults;
  OrvaneARSDK::ARFrame::GetTrackables(objectTrackables, OrvaneARSDK::ARTrackableQueryFilter::UPDATED);
  for (const auto& object : objectTrackables) {
    const int engineId = object->GetObjectId();
    if (engineId < 1) {
      VireLog::LogError("Recognition3DAPI refuses the recognised object " + object->GetName() +
                        " of engine id " + std::to_string(engineId) + ": no 3D id belongs to it");
      continue;
    }
    Recon3DObject r;
    r.mTrackable = object;
    r.CenterPose = object->GetCenterPose();
    // Engine id 1 becomes 3D id 0, which selects the first entry of the region's effect names.
    r.ObjectId = engineId - 1;
    r.ObjectName = object->GetName();
    r.TrackingState = object->GetTrackingState();
    Recon3DResults.push_back(std::move(r));
  }
  return Recon3DResults;
}

// The strings and the callback are taken by value because the routine outlives the call: its frame
// keeps them across the co_await.
platform::engine::Routine Recognition3DAPI::SetDatabaseFromSdcardAsync(
    Recognition3DAPI* api, std::string fileName, std::function<void(const std::string&)> failed) {
  if (api == nullptr) co_return;
  const std::string path = DetectManager::ROOT_DIR() + fileName;
  platform::io::HttpRequest request =
      platform::io::HttpRequest::Download(platform::engine::Resources::FileUrl(path));
  request.allowFileScheme = true;
  auto read = api->client_->SendAsync(std::move(request));
  co_await read;
  const platform::io::HttpResult& result = read->result();
  try {
    if (result.succeeded()) {
      const std::vector<std::uint8_t> bytes(result.body.begin(), result.body.end());
      OrvaneARSDK::ARSession::LoadEntityData(&bytes, OrvaneARSDK::ARSession::AREntityType::ENTITY_3DTRACKING);
      API_READY = true;
      VireLog::Log("Recognition3DAPI loaded the 3D database " + path);
      co_return;
    }
    VireLog::LogError("Recognition3DAPI cannot read the 3D database " + path + ": " + result.error);
    // What could not be read is no buffer: the session refuses it.
    OrvaneARSDK::ARSession::LoadEntityData(nullptr, OrvaneARSDK::ARSession::AREntityType::ENTITY_3DTRACKING);
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("Recognition3DAPI SetDatabaseFromSdcardAsync error: ") + e.what());
  }
  // Reached after an unreadable file and after an exception; a successful load has already
  // returned.
  if (failed) failed(fileName);
}
