// The recognition orchestrator. Region markers placed in content report every frame whether the
// virtual-world camera is within their range; the orchestrator samples those reports every kSamplePeriod
// seconds, enters a region after ENTER_BOX_THRESHOLD + 1 consecutive positive samples and leaves it after
// kLeaveSamples negative ones. Inside, it fetches the recognition configuration "detectionInfo.json" once
// into the recognition folder ROOT_DIR, reads the region's record from it, has the region's 2D model, 3D
// object database and effect bundle downloaded (FileLoader), loads the effect bundle, and every frame
// switches the 2D detector and 3D recognition from the motion gate and the 2D/3D switch and drives the
// detection camera. Leaving the region, and pausing the app, reset all recognition.
//
// Every name the download brings (the record's file names, the download table's asset names) becomes a
// file name in ROOT_DIR, so only plain file names are taken; a record with such a name, with counts out of
// range or with a mapping that points past its tables is refused whole.
//
// Threads: main thread (reports, samples, frame steps and download callbacks all run there).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace platform::io {
class ContentBundle;
}

class DetectManager : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;

  // One region of the recognition configuration.
  struct regionInfo {
    std::string name;                         // the key of the record in the configuration
    std::string file2D;                       // file name of the 2D detection model in ROOT_DIR
    std::string file3D;                       // file name of the 3D object database in ROOT_DIR
    std::string effectBundleName;             // file name of the effect content bundle in ROOT_DIR
    int classNum2D = 0;                       // classes of the 2D model
    int classNum3D = 0;                       // 3D object classes
    std::vector<int> mapping2D;               // 2D class ids; entry i maps to entry i of mapping3D
    std::vector<int> mapping3D;               // 3D object ids
    std::vector<std::string> effectNameList;  // per 3D id, the effect's name in the bundle (+ 8 characters)
  };

  static constexpr int ENTER_BOX_THRESHOLD = 4;  // entered when more consecutive samples were positive
  static constexpr int kLeaveSamples = 5;        // consecutive negative samples that leave a region
  static constexpr float kSamplePeriod = 0.3f;   // seconds between samples
  // Largest class count of a region: above it a count is not a region's but a broken download's.
  static constexpr int kMaxClassCount = 4096;
  static constexpr const char* kConfigFileName = "detectionInfo.json";
  static constexpr const char* kConfigKey = "config";
  // The region forced every frame while batteryTestButtom is on.
  static constexpr const char* kBatteryTestRegion = "battery_test";

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    detectListDic.clear();
    m_active = false;
    _instance = {};
  }

  // The orchestrator; on first use creates the object "DetectManager" (kept across scene changes) with it.
  static DetectManager* Instance();
  // A region marker has reported (in range or not) since the app started.
  static bool Active() { return m_active; }
  // The recognition folder: the app's data folder + "/Detection/".
  static std::string ROOT_DIR();

  // A marker's report of this frame.
  void Check(bool inRange, const std::string& regionName);
  // Adds or replaces an entry of the download table; while the cloud service is off the value is taken
  // relative to ResourceManager::RESOURCES_URL. A key other than "config" names a file of ROOT_DIR: one
  // that is not a plain file name is refused (logged).
  static void AddDetectListDic(const std::string& key, const std::string& value);
  // The entry's value, or "" when the key is missing.
  static std::string GetDetectInfo(const std::string& key);
  std::string searchConfig(const std::string& name) const { return GetDetectInfo(name); }

  // Resets all recognition; keeps the configuration address, the region record and name, the effect bundle
  // and whether the phone is inside a region.
  void resetALL();
  // Both recognisers off.
  static void CloseDetectFlag();
  // The per-frame recogniser switch from the motion gate and the 2D/3D switch.
  void SwitchDetect();
  // The region record is read, and its downloads requested, again in the next in-region frame.
  void CleanRegionInfoAll() { getRegionFromDic = false; }
  // One region sample (the component's routine takes one every kSamplePeriod): counts the sample as positive
  // when a marker reported in range since the last completed frame step, then enters or leaves.
  void Sample();

  // The record `name` of the configuration text. Throws std::runtime_error naming the fault: text that is
  // not JSON, a missing region or key, a value of the wrong kind, a file name that is not plain, a class
  // count outside [0, kMaxClassCount], mapping3D shorter than mapping2D, a mapped id outside its class
  // count, a mapped 3D id without an effect name.
  static regionInfo ReadRegionInfo(const std::string& configText, const std::string& name);
  // Not empty, not "." or "..", no "..", no path separator, no NUL.
  static bool IsPlainFileName(const std::string& name);

  void Awake() override;
  void OnDestroy() override;

  static inline std::map<std::string, std::string> detectListDic;
  static inline bool m_active = false;

  std::string nameNow;        // region name of the latest in-range report
  bool startDetect = false;   // an in-range report since the last completed frame step
  bool enterBox = false;      // inside a region
  bool enterBoxBake = false;  // enterBox just before the latest sample
  bool SystemCleared = true;  // recognition is in its reset state
  bool getConfigFinished = false;
  std::string configURL;          // the configuration's address (".json" appended)
  bool startDownJson = false;     // the configuration download has been requested
  bool downLoadOver = false;      // the configuration file is present
  bool getRegionFromDic = false;  // the region record has been read and its downloads requested
  regionInfo regionInfoNow;
  std::string effectSaveDir;
  std::shared_ptr<platform::io::ContentBundle> LoadedEffectBundle;
  bool batteryTestButtom = false;
  int counterStart = 0;  // consecutive positive samples (counted up to 10)
  int counterStop = 0;   // consecutive negative samples (counted up to 10)

 private:
  platform::engine::Routine Sampling();
  platform::engine::Routine EndOfFrames();
  // The end-of-frame step; every failure is caught inside.
  void FrameStep();
  void InRegionStep();
  void RequestConfig();
  void ReadRegion();
  void RequestDownloads();
  void LoadEffectBundle();
  void RefreshDetectCamera(bool on);

  static inline platform::engine::Handle<DetectManager> _instance;
};
