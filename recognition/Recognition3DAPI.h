// The tracking engine's 3D object recognition behind the AR SDK, as far as the recognition switch, the
// motion gate and the orchestrator reach it: the single instance over the AR session's own configuration
// object (made by the 3D recognition driver) and DisableConfigReco3D, which switches object recognition off.
// Loading the object database and reading the recognised objects come with the 3D recognition work.
//
// Threads: main thread.
#pragma once

#include <memory>

namespace OrvaneARSDK {
class ARConfigBase;
}

class Recognition3DAPI {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { _instance.reset(); }

  // Makes the single instance over `config` (the session's configuration object, shared, not copied).
  static Recognition3DAPI* CreateInstance(std::shared_ptr<OrvaneARSDK::ARConfigBase> config);
  // The instance, or none before CreateInstance.
  static Recognition3DAPI* GetInstance() { return _instance.get(); }

  // The driver's APIStarted cleared, object recognition switched off in the configuration and the
  // configuration applied to the session. Without a configuration object it logs and does nothing more.
  void DisableConfigReco3D();

  std::shared_ptr<OrvaneARSDK::ARConfigBase> mConfig;

 private:
  static inline std::unique_ptr<Recognition3DAPI> _instance;
};
