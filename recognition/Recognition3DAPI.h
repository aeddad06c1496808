// The tracking engine's 3D object recognition behind the AR SDK: the single instance over the AR session's
// own configuration object, switching object recognition on and off in it, loading the region's 3D object
// database as entity data, and reading the objects recognised in a frame.
//
// An object whose engine id is not a database id (below 1, so that its 3D id, the id minus 1, would be
// negative) is refused with a log line and not listed.
//
// Threads: main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Routine.h"
#include "recognition/Recon3DObject.h"

namespace OrvaneARSDK {
class ARConfigBase;
class ARObject;
}  // namespace OrvaneARSDK
namespace platform::io {
class HttpClient;
}

class Recognition3DManager;

class Recognition3DAPI {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    _instance.reset();
    API_READY = false;
  }

  // Makes the single instance over `config` (the session's configuration object, shared, not copied).
  static Recognition3DAPI* CreateInstance(std::shared_ptr<OrvaneARSDK::ARConfigBase> config);
  // The instance, or none before CreateInstance.
  static Recognition3DAPI* GetInstance() { return _instance.get(); }

  // Object recognition switched on in the configuration and the configuration applied to the session.
  void EnableConfigReco3D();
  // The driver's APIStarted cleared, object recognition switched off in the configuration and the
  // configuration applied to the session. Without a configuration object it logs and does nothing more.
  void DisableConfigReco3D();
  // The objects updated in this frame (empty unless the camera is tracking); the same list every call.
  std::vector<Recon3DObject>& GetTrackables();
  // A routine (run on `owner`) that reads DetectManager::ROOT_DIR + fileName through the HTTP client and
  // loads it as the engine's 3D object database; API_READY once loaded. A file that cannot be read, or that
  // the engine refuses, is reported to `failed` (with the file name) when one is given.
  static platform::engine::Routine SetDatabaseFromSdcardAsync(
      Recognition3DAPI* api, std::string fileName, std::function<void(const std::string&)> failed = {});

  std::shared_ptr<OrvaneARSDK::ARConfigBase> mConfig;
  std::vector<Recon3DObject> Recon3DResults;
  std::vector<std::shared_ptr<OrvaneARSDK::ARObject>> objectTrackables;
  static inline bool API_READY = false;  // the 3D database has been loaded; never cleared

  Recognition3DAPI();
  ~Recognition3DAPI();

 private:
  std::unique_ptr<platform::io::HttpClient> client_;  // reads the database file
  static inline std::unique_ptr<Recognition3DAPI> _instance;
};
