/*
 * Looks up the host's player class for the current activity, then the login class for its login
 * manager, and calls init and login on that manager. The results of each lookup stay in the
 * instance's fields and are overwritten by the next call.
 */
#include "foundation/VXK7LoginAPI.h"

#include "platform/engine/EngineLog.h"
#include "platform/host/HostRegistry.h"

namespace Virelia::VXK7Login {

using platform::host::HostRegistry;
using platform::host::HostValue;

int VXK7LoginAPI::VXK7Login(const std::string& username, const std::string& password) {
  auto& log = platform::engine::EngineLog::Global();
  HostRegistry& registry = HostRegistry::Instance();

  mVessaPlayerClass = registry.tryFindClass(HostRegistry::kPlayerClassName);
  if (!mVessaPlayerClass) log.Log("mVessaPlayerClass is null!");
  // Without the class a default HostValue stands in, so the null check below covers both cases.
  mActivity =
      mVessaPlayerClass ? mVessaPlayerClass->getStatic(HostRegistry::kPlayerActivityField) : HostValue();
  if (mActivity.isNull()) log.Log("mActivity is null!");

  mVxK7LoginClass = registry.tryFindClass(kLoginClass);
  if (!mVxK7LoginClass) log.Log("mVxK7LoginClass is null!");
  mVxK7LoginMgr = mVxK7LoginClass ? mVxK7LoginClass->getStatic(kLoginManagerField) : HostValue();
  // Only a missing manager ends the call; a null activity is logged and still passed to init.
  if (mVxK7LoginMgr.isNull()) {
    log.Log("mVxK7LoginMgr is null!");
    return kNoLoginManager;
  }

  mVxK7LoginMgr.call("init", {mActivity});
  log.Log("username:" + username);
  return mVxK7LoginMgr.call("login", {username, password}).asInt();
}

}  // namespace Virelia::VXK7Login
