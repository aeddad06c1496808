// The binding to the on-device pre-detection library (see LODVPSPredetectionAPI.h).
#include "session/LODVPSPredetectionAPI.h"

#include <fmt/format.h>

#include "foundation/VireLog.h"
#include "platform/native/NativeFunction.h"

namespace {

using platform::native::kPredetectionLibrary;
using platform::native::NativeFunction;

const NativeFunction<decltype(predetectionInit)> NativeInit(kPredetectionLibrary, "predetectionInit");
const NativeFunction<decltype(predetectionProcess)> NativeProcess(kPredetectionLibrary,
                                                                  "predetectionProcess");
const NativeFunction<decltype(predetectionDestory)> NativeDestroy(kPredetectionLibrary,
                                                                  "predetectionDestory");

}  // namespace

std::int32_t LODVPSPredetectionAPI::LODVPSPredetectionInit(const std::string& persistentDataFolder) {
  VireLog::Log("Beginning LODVPSPredetectionInit");
  // The init block below points into the characters of these two members, so both must be set
  // before c_str() is taken and not changed while the library may read them. The constants begin
  // with a slash: a folder "/data/app" gives
  // "/data/app/LODVPSPredetection/Model/lodvps_prepro.om".
  clPath_ = persistentDataFolder + kModelFile;
  skylineCodeFilePath_ = persistentDataFolder + kSkylineCodeFile;
  VireLog::Log(fmt::format("InitParams.clPath:{0}", clPath_));
  VireLog::Log(fmt::format("InitParams.skylineCodeFilePath:{0}", skylineCodeFilePath_));
  VireLog::Log(fmt::format("InitParams size:{0}", platform::native::kPredetectionInitParamsSize));
  initParams_ = std::make_unique<PredetectionInitParams>();
  VireLog::Log("InitParams to pInitParams");
  initParams_->skylineCodeFilePath = skylineCodeFilePath_.c_str();
  initParams_->clPath = clPath_.c_str();
  std::int32_t result = -1;
  PredetectionHandle handle = nullptr;
  try {
    result = NativeInit(&handle, initParams_.get(), platform::native::kPredetectionInitParamsSize);
  } catch (const std::exception& e) {
    VireLog::LogError(e.what());
    result = -1;
  }
  // Any non-zero code counts as failure, positive ones too, and handle_ then keeps the value it
  // had before the call.
  if (result != 0 || handle == nullptr) {
    VireLog::LogError("predetectionInit failed!");
    if (result == 0) result = -1;  // success without a handle cannot be used
  } else {
    // The release store pairs with the acquire load in handle(), so a worker that sees the handle
    // also sees the init block written before it.
    handle_.store(handle, std::memory_order_release);
    VireLog::Log("predetectionInit successfully!");
  }
  VireLog::Log("Endding LODVPSPredetectionInit");
  return result;
}

// No check may be running on the worker when this is called, since a check keeps using the handle
// it loaded at its start. The handle is cleared even when the native call throws, so later checks
// answer kPredetectionBadHandle.
void LODVPSPredetectionAPI::LODVPSDestroy() {
  try {
    NativeDestroy();
  } catch (const std::exception& e) {
    VireLog::LogError(e.what());
  }
  handle_.store(nullptr, std::memory_order_release);
  VireLog::Log("LODVPSDestroy End");
}

std::int32_t LODVPSPredetectionAPI::LODVPSPredetecting(LodVpsPreProInput* input, std::int32_t inputSize,
                                                       LodVpsPreProOutput* output, std::int32_t outputSize,
                                                       std::int32_t processMode) const {
  // Loaded once, so the null test and the native call see the same value.
  const PredetectionHandle handle = this->handle();
  if (handle == nullptr) return platform::native::kPredetectionBadHandle;
  try {
    return NativeProcess(handle, input, inputSize, output, outputSize, processMode);
  } catch (const std::exception& e) {
    VireLog::LogError(e.what());
    // An exception gives the same code as a missing handle; only the logged error tells the two
    // apart.
    return platform::native::kPredetectionBadHandle;
  }
}
