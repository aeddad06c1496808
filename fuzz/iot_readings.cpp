// The IoT sign's reading of the IoT service's answer: `IotControl::DealIotInfo` on a sign with every label,
// as the answer handler hands it a body. Input: a byte choosing the way, then the answer. For one way in
// four the answer is served by a loopback server with the status the byte gives (200 twice as often as 500 or
// 404), and the sign asks for it on its first frame through the resource hub, as it does in a visit;
// otherwise the answer goes straight to the reader (many more inputs a second).
//
// What must hold: the reader never throws out of the handler; an answer that is not JSON, has no "type" or
// another type changes no label; an office building never writes the room texts ("RoomName",
// "Description", "Time"), a meeting room never the office readings ("Formaldehyde", "PM2Dot5", "PM10"); a
// reading label, when written, holds a finite number with its decimals ("." as the point); "Time", when
// written, holds two converted times ("MM.dd HH:mm-MM.dd HH:mm" in shape); an empty or missing schedule
// list leaves "Description", "Time" and "Nop" as they were. Served: an answer other than a 200 with a body
// (the hub's "empty answer: status N" included) reaches no reader and changes nothing; a 200 with a body
// is read exactly once, with the token sent.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "foundation/VireLog.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/LoopbackServer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/HttpClient.h"
#include "platform/render/TextMesh.h"
#include "standins/cloud/kit/CloudKit.h"
#include "ui/IotControl.h"
#include "world/ResourceManager.h"

namespace {

using Json = nlohmann::json;
using platform::engine::SceneObject;
using standins::cloud::kit::CloudKit;
using standins::cloud::kit::KitResponse;

constexpr const char* kDevicePath = "/iot/v1/officebuilding/hall";
constexpr const char* kToken = "fuzz-iot-token";

constexpr const char* kLabels[] = {"Temperature", "Humidity", "Formaldehyde", "PM2Dot5", "PM10",
                                   "Nop",         "RoomName", "Description",  "Time"};
constexpr const char* kUnset = "\x01unset";  // no answer can make a label read this (JSON has no raw 0x01)

// "-"? digits, then "." and exactly `decimals` digits when decimals > 0.
bool ReadingText(const std::string& text, int decimals) {
  std::size_t at = text.size() > 0 && text[0] == '-' ? 1 : 0;
  const std::size_t digits = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
    ++at;
  if (at == digits) return false;
  if (decimals == 0) return at == text.size();
  if (at >= text.size() || text[at] != '.') return false;
  return text.size() - at - 1 == static_cast<std::size_t>(decimals) &&
         std::all_of(text.begin() + static_cast<long>(at) + 1, text.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Two times of 11 bytes each ("MM.dd HH:mm" in shape: the point, blank and colon at their places).
bool TimeText(const std::string& text) {
  if (text.size() != 23 || text[11] != '-') return false;
  for (std::size_t start : {std::size_t{0}, std::size_t{12}})
    if (text[start + 2] != '.' || text[start + 5] != ' ' || text[start + 8] != ':') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool served = (data[0] & 3) == 3;
  const int statuses[] = {200, 200, 500, 404};
  const int status = statuses[(data[0] >> 2) & 3];
  const std::string text = vessa::fuzz::Text(data + 1, size - 1);
  if (served) {
    vessa::fuzz::LoopbackServer().ClearRequests();
    vessa::fuzz::LoopbackServer().Respond("GET", kDevicePath, KitResponse::Text(text, status));
  }
  vessa::fuzz::FreshApp app(true);
  auto sign = SceneObject::Create("iot_sign");
  for (const char* name : kLabels) {
    auto label = SceneObject::Create(name);
    label->transform().SetParent(&sign->transform(), false);
    label->AddComponent<platform::render::TextMesh>().text = kUnset;
  }
  IotControl& control = sign->AddComponent<IotControl>();
  if (served) {
    auto config = std::make_shared<ResourceManager::GameConfig>();
    config->IotServiceUrl = vessa::fuzz::LoopbackServer().Url("/iot/v1/");
    config->IotToken = kToken;
    ResourceManager::m_GameConfig = config;
    ResourceManager::Instance();
    VireLog::m_UseLog = true;
    std::mutex logMutex;
    int reads = 0;
    const int subscription = platform::engine::EngineLog::Global().Subscribe(
        [&](const std::string& message, const std::string&, platform::engine::LogType) {
          std::lock_guard lock(logMutex);
          if (message.rfind("iot msg receive: ", 0) == 0) ++reads;
        });
    control.url = "officebuilding/hall";
    // Frames until the request was decided and its completion handed over (or 5 s passed).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    app.engine().RunFrame();
    while (std::chrono::steady_clock::now() < deadline &&
           (vessa::fuzz::LoopbackServer().requestCount() == 0 ||
            platform::io::HttpClient::PendingInProcess() > 0)) {
      app.engine().RunFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (int i = 0; i < 3; ++i)
      app.engine().RunFrame();
    platform::engine::EngineLog::Global().Unsubscribe(subscription);
    FUZZ_REQUIRE(vessa::fuzz::LoopbackServer().requestCount() == 1, "the sign asks the service once");
    bool tokenSent = false;
    const auto requests = vessa::fuzz::LoopbackServer().requests();
    for (const auto& [name, value] : requests.at(0).headers)
      if (name == "token") tokenSent = value == kToken;
    FUZZ_REQUIRE(tokenSent, "the request carries the token");
    const bool readable = status == 200 && !text.empty();
    std::lock_guard lock(logMutex);
    FUZZ_REQUIRE(reads == (readable ? 1 : 0), "a 200 with a body is read once, any other answer never");
  } else {
    try {
      control.DealIotInfo(text);
    } catch (...) {
      FUZZ_REQUIRE(false, "a failure on the way is logged, never thrown out of the answer handler");
    }
  }
  std::map<std::string, std::string> shown;
  for (const char* name : kLabels) {
    const std::string value =
        sign->transform().Find(name)->gameObject().GetComponent<platform::render::TextMesh>()->text;
    if (value != kUnset) shown[name] = value;
  }

  // What kind of answer it was, read apart from the sign.
  const Json reply = Json::parse(text, nullptr, false);
  std::string type;
  if (served && status != 200) {
    FUZZ_REQUIRE(shown.empty(), "an answer that is not a success changes nothing");
    return 0;
  }
  if (!reply.is_discarded() && reply.is_object() && reply.contains("type"))
    type = reply["type"].is_string() ? reply["type"].get<std::string>() : reply["type"].dump();
  if (type != "officebuilding" && type != "meetingroom") {
    FUZZ_REQUIRE(shown.empty(),
                 "an answer that is not JSON, without a type or of another type changes nothing");
    return 0;
  }
  const char* notMine[3];
  if (type == "officebuilding") {
    notMine[0] = "RoomName", notMine[1] = "Description", notMine[2] = "Time";
  } else {
    notMine[0] = "Formaldehyde", notMine[1] = "PM2Dot5", notMine[2] = "PM10";
  }
  for (const char* name : notMine)
    FUZZ_REQUIRE(shown.count(name) == 0, type + " writes no \"" + name + "\"");
  for (const auto& [name, value] : shown) {
    if (name == "Temperature" || name == "Humidity" || name == "PM2Dot5" || name == "PM10")
      FUZZ_REQUIRE(ReadingText(value, 0), "\"" + name + "\" shows a whole number, not \"" + value + "\"");
    if (name == "Formaldehyde")
      FUZZ_REQUIRE(ReadingText(value, 2), "\"Formaldehyde\" shows two decimals, not \"" + value + "\"");
    if (name == "Time")
      FUZZ_REQUIRE(TimeText(value), "\"Time\" shows two converted times, not \"" + value + "\"");
  }
  if (type == "meetingroom" && reply.contains("meetingRoom")) {
    const Json& room = reply["meetingRoom"];
    if (room.is_object() && room.contains("schedules") &&
        (!room["schedules"].is_array() || room["schedules"].empty()))
      for (const char* name : {"Description", "Time", "Nop"})
        FUZZ_REQUIRE(shown.count(name) == 0, std::string("no scheduled meeting leaves \"") + name + "\"");
  }
  return 0;
}
