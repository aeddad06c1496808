/*
 * Decides when the phone is in a recognition region and prepares and runs detection there. Check
 * raises startDetect; Sampling turns that flag into a debounced enterBox on a timer, and
 * EndOfFrames acts on it once per frame. In a region, InRegionStep moves through stages, each
 * latched by its own flag: configuration address, configuration file, region record and downloads,
 * then detection itself. After the region is left, resetALL clears most of these flags, so the
 * next entry starts again. Both routines and Check share these fields without locks.
 */
#include "recognition/DetectManager.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/bundle/ContentBundle.h"
#include "recognition/DetectCameraCom.h"
#include "recognition/FileLoader.h"
#include "recognition/HighLevelController.h"
#include "recognition/Recognition2DManager.h"
#include "recognition/Recognition3DAPI.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/SUInteractiveManager.h"
#include "sdk/ARSession.h"
#include "session/TrevaneDataProvider.h"
#include "world/ResourceManager.h"

namespace {

using Json = nlohmann::ordered_json;
// Ceiling for both sample counters, so that they cannot grow without end. It has to stay above
// ENTER_BOX_THRESHOLD and not below kLeaveSamples, or a region could never be entered or left.
constexpr int kCounterCap = 10;

// Returns a reference into the record, so the record must outlive it. A missing key throws with
// the region's name, which ends up in the log.
const Json& Member(const Json& record, const char* key, const std::string& region) {
  auto it = record.find(key);
  if (it == record.end()) throw std::runtime_error("region " + region + " has no \"" + key + "\"");
  return *it;
}

// An integer that may come as a JSON number or as a text holding a decimal integer.
int IntOf(const Json& value, const std::string& what) {
  long long n = 0;
  // A number written with a fraction, such as 3.0, is not an integer to the JSON library and is
  // refused.
  if (value.is_number_integer()) {
    n = value.get<long long>();
  } else if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, n);
    // The whole text has to be consumed: "12" and "-3" pass, while "12a", " 12" and "+12" are
    // refused, as is an empty text.
    if (text.empty() || ec != std::errc() || ptr != end)
      throw std::runtime_error(what + " is not a decimal integer: \"" + text + "\"");
  } else {
    throw std::runtime_error(what + " is not an integer");
  }
  // Checked before narrowing, so 3000000000 is reported instead of wrapping to a negative int.
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
    throw std::runtime_error(what + " is out of range: " + std::to_string(n));
  return static_cast<int>(n);
}

std::string TextOf(const Json& value, const std::string& what) {
  if (!value.is_string()) throw std::runtime_error(what + " is not a text");
  return value.get<std::string>();
}

// The check matters because the JSON library also lets a loop run over objects and single values,
// which would then pass as lists.
const Json& ArrayOf(const Json& value, const std::string& what) {
  if (!value.is_array()) throw std::runtime_error(what + " is not an array");
  return value;
}

// The name is later appended to ROOT_DIR, so a name that could point outside that folder is
// refused while reading.
std::string FileNameOf(const Json& value, const std::string& what) {
  std::string name = TextOf(value, what);
  if (!DetectManager::IsPlainFileName(name))
    throw std::runtime_error(what + " is not a plain file name: \"" + name + "\"");
  return name;
}

// Both ends are allowed: 0 means that the region has no classes of that kind, and its mapping must
// then be empty.
int CountOf(const Json& value, const std::string& what) {
  const int n = IntOf(value, what);
  if (n < 0 || n > DetectManager::kMaxClassCount)
    throw std::runtime_error(what + " " + std::to_string(n) + " is outside 0.." +
                             std::to_string(DetectManager::kMaxClassCount));
  return n;
}

}  // namespace

// --- Class-wide -------------------------------------------------------------------------------------

DetectManager* DetectManager::Instance() {
  // Created on first use and again if the earlier one has been destroyed, as the handle is then
  // empty. The object is kept across scene loads so that the routines and the region state survive
  // them.
  if (DetectManager* manager = _instance.get()) return manager;
  auto object = platform::engine::SceneObject::Create("DetectManager");
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  DetectManager& added = object->AddComponent<DetectManager>();
  _instance = platform::engine::Handle<DetectManager>(&added);
  return &added;
}

// Ends with a slash, because callers append file names directly.
std::string DetectManager::ROOT_DIR() {
  return platform::engine::Engine::Current().resources().persistentDataPath().string() + "/Detection/";
}

bool DetectManager::IsPlainFileName(const std::string& name) {
  // Any ".." is refused, even inside a name such as "a..b"; a single leading dot, as in ".bin", is
  // allowed.
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  // The explicit length 3 keeps the NUL character in the set; without it the string would end
  // before it and only the two slashes would be looked for.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void DetectManager::AddDetectListDic(const std::string& key, const std::string& value) {
  // Keys other than the configuration key double as local file names in RequestDownloads, hence
  // the check. The configuration is saved under kConfigFileName instead, so its key is exempt.
  if (key != kConfigKey && !IsPlainFileName(key)) {
    VireLog::LogError("DetectManager refuses the detection list entry \"" + key +
                      "\": not a plain file name");
    return;
  }
  // A repeated key replaces the earlier address. With the cloud service open the value is used as
  // it comes; otherwise it is taken as relative and prefixed with the resources address.
  detectListDic[key] =
      ResourceManager::m_OpenCloudService() ? value : ResourceManager::RESOURCES_URL() + value;
}

// An unknown key gives an empty text, which InRegionStep takes as "not known yet" for the
// configuration.
std::string DetectManager::GetDetectInfo(const std::string& key) {
  auto it = detectListDic.find(key);
  return it == detectListDic.end() ? std::string() : it->second;
}

void DetectManager::CloseDetectFlag() {
  Recognition2DManager::checkRecon2D = false;
  Recognition3DManager::checkRecon3D = false;
}

// Works on the text alone and throws on the first problem. The record is built in a local, so a
// caller never receives a half-read one.
DetectManager::regionInfo DetectManager::ReadRegionInfo(const std::string& configText,
                                                        const std::string& name) {
  Json config;
  try {
    config = platform::io::Json::Parse(configText);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("the configuration is not JSON: ") + e.what());
  }
  if (!config.is_object()) throw std::runtime_error("the configuration is not a JSON object");
  auto found = config.find(name);
  if (found == config.end()) throw std::runtime_error("the configuration has no region \"" + name + "\"");
  const Json& record = *found;
  if (!record.is_object()) throw std::runtime_error("region " + name + " is not an object");

  const std::string in = "region " + name + " ";
  regionInfo info;
  info.name = name;
  // The counts are read first because the mapping entries below are checked against them.
  info.classNum2D = CountOf(Member(record, "classNum2D", name), in + "classNum2D");
  info.classNum3D = CountOf(Member(record, "classNum3D", name), in + "classNum3D");
  info.file2D = FileNameOf(Member(record, "file2D", name), in + "file2D");
  info.file3D = FileNameOf(Member(record, "file3D", name), in + "file3D");
  for (const Json& v : ArrayOf(Member(record, "mapping2D", name), in + "mapping2D")) {
    const int c = IntOf(v, in + "mapping2D entry");
    // Classes count from zero: with classNum2D of 3, the entries 0, 1 and 2 pass and 3 is refused.
    if (c < 0 || c >= info.classNum2D)
      throw std::runtime_error(in + "mapping2D class " + std::to_string(c) + " is outside its " +
                               std::to_string(info.classNum2D) + " classes");
    info.mapping2D.push_back(c);
  }
  for (const Json& v : ArrayOf(Member(record, "mapping3D", name), in + "mapping3D")) {
    const int id = IntOf(v, in + "mapping3D entry");
    if (id < 0 || id >= info.classNum3D)
      throw std::runtime_error(in + "mapping3D id " + std::to_string(id) + " is outside its " +
                               std::to_string(info.classNum3D) + " classes");
    info.mapping3D.push_back(id);
  }
  // The two mappings are paired by position, so each 2D entry needs a 3D partner. Extra 3D entries
  // are accepted.
  if (info.mapping3D.size() < info.mapping2D.size())
    throw std::runtime_error(in + "mapping3D has " + std::to_string(info.mapping3D.size()) +
                             " entries for the " + std::to_string(info.mapping2D.size()) + " of mapping2D");
  info.effectBundleName = FileNameOf(Member(record, "effectBundle", name), in + "effectBundle");
  for (const Json& v : ArrayOf(Member(record, "effectName", name), in + "effectName"))
    info.effectNameList.push_back(TextOf(v, in + "effectName entry"));
  // Only ids paired with a 2D entry need an effect name; the size check above keeps mapping3D[i]
  // in range. An id of 2 needs at least three names.
  for (std::size_t i = 0; i < info.mapping2D.size(); ++i)
    if (static_cast<std::size_t>(info.mapping3D[i]) >= info.effectNameList.size())
      throw std::runtime_error(in + "mapped 3D id " + std::to_string(info.mapping3D[i]) +
                               " has no effect name");
  return info;
}

// --- The component ----------------------------------------------------------------------------------

void DetectManager::Awake() {
  // Two routines at different paces: one decides on a timer whether the region counts as entered,
  // the other does the work at the end of each frame.
  StartRoutine(Sampling());
  StartRoutine(EndOfFrames());
}

void DetectManager::OnDestroy() {
  // Another instance may have been published meanwhile; only this one's own handle is cleared.
  if (_instance.get() == this) _instance = {};
}

void DetectManager::Check(bool inRange, const std::string& regionName) {
  m_active = true;
  // Being out of range clears nothing here. FrameStep uses up startDetect, so leaving is noticed
  // by the absence of further in-range calls; a caller has to repeat the call for as long as the
  // phone is inside.
  if (!inRange) return;
  nameNow = regionName;
  startDetect = true;
  Recognition3DManager::init3DDatabase = true;
}

platform::engine::Routine DetectManager::Sampling() {
  counterStart = 0;
  counterStop = 0;
  while (true) {
    // Waits before the first sample, so nothing is decided until one period has passed.
    co_await platform::engine::WaitForSeconds{kSamplePeriod};
    Sample();
  }
}

void DetectManager::Sample() {
  if (startDetect) {
    // Each counter measures an unbroken run: a single opposite sample sets it back to 0. Brief
    // flickers at a region's edge therefore neither enter nor leave it.
    counterStart = std::min(counterStart + 1, kCounterCap);
    counterStop = 0;
  } else {
    counterStart = 0;
    counterStop = std::min(counterStop + 1, kCounterCap);
  }
  // Keeps the state from before this sample. On the sample that leaves a region, enterBoxBake is
  // true and enterBox false, which is the signal FrameStep needs to reset; the next sample makes
  // both false. It must be assigned before enterBox changes.
  enterBoxBake = enterBox;
  if (!enterBox && counterStart > ENTER_BOX_THRESHOLD) {
    enterBox = true;
    VireLog::Log("DetectManager enters region " + nameNow);
  } else if (enterBox && counterStop >= kLeaveSamples) {
    enterBox = false;
    VireLog::Log("DetectManager leaves region " + nameNow);
  }
}

platform::engine::Routine DetectManager::EndOfFrames() {
  while (true) {
    // Running at the end of the frame lets Check calls made earlier in the same frame count.
    co_await platform::engine::EndOfFrame{};
    FrameStep();
  }
}

void DetectManager::FrameStep() {
  // Caught here so that an error in one frame does not end the EndOfFrames loop.
  try {
    if (batteryTestButtom) {
      startDetect = false;
      nameNow = kBatteryTestRegion;
    }
    if (enterBox) {
      InRegionStep();
      return;
    }
    // The leaving state lasts a whole sample period and so can span many frames; SystemCleared,
    // set by resetALL, limits the reset to the first of them.
    if (enterBoxBake && !SystemCleared) resetALL();
    RefreshDetectCamera(false);
    startDetect = false;
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("DetectManager frame step error: ") + e.what());
  }
}

// Advances at most as far as the finished stages allow and returns early otherwise, so it is
// called again each frame until detection can run.
void DetectManager::InRegionStep() {
  if (!getConfigFinished) {
    // The address may not be in the list yet; an empty result leaves getConfigFinished false and
    // the lookup is repeated next frame. The suffix is added only once, after an address is found.
    configURL = GetDetectInfo(kConfigKey);
    if (!configURL.empty()) {
      configURL += ".json";
      VireLog::Log("DetectManager configuration address " + configURL);
      getConfigFinished = true;
    }
    return;
  }
  if (!startDownJson) {
    try {
      RequestConfig();
      // Set only after the request returned without throwing, so a failed start is tried again on
      // the next frame.
      startDownJson = true;
    } catch (const std::exception& e) {
      VireLog::LogError(std::string("qmr_fatal_error:下载 meta Json失败，重置识别系统 ") + e.what());
    }
  }
  // Set by the download callback, or at once when the file is already on disk.
  if (!downLoadOver) return;
  if (!getRegionFromDic) {
    // Reading and requesting are caught separately, so a failure is logged and the stage still
    // completes. getRegionFromDic is then set either way, which means one attempt until resetALL
    // clears it, not one per frame.
    try {
      ReadRegion();
    } catch (const std::exception& e) {
      VireLog::LogError(std::string("qmr_fatal_error:detectionPreLoad Json加载失败，需要重置识别系统 ") +
                        e.what());
    }
    try {
      RequestDownloads();
    } catch (const std::exception& e) {
      VireLog::LogError(std::string("qmr_fatal_error:下载 downloadModels 失败，需要重置识别系统: ") +
                        e.what());
    }
    LoadEffectBundle();
    getRegionFromDic = true;
    SUInteractiveManager::Instance()->InitNum3D();
  }
  SwitchDetect();
  RefreshDetectCamera(true);
  // Marks that there is something to clean up, which arms the reset in FrameStep.
  SystemCleared = false;
  // Uses up the flag for this frame; Check has to raise it again. The early returns above leave it
  // as it was.
  startDetect = false;
}

void DetectManager::RequestConfig() {
  const std::string folder = ROOT_DIR();
  // A configuration already on disk is used as it is, without a new download.
  if (platform::io::Files::IsRegularFile(folder + kConfigFileName)) {
    downLoadOver = true;
    return;
  }
  VireLog::Log("start DownJson");
  // The callback may run after this component is gone, so it holds a handle and checks it instead
  // of capturing the raw pointer.
  platform::engine::Handle<DetectManager> self(this);
  FileLoader::Instance()->LoadFile(configURL, folder, kConfigFileName, [self](const std::string&) {
    if (DetectManager* manager = self.get()) manager->downLoadOver = true;
  });
}

void DetectManager::ReadRegion() {
  // A record that fails to read leaves the empty record, never a part of this one or the previous region's.
  regionInfoNow = regionInfo{};
  const std::string path = ROOT_DIR() + kConfigFileName;
  auto text = platform::io::Files::ReadText(path);
  if (!text) throw std::runtime_error("cannot read " + path);
  regionInfoNow = ReadRegionInfo(*text, nameNow);
  VireLog::Log("DetectManager region " + nameNow + " read: " + regionInfoNow.file2D + ", " +
               regionInfoNow.file3D + ", " + regionInfoNow.effectBundleName);
}

void DetectManager::RequestDownloads() {
  const std::string folder = ROOT_DIR();
  // Set before anything can throw, because LoadEffectBundle builds its path from it even when the
  // requests fail.
  effectSaveDir = folder;
  for (const std::string* name :
       {&regionInfoNow.file2D, &regionInfoNow.file3D, &regionInfoNow.effectBundleName}) {
    // Also stops the empty record that a failed ReadRegion leaves behind, since an empty name is
    // not a plain file name.
    if (!IsPlainFileName(*name))
      throw std::runtime_error("no usable file name \"" + *name + "\" in the region record");
    if (platform::io::Files::IsRegularFile(folder + *name)) continue;
    // The same name serves as the key for the address and as the local file name, so the list must
    // carry an entry under exactly that name.
    FileLoader::Instance()->LoadFile(GetDetectInfo(*name), folder, *name, [](const std::string& path) {
      VireLog::Log("DetectManager downloaded " + path);
    });
  }
}

void DetectManager::LoadEffectBundle() {
  // A bundle already held is kept and not loaded a second time.
  if (LoadedEffectBundle) return;
  if (!IsPlainFileName(regionInfoNow.effectBundleName)) return;
  const std::string path = effectSaveDir + regionInfoNow.effectBundleName;
  if (!platform::io::Files::IsRegularFile(path)) return;  // not downloaded yet: the 3D driver loads it later
  std::string why;
  LoadedEffectBundle = platform::io::ContentBundle::LoadFromFile(path, &why);
  if (!LoadedEffectBundle)
    VireLog::LogError("DetectManager cannot load the effect bundle " + path + ": " + why);
}

void DetectManager::SwitchDetect() {
  // The motion indicator comes first: on a fail both detectors stay off, whatever SUIndicator
  // says.
  const int indicator = HighLevelController::Instance()->GetIndicator();
  if (indicator == HighLevelController::INDICATOR_FAIL) {
    CloseDetectFlag();
    return;
  }
  // An unknown value is only logged; it then goes on as a pass would.
  if (indicator != HighLevelController::INDICATOR_PASS)
    VireLog::LogError("DetectManager SwitchDetect: unknown motion indicator " + std::to_string(indicator));
  // 2 runs both detectors, 1 runs 2D only, and any other value stops both. This is evaluated every
  // frame in the region, so the flags follow the indicator without a separate switch-off.
  switch (SUInteractiveManager::Instance()->SUIndicator) {
    case 2:
      Recognition2DManager::checkRecon2D = true;
      Recognition3DManager::checkRecon3D = true;
      break;
    case 1:
      Recognition2DManager::checkRecon2D = true;
      Recognition3DManager::checkRecon3D = false;
      break;
    default:
      CloseDetectFlag();
      break;
  }
}

void DetectManager::RefreshDetectCamera(bool on) {
  DetectCameraCom* camera = DetectCameraCom::Instance();
  if (camera == nullptr) return;
  if (!on) {
    // Only the false counts here; DetectCameraCom::Refresh returns before using the other
    // arguments.
    camera->Refresh(false, OrvaneARSDK::Pose::identity(), platform::engine::Matrix4x4::identity(), 0.1f,
                    1000.0f);
    return;
  }
  auto* provider = Virelia::Trevane::TrevaneDataProvider::Instance();
  if (provider == nullptr) return;
  const auto* cam = DetectCameraCom::detectCamera.get();
  // The projection is built from the clip planes the camera holds now, or from the provider's when
  // there is no camera. The provider's planes are then passed on to be stored in the camera.
  const float near = cam ? cam->nearClipPlane : provider->GetNearClippingPlane();
  const float far = cam ? cam->farClipPlane : provider->GetFarClippingPlane();
  camera->Refresh(true, provider->Get3DPose(), OrvaneARSDK::ARSession::GetProjectionMatrix(near, far),
                  provider->GetNearClippingPlane(), provider->GetFarClippingPlane());
}

void DetectManager::resetALL() {
  VireLog::Log("DetectManager resetALL");
  // Detection is switched off before the detectors and their objects are torn down.
  CloseDetectFlag();
  getRegionFromDic = false;
  // The detectors are reset only if they exist.
  if (Recognition2DManager* detector = Recognition2DManager::Instance()) detector->CloseDetect();
  if (Recognition3DAPI* api = Recognition3DAPI::GetInstance()) api->DisableConfigReco3D();
  if (Recognition3DManager* manager = Recognition3DManager::Instance()) {
    manager->ClearObjects();
    manager->resetWaitClock();
    manager->waitEffectControl.reset(*manager);
  }
  SUInteractiveManager::Instance()->reset();
  HighLevelController::Instance()->reset();
  // The file stages start over on the next entry, but getConfigFinished and the address are kept.
  // If the configuration is still on disk, RequestConfig completes at once.
  startDownJson = false;
  downLoadOver = false;
  SystemCleared = true;
}
