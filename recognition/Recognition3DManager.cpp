/*
 * Drives 3D recognition from the per-frame Update: it gets the database loaded, passes a warm-up
 * gate and then turns each frame's recognised objects into effects in the scene. Step3D does one
 * frame's work and reports the outcome to SUInteractiveManager. mVirtualContents holds the effects
 * by 3D id: Object3DDetect adds and moves them, Object3DLost hides them and ClearObjects destroys
 * them. A failed load comes back through DatabaseDamaged, which can clear Initialed so that Update
 * loads again. The waiting sign runs as a separate routine that is steered through flags.
 */
#include "recognition/Recognition3DManager.h"

#include <cmath>
#include <exception>
#include <string>

#include "foundation/GlobalStatic.h"
#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/Screen.h"
#include "platform/io/Files.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "recognition/DetectManager.h"
#include "recognition/FileLoader.h"
#include "recognition/Recognition3DAPI.h"
#include "recognition/SUInteractiveManager.h"
#include "sdk/ARAnchor.h"
#include "session/QuorApi.h"
#include "session/TrevaneDataProvider.h"
#include "session/TrevaneSession.h"
#include "session/VireSessionManager.h"
#include "ui/UILobby.h"

using platform::engine::Handle;
using platform::engine::SceneObject;
using Virelia::Trevane::SlamSessionStatus;
using Virelia::Trevane::TrevaneDataProvider;
using TrackingState = OrvaneARSDK::ARTrackable::TrackingState;

void Recognition3DManager::Awake() {
  _instance = Handle<Recognition3DManager>(this);
  waitEffectControl = waitingEffectController{};
}

void Recognition3DManager::OnDestroy() {
  // Only the published component withdraws itself, so destroying an older one leaves a newer one
  // published.
  if (_instance.get() == this) _instance = {};
}

void Recognition3DManager::resetWaitClock() {
  waitClock = 0;
  flagWaitFinished = false;
}

bool Recognition3DManager::checkStatus() const {
  TrevaneDataProvider* provider = TrevaneDataProvider::Instance();
  const QuorApi* quor = VireSessionManager::m_QuorApi;
  // A missing provider fails the check, while a missing QuorApi counts as not uploading and lets
  // it pass.
  return PreferenceManager::m_allin3DSwitch() && provider != nullptr &&
         provider->GetStatus() == SlamSessionStatus::Tracking &&
         (quor == nullptr || !quor->IsInUploadingStatus()) && VireSessionManager::session_enabled.load() &&
         VireSessionManager::IsTracking();
}

void Recognition3DManager::Update() {
  if (init3DDatabase) {
    Recognition3DAPI* api = Recognition3DAPI::GetInstance();
    if (api == nullptr) {
      Virelia::Trevane::TrevaneSession* session = Virelia::Trevane::TrevaneSession::Instance();
      Recognition3DAPI::CreateInstance(session != nullptr ? session->Config : nullptr);
      // Ends this frame's work, Step3D included; the database check follows on the next Update,
      // when the instance exists.
      return;
    }
    const std::string& file3D = DetectManager::Instance()->regionInfoNow.file3D;
    // Tried every frame until the file is on disk, since it may arrive later. The name is checked
    // before it is joined to the folder path.
    if (!Initialed && DetectManager::IsPlainFileName(file3D) &&
        platform::io::Files::IsRegularFile(DetectManager::ROOT_DIR() + file3D)) {
      // Set before the call, so that a failure reported through DatabaseDamaged, which clears it,
      // is not overwritten afterwards.
      Initialed = true;
      LoadDatabase(*api, file3D);
    }
  }
  if (checkRecon3D) {
    Step3D();
  } else if (APIStarted) {
    // Runs once after checkRecon3D drops: with APIStarted cleared, later frames do not apply the
    // configuration again.
    if (Recognition3DAPI* api = Recognition3DAPI::GetInstance()) api->DisableConfigReco3D();
    APIStarted = false;
  }
}

void Recognition3DManager::Step3D() {
  if (!checkStatus()) {
    VireLog::Log("Detection3D checkStatus fail");
    // A failing frame also closes a gate that was already open, so the full count is needed again.
    // Recognition already switched on in the engine stays on meanwhile.
    resetWaitClock();
    return;
  }
  if (!flagWaitFinished) {
    // With the threshold at 5, the first five good frames raise the clock to 5. The sixth makes it
    // 6, which opens the gate, but that frame returns as well, so the work starts on the seventh.
    if (++waitClock > waitClockthreshold) {
      flagWaitFinished = true;
      waitClock = 0;
    }
    return;
  }
  if (!Recognition3DAPI::API_READY) {
    VireLog::UpdateLog("Object3DTrackingAPI.API_READY == false");
    // Without a database nothing can be recognised, but the window still runs: the switch leaves 3D when
    // it is over, instead of holding 3D (and with it coupling) until a database that may never load does.
    static const std::vector<Recon3DObject> kNone;
    SUInteractiveManager::Instance()->refresh3D(kNone);
    return;
  }
  Recognition3DAPI* api = Recognition3DAPI::GetInstance();
  if (api == nullptr) return;
  // Keeps the configuration from being applied every frame; it is applied again only after
  // APIStarted has been cleared.
  if (!APIStarted) {
    api->EnableConfigReco3D();
    APIStarted = true;
  }
  SUInteractiveManager* sw = SUInteractiveManager::Instance();
  if (waitEffectControl.alreadyStarted) {
    if (!sw->objectPersistenceIn3D(true)) {
      waitEffectControl.stopWaitingEffect(*this);
      // Cleared here because stopWaitingEffect leaves it set, and startWaitingEffect starts
      // nothing while it is set.
      waitEffectControl.alreadyStarted = false;
    }
  } else if (sw->objectPersistenceIn3D(false) && mVirtualContents.empty()) {
    // Needs an empty mVirtualContents, so the sign does not start while effects exist, even hidden
    // ones.
    waitEffectControl.startWaitingEffect(*this);
  }

  std::vector<Recon3DObject>& objects = api->GetTrackables();
  int shown = -1;
  bool anyShown = false;
  for (const Recon3DObject& object : objects) {
    // An object that does not map to the 2D class that entered 3D is passed over: an effect it
    // already has is neither moved nor hidden here.
    if (!sw->checkIDMapping(sw->classID_2D_enter3D, object.ObjectId)) {
      VireLog::Log("QMR_WRONG_ID_MAPPING_FAILED,ID = " + std::to_string(object.ObjectId));
      continue;
    }
    switch (object.TrackingState) {
      case TrackingState::STOPPED:
        Object3DLost(object);
        break;
      case TrackingState::TRACKING:
        if (Object3DDetect(object)) {
          // The last object shown wins: if ids 2 and 4 are both shown in that order, 4 is
          // reported.
          shown = object.ObjectId;
          anyShown = true;
        } else {
          // Drops every entry, including one whose scene object is gone, so a later detection can
          // create the effect anew.
          ClearObjects();
        }
        break;
      // A paused object's effect is left as it is, at its last pose.
      case TrackingState::PAUSED:
        break;
    }
  }
  // Decided after the whole list, so the switch gets one report for the frame. The initial -1 in
  // shown is not passed on, because anyShown guards it.
  if (!anyShown)
    sw->refresh3D(objects);
  else
    sw->sucessAndQuit3D(shown);
}

bool Recognition3DManager::Object3DDetect(const Recon3DObject& object) {
  auto it = mVirtualContents.find(object.ObjectId);
  if (it == mVirtualContents.end()) {
    Handle<SceneObject> created = CreatObject(object.ObjectId);
    if (!created) {
      VireLog::Log("qmr_wrong OnObjectDetect can't create object " + std::to_string(object.ObjectId));
      return false;
    }
    // The anchor is made once, at the pose of first sight, whereas the effect itself is moved to
    // the centre pose on every detection.
    it = mVirtualContents
             .emplace(object.ObjectId, ObjectWithAnchor{created, object.CreateAnchor(object.CenterPose)})
             .first;
  }
  // The scene object may be destroyed while its entry stays in the map, so the handle is resolved
  // and checked on each call.
  SceneObject* effect = it->second.obj.get();
  if (effect == nullptr) {
    VireLog::UpdateLog("Recognition3DManager: the effect object of 3D id " + std::to_string(object.ObjectId) +
                       " is missing");
    return false;
  }
  if (!effect->activeSelf()) effect->SetActive(true);
  effect->transform().SetPositionAndRotation(object.CenterPose.position, object.CenterPose.rotation);
  // Tells DisplayIn2D that there is something to clear again.
  clear3DFlag = false;
  return true;
}

void Recognition3DManager::Object3DLost(const Recon3DObject& object) {
  auto it = mVirtualContents.find(object.ObjectId);
  if (it == mVirtualContents.end()) return;
  // Hiding keeps the clone and its anchor in the map, so an object that is tracked again reuses
  // them without a new CreatObject.
  if (SceneObject* effect = it->second.obj.get(); effect != nullptr && effect->activeSelf())
    effect->SetActive(false);
}

Handle<SceneObject> Recognition3DManager::CreatObject(int id) {
  DetectManager* detect = DetectManager::Instance();
  const DetectManager::regionInfo& region = detect->regionInfoNow;
  // With three effect names, ids 0 to 2 pass, while -1 and 3 are refused.
  if (id < 0 || static_cast<std::size_t>(id) >= region.effectNameList.size()) {
    VireLog::LogError("Recognition3DManager refuses 3D id " + std::to_string(id) + ": the region names " +
                      std::to_string(region.effectNameList.size()) + " effects");
    return {};
  }
  const std::string& effectName = region.effectNameList[static_cast<std::size_t>(id)];
  // Protects the unsigned subtraction below: for a 5-character name it would wrap around to a huge
  // count and substr would return the whole name. A 20-character name yields its first 12
  // characters.
  if (effectName.size() < kEffectNameEnding) {
    VireLog::LogError("Recognition3DManager refuses the effect name \"" + effectName + "\" of 3D id " +
                      std::to_string(id) + ": shorter than its 8-character ending");
    return {};
  }
  const std::string assetName = effectName.substr(0, effectName.size() - kEffectNameEnding);
  if (region.effectBundleName.empty()) return {};
  const std::string bundleFile = detect->effectSaveDir + region.effectBundleName;
  // The bundle is loaded on first need and kept in DetectManager, so later effects share it. After
  // a failed load the pointer stays empty and the next call tries again.
  if (!detect->LoadedEffectBundle && DetectManager::IsPlainFileName(region.effectBundleName) &&
      platform::io::Files::IsRegularFile(bundleFile)) {
    std::string why;
    detect->LoadedEffectBundle = platform::io::ContentBundle::LoadFromFile(bundleFile, &why);
    if (!detect->LoadedEffectBundle)
      VireLog::LogError("Recognition3DManager cannot load " + bundleFile + ": " + why);
  }
  if (!detect->LoadedEffectBundle) {
    VireLog::LogError("Recognition3DManager CreatObject: no effect bundle " + bundleFile);
    return {};
  }
  Handle<SceneObject> templ = detect->LoadedEffectBundle->LoadObject(assetName);
  if (!templ) {
    VireLog::LogError("Recognition3DManager CreatObject: the bundle has no effect " + assetName);
    return {};
  }
  // The scene gets a clone, so destroying an effect later leaves the bundle's template available
  // for the next one.
  Handle<SceneObject> clone = platform::engine::EngineObject::Instantiate(*templ);
  if (!clone) return {};
  for (platform::render::ParticleSystem* particles :
       clone->GetComponentsInChildren<platform::render::ParticleSystem>(true)) {
    particles->SetTime(0.0f);
    particles->Play(false);
  }
  return clone;
}

// Object and anchor are checked separately, because the anchor still has to be detached when the
// object is already gone. The map entry is left for the caller to remove.
void Recognition3DManager::DestroyEffect(ObjectWithAnchor& effect) {
  if (SceneObject* obj = effect.obj.get()) platform::engine::EngineObject::Destroy(obj);
  if (effect.objectAnchor) effect.objectAnchor->Detach();
}

void Recognition3DManager::ClearObjects() {
  // With no effects this returns before the last line, so classID_ensure3D keeps its value.
  if (mVirtualContents.empty()) return;
  VireLog::Log("Object3DTrackingAPI.GetInstance().ClearObjects()");
  for (auto& [id, effect] : mVirtualContents)
    DestroyEffect(effect);
  mVirtualContents.clear();
  SUInteractiveManager::Instance()->classID_ensure3D = -1;
}

void Recognition3DManager::DisplayIn2D() {
  // Makes repeated calls cheap: after the first one nothing is cleared until Object3DDetect has
  // shown an effect.
  if (clear3DFlag) return;
  ClearObjects();
  clear3DFlag = true;
}

void Recognition3DManager::ResetDataBase(int id) {
  currentRegionId = id;
  // Starts a load straight away, without consulting Initialed; before an API instance exists only
  // the id is stored.
  if (Recognition3DAPI* api = Recognition3DAPI::GetInstance())
    LoadDatabase(*api, DetectManager::Instance()->regionInfoNow.file3D);
}

void Recognition3DManager::LoadDatabase(Recognition3DAPI& api, const std::string& file3D) {
  // The load can finish in a later frame, so the callback holds a handle instead of this and drops
  // the report if the component is gone by then.
  Handle<Recognition3DManager> self(this);
  StartRoutine(Recognition3DAPI::SetDatabaseFromSdcardAsync(&api, file3D, [self](const std::string& file) {
    if (Recognition3DManager* manager = self.get()) manager->DatabaseDamaged(file);
  }));
}

void Recognition3DManager::DatabaseDamaged(const std::string& file3D) {
  const std::string folder = DetectManager::ROOT_DIR();
  // A file name seen for the first time starts at 0, so each file has its own allowance. The first
  // failure finds 0 and goes on; the second finds 1, which meets the limit of 1.
  int& reloads = databaseReloads_[file3D];
  if (reloads >= kDatabaseReloads) {
    // The copy downloaded again fails too: the file stays, so this run neither loads nor downloads it again;
    // the next run finds it damaged and downloads it once more.
    VireLog::LogError("Recognition3DManager: the 3D database " + folder + file3D +
                      " downloaded again does not load either; 3D recognition runs without it");
    // Initialed is not cleared on this path, so once Update has set it, Update does not start the
    // load again.
    return;
  }
  // Counted before the deletion, so a file that cannot be deleted uses up its attempt too: Update
  // loads it once more, and that failure ends at the limit above.
  ++reloads;
  // A file that does not load is damaged: kept, it would be loaded (and fail) at every later visit, and
  // the orchestrator would never fetch it again. It is deleted and downloaded again; the load starts anew
  // once it is there. A removal the storage refuses (a read-only data folder) leaves the file, and a file
  // that is there is never downloaded: this run goes on without it.
  std::string refusal;
  try {
    GlobalStatic::DeleteFile(folder, file3D);
  } catch (const std::exception& e) {
    // The reason is kept instead of returning here, so Initialed is cleared whether or not the
    // deletion worked.
    refusal = e.what();
  }
  Initialed = false;
  if (!refusal.empty()) {
    VireLog::LogError("Recognition3DManager: the 3D database " + folder + file3D +
                      " does not load and could not be deleted (" + refusal +
                      "); 3D recognition runs without it");
    return;
  }
  const std::string address = DetectManager::GetDetectInfo(file3D);
  if (address.empty()) {
    VireLog::LogError("Recognition3DManager: the damaged 3D database " + file3D +
                      " was deleted; the download table has no address for it");
    return;
  }
  VireLog::LogError("Recognition3DManager: the 3D database " + folder + file3D +
                    " does not load; it is deleted and downloaded again");
  // The callback only logs, because Update looks for the file every frame and starts the load once
  // it is there.
  FileLoader::Instance()->LoadFile(address, folder, file3D, [](const std::string& path) {
    VireLog::Log("Recognition3DManager downloaded the 3D database again: " + path);
  });
}

void Recognition3DManager::DestoryObjectWithAnchor(SceneObject* obj) {
  VireLog::Log(std::string("Recognition3DManager DestoryObjectWithAnchor ") + (obj ? obj->name() : "none"));
  for (auto it = mVirtualContents.begin(); it != mVirtualContents.end(); ++it) {
    SceneObject* effect = it->second.obj.get();
    // Entries without a scene object are skipped, so a null obj matches nothing.
    if (effect == nullptr) continue;
    VireLog::Log("Recognition3DManager effect " + std::to_string(it->first));
    if (effect != obj) continue;
    DestroyEffect(it->second);
    // Erasing invalidates the iterator, so the loop must not continue after it.
    mVirtualContents.erase(it);
    return;
  }
}

void Recognition3DManager::fading(int countA) {
  const int n = static_cast<int>(mVirtualContents.size());
  for (int id = 0; id < n; ++id) {
    auto it = mVirtualContents.find(id);
    if (it == mVirtualContents.end() || !it->second.obj) continue;
    for (auto* renderer : it->second.obj->GetComponents<platform::render::MeshRenderer>())
      for (const auto& material : renderer->materials()) {
        if (!material) continue;
        auto c = material->color();
        // countA is a percentage of the current alpha, so calls compound: with 50, an alpha of 0.8
        // becomes 0.4 and then 0.2.
        c.a *= static_cast<float>(countA) / 100.0f;
        material->SetColor(c);
      }
  }
}

// --- The waiting animation -----------------------------------------------------------------------------

void Recognition3DManager::waitingEffectController::startWaitingEffect(Recognition3DManager& owner) {
  // Done before the check below, so a stop request that a running animation has not yet seen is
  // withdrawn.
  breakAnim = false;
  if (alreadyStarted) return;
  owner.StartRoutine(Animate());
  alreadyStarted = true;
}

void Recognition3DManager::waitingEffectController::stopWaitingEffect(Recognition3DManager&) {
  // Only a request: Animate hides the sign and ends when it next looks at the flag.
  breakAnim = true;
}

void Recognition3DManager::waitingEffectController::reset(Recognition3DManager& owner) {
  stopWaitingEffect(owner);
  alreadyStarted = false;
}

void Recognition3DManager::waitingEffectController::getPosition() {
  detectFlag = false;
  try {
    const SUInteractiveManager* sw = SUInteractiveManager::Instance();
    const auto& record = sw->resultRecord;
    const platform::engine::Screen& screen = platform::engine::Engine::Current().screen();
    for (int i = 0; i < sw->numObjects; ++i) {
      const auto k = static_cast<std::size_t>(i);
      // The checked at() turns a count larger than the record's lists into an exception, which
      // sets flagException instead of reading past the end.
      if (record.classID.at(k) != sw->classID_2D_enter3D) continue;
      if (sw->screenWidth <= 0 || sw->screenHeight <= 0) throw std::runtime_error("no output space");
      const auto& r = record.objRects.at(k);
      // The loop goes on after a match, so with several boxes of the class the sign follows the
      // last one.
      detectFlag = true;
      const double cx = r.x + r.width * 0.5, cy = r.y + r.height * 0.5;
      dispX = static_cast<int>(static_cast<float>(cx) / static_cast<float>(sw->screenWidth) *
                               static_cast<float>(screen.width()));
      // The vertical axis is flipped between the 2D result and the screen. In a 640x480 result on
      // a 1280x960 screen, a box at (100, 70) of size 200x100 has its centre at (200, 120), which
      // gives dispX 400 and dispY 960 - 240 = 720.
      dispY =
          screen.height() - static_cast<int>(static_cast<float>(cy) / static_cast<float>(sw->screenHeight) *
                                             static_cast<float>(screen.height()));
    }
  } catch (const std::exception&) {
    flagException = true;
    VireLog::Log("qmr waitingEffectController getPosition Error");
  }
}

platform::engine::Routine Recognition3DManager::waitingEffectController::Animate() {
  co_await platform::engine::WaitForSeconds{kWaitBeforeShow};
  UILobby* lobby = UILobby::Instance();
  SceneObject* sign = lobby != nullptr ? lobby->waitingEffect.get() : nullptr;
  if (sign == nullptr) {
    VireLog::LogError("Recognition3DManager: no waiting-effect object on the main screen");
    co_return;
  }
  sign->SetActive(true);
  auto* image = sign->GetComponent<platform::ui::Image>();
  while (true) {
    // A stop requested during the initial wait is seen here before the routine suspends again, so
    // the sign is hidden in the same step that activated it.
    if (breakAnim) {
      breakAnim = false;
      if (SceneObject* s = lobby->waitingEffect.get()) s->SetActive(false);
      co_return;
    }
    // Reset once per pass over the sprites, so after an error the sign stays at its local origin
    // for the rest of that pass.
    flagException = false;
    bool interrupted = false;
    for (const auto& sprite : lobby->detectSprite) {
      // Resolved again for each sprite, since the object may be destroyed while the routine is
      // suspended.
      SceneObject* s = lobby->waitingEffect.get();
      if (s == nullptr) co_return;
      if (image != nullptr) image->SetSprite(sprite);
      getPosition();
      if (flagException)
        s->transform().SetLocalPosition({0, 0, 0});
      else if (detectFlag)
        s->transform().SetPosition({static_cast<float>(dispX), static_cast<float>(dispY), 0});
      co_await platform::engine::WaitForSeconds{kSpriteTime};
      if (breakAnim) {
        // Skips the remaining sprites; the check at the top of the outer loop then hides the sign.
        interrupted = true;
        break;
      }
    }
    // Without frames the cycle would not wait: it waits one sprite's time instead.
    if (!interrupted && lobby->detectSprite.empty()) co_await platform::engine::WaitForSeconds{kSpriteTime};
  }
}
