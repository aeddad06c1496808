// The IoT information stand-in: an HTTP service on 127.0.0.1 that answers the readings of office buildings
// and meeting rooms by device path, as the IoT information service does: GET kBasePath + "<kind>/<id>"
// with the app's access token in the header "token". The readings come from a file (by default the sample
// site's, assets/site/iot.json: {"token": "...", "devices": {"officebuilding/hall": {reply}, ...}}); each
// reply is served exactly as written there, so readings can be numbers or texts, schedules empty and time
// texts short.
//
// What it checks: the method (GET, else 405) and the token (401 without the expected one); an unknown
// device is 404. Every request is recorded by the kit (headers in order).
//
// Threads: configure and read from any thread; handlers run on the kit's server threads.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "standins/cloud/kit/CloudKit.h"

namespace standins::cloud::iot {

class IotService {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr const char* kBasePath = "/iot/v1/";

  // Reads the readings file; throws std::runtime_error when it cannot be read or is malformed.
  explicit IotService(const std::filesystem::path& readings = DefaultReadings());
  ~IotService();
  IotService(const IotService&) = delete;
  IotService& operator=(const IotService&) = delete;

  static std::filesystem::path DefaultReadings();  // VESSA_SOURCE_DIR "/assets/site/iot.json"

  void Start();
  void Stop();
  // "http://127.0.0.1:<port>/iot/v1/": the base address a configuration names.
  std::string baseUrl() const;
  kit::CloudKit& kit() { return kit_; }

  // The token the service accepts (the file's "token").
  std::string token() const;
  void SetToken(std::string token);
  // Replaces (or adds) the reply of a device path ("meetingroom/gate-101"); a string is served as it is.
  void SetDevice(const std::string& device, Json reply);

 private:
  kit::KitResponse Serve(const kit::KitRequest& request);

  kit::CloudKit kit_;
  mutable std::mutex mutex_;
  std::string token_;
  std::map<std::string, Json> devices_;
};

}  // namespace standins::cloud::iot
