/*
 * Answers GET requests for device readings from a JSON file loaded at construction. The
 * constructor checks the file and fills token_ and devices_, which the setters can change later
 * under the mutex; Serve then checks method, path, token and device in that order, and the first
 * failure decides the status.
 */
#include "standins/cloud/iot/IotService.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace standins::cloud::iot {

IotService::IotService(const std::filesystem::path& readings) {
  std::ifstream in(readings);
  if (!in) throw std::runtime_error("IoT stand-in: cannot read " + readings.string());
  std::stringstream text;
  text << in.rdbuf();
  Json data;
  try {
    data = Json::parse(text.str());
  } catch (const std::exception& e) {
    // Rethrown with the path, since the parser's own message does not name the file.
    throw std::runtime_error("IoT stand-in: " + readings.string() + " is not JSON: " + e.what());
  }
  if (!data.is_object() || !data.contains("token") || !data["token"].is_string())
    throw std::runtime_error("IoT stand-in: " + readings.string() + ": \"token\" must be a text");
  if (!data.contains("devices") || !data["devices"].is_object())
    throw std::runtime_error("IoT stand-in: " + readings.string() + ": \"devices\" must be an object");
  token_ = data["token"].get<std::string>();
  for (const auto& [device, reply] : data["devices"].items())
    devices_[device] = reply;
  kit_.OnUnmatched([this](const kit::KitRequest& request) { return Serve(request); });
}

IotService::~IotService() {
  Stop();
}

std::filesystem::path IotService::DefaultReadings() {
  return std::filesystem::path(VESSA_SOURCE_DIR) / "assets" / "site" / "iot.json";
}

void IotService::Start() {
  kit_.Start();
}

void IotService::Stop() {
  kit_.Stop();
}

std::string IotService::baseUrl() const {
  return kit_.Url(kBasePath);
}

std::string IotService::token() const {
  std::lock_guard lock(mutex_);
  return token_;
}

void IotService::SetToken(std::string token) {
  std::lock_guard lock(mutex_);
  token_ = std::move(token);
}

void IotService::SetDevice(const std::string& device, Json reply) {
  std::lock_guard lock(mutex_);
  devices_[device] = std::move(reply);
}

kit::KitResponse IotService::Serve(const kit::KitRequest& request) {
  if (request.method != "GET") return kit::KitResponse::Json(R"({"error":"method not allowed"})", 405);
  const std::string base = kBasePath;
  if (request.path.compare(0, base.size(), base) != 0)
    return kit::KitResponse::Json(R"({"error":"no such service"})", 404);
  // Everything behind the base path is the device key, compared exactly and without
  // percent-decoding.
  const std::string device = request.path.substr(base.size());
  // Held until the answer is built, because the reply below is a reference into devices_ that
  // SetDevice could overwrite.
  std::lock_guard lock(mutex_);
  const std::optional<std::string> token = request.header("token");
  // Tested before the device, so a wrong token gets 401 even for an unknown device.
  if (!token || *token != token_) return kit::KitResponse::Json(R"({"error":"invalid token"})", 401);
  const auto found = devices_.find(device);
  if (found == devices_.end()) return kit::KitResponse::Json(R"({"error":"no such device"})", 404);
  const Json& reply = found->second;
  // A reply stored as a text is sent as it stands, without added quotes, which lets a device
  // answer with a body of any form; other values are serialised.
  return kit::KitResponse::Json(reply.is_string() ? reply.get<std::string>() : reply.dump());
}

}  // namespace standins::cloud::iot
