// ARConfigBaseAdapter: copies a session configuration into a native config of the engine and reads the values
// the engine accepted back into it. The maker-only options (power, focus, enable items, semantic mode) are
// written and read only when the created engine is the maker's. A native image database made for a config
// lives as long as that config and is destroyed with it. Main thread.
#pragma once

#include <map>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARSDK {
class ARConfigBase;
}

namespace OrvaneARInternal {

class NDKSession;

class ARConfigBaseAdapter {
 public:
  explicit ARConfigBaseAdapter(NDKSession& session) : m_ndkSession(session) {}
  ~ARConfigBaseAdapter();
  ARConfigBaseAdapter(const ARConfigBaseAdapter&) = delete;
  ARConfigBaseAdapter& operator=(const ARConfigBaseAdapter&) = delete;

  // A new native config with the values of `config` written (VxArConfig_create, then the write). A failing
  // image-database conversion destroys the new config and propagates its typed error.
  VxArConfig* Create(const OrvaneARSDK::ARConfigBase& config);
  // An empty native config (VxArConfig_create).
  VxArConfig* Create();
  // Destroys the config and the image database made for it; nothing for none.
  void Destroy(VxArConfig* handle);
  // The accepted values of a configured native config, back into `config`.
  void ReadBack(const VxArConfig* handle, OrvaneARSDK::ARConfigBase& config) {
    UpdateVessaConfigWithNDKConfig(handle, config);
  }

  void UpdateNDKConfigWithVessaConfig(VxArConfig* handle, const OrvaneARSDK::ARConfigBase& config);
  void UpdateVessaConfigWithNDKConfig(const VxArConfig* handle, OrvaneARSDK::ARConfigBase& config);

 private:
  static bool IsMakerEngine();

  NDKSession& m_ndkSession;
  std::map<const VxArConfig*, VxArAugmentedImageDatabase*> databases_;
};

}  // namespace OrvaneARInternal
