// Copies the on-device neural-network models from the app package's read-only streaming-asset folder into
// the app's writable data folder, where the native vision libraries open them by path. A model is copied
// only when it is missing there. Each copy is written under a temporary name ("<model>.part") and renamed
// into place once complete, so a file under the model's name is always a whole copy: a copy cut short (app
// killed, disk full) leaves only the temporary file, which the next copy replaces. A package file that
// cannot be read writes nothing.
//
// Threads: main thread (the copy routine yields while a file is read, so frames go on).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace platform::io {
class HttpClient;
}

class AndroidModelManager : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { instance_ = {}; }
  static constexpr bool kCloneable = false;
  static constexpr const char* kPartialSuffix = ".part";
  // The test segmentation model below the phone's shared storage (GlobalStatic::StorageRoot()).
  static constexpr const char* kTestSegMaskModelInStorage = "/Virelia/Model/test.bin";

  // The model files relative to both folders, in copy order.
  static inline const std::vector<std::string> AndroidModelPath = {
      "LODVPSPredetection/Model/lodvps_prepro.om", "SculptureTracking/net/2D_beta.om",
      "SemanticSegmentation/Model/mc_seg_model.om", "SemanticSegmentation/Model/pc_seg_model.om"};

  AndroidModelManager();
  ~AndroidModelManager() override;

  // The one instance: a persistent scene object "AndroidModelManager" carrying the component.
  static AndroidModelManager* Instance();

  // Starts one copy routine on the instance and returns at once; it copies what is missing when it looks.
  void CopyFileAsyncOnAndroid();
  // StorageRoot() + kTestSegMaskModelInStorage ("/sdcard/Virelia/Model/test.bin" by default).
  static std::string TestSegMaskModelPath();
  // Test entry (no component calls it): loads the file TestSegMaskModelPath() into the tracking engine as a
  // segmentation-mask entity, after registering the mask-info callback that fills
  // VireSessionManager::maskInfo; a missing file logs "<path> is null" and loads nothing. Returns at once
  // (the file is read by a routine).
  void LoadSegMaskModel();
  // Copy routines started and not yet ended.
  int runningCopies() const { return runningCopies_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  platform::engine::Routine CopyRoutine();
  platform::engine::Routine LoadSegMaskRoutine();
  platform::io::HttpClient& client();

  std::unique_ptr<platform::io::HttpClient> client_;
  int runningCopies_ = 0;

  static inline platform::engine::Handle<AndroidModelManager> instance_;
};
