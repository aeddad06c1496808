// The IoT sign's reading of the IoT service's answer: `IotControl::DealIotInfo` on a sign with every label,
// as the answer handler hands it a body.
//
// What must hold: the reader never throws out of the handler; an answer that is not JSON, has no "type" or
// another type changes no label; an office building never writes the room texts ("RoomName",
// "Description", "Time"), a meeting room never the office readings ("Formaldehyde", "PM2Dot5", "PM10"); a
// reading label, when written, holds a finite number with its decimals ("." as the point); "Time", when
// written, holds two converted times ("MM.dd HH:mm-MM.dd HH:mm" in shape); an empty or missing schedule
// list leaves "Description", "Time" and "Nop" as they were.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/support/FuzzCheck.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/TextMesh.h"
#include "ui/IotControl.h"

namespace {

using Json = nlohmann::json;
using platform::engine::SceneObject;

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
  const std::string text = vessa::fuzz::Text(data, size);
  vessa::fuzz::FreshApp app(true);
  auto sign = SceneObject::Create("iot_sign");
  for (const char* name : kLabels) {
    auto label = SceneObject::Create(name);
    label->transform().SetParent(&sign->transform(), false);
    label->AddComponent<platform::render::TextMesh>().text = kUnset;
  }
  IotControl& control = sign->AddComponent<IotControl>();
  try {
    control.DealIotInfo(text);
  } catch (...) {
    FUZZ_REQUIRE(false, "a failure on the way is logged, never thrown out of the answer handler");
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
