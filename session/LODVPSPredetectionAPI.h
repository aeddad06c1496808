// The binding to the on-device pre-detection library "predetection": its init with the two model
// paths, one frame check, and its release. Holds the native handle of the successful init.
//
// Threads: LODVPSPredetectionInit and LODVPSDestroy on the main thread; LODVPSPredetecting on the
// pre-detection worker (the handle is published before the job that uses it is scheduled).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/native/abi/PredetectionAbi.h"

class LODVPSPredetectionAPI {
 public:
  static constexpr int MAX_LABELS_NUM = 10000;
  // Model paths below the persistent data folder.
  static constexpr const char* kSkylineCodeFile = "/LODVPSPredetection/Model/skylineCodeFile.bin";
  static constexpr const char* kModelFile = "/LODVPSPredetection/Model/lodvps_prepro.om";

  LODVPSPredetectionAPI() = default;
  LODVPSPredetectionAPI(const LODVPSPredetectionAPI&) = delete;
  LODVPSPredetectionAPI& operator=(const LODVPSPredetectionAPI&) = delete;

  // Initialises the library with the model paths below persistentDataFolder; 0 on success, when
  // the handle is stored. A library or function that is missing answers -1 (logged).
  std::int32_t LODVPSPredetectionInit(const std::string& persistentDataFolder);
  // Releases the library; logs "LODVPSDestroy End".
  void LODVPSDestroy();
  // One check with the stored handle; a negative answer when there is none (the library is never
  // called with a null handle) or the library is missing.
  std::int32_t LODVPSPredetecting(LodVpsPreProInput* input, std::int32_t inputSize,
                                  LodVpsPreProOutput* output, std::int32_t outputSize,
                                  std::int32_t processMode) const;

  PredetectionHandle handle() const { return handle_.load(std::memory_order_acquire); }

 private:
  std::atomic<PredetectionHandle> handle_{nullptr};
  // The init block and its two strings stay allocated for the library's lifetime.
  std::string clPath_;
  std::string skylineCodeFilePath_;
  std::unique_ptr<PredetectionInitParams> initParams_;
};
