/*
 * Requests a sign's readings and writes the reply into its text labels. Start and Show hand an
 * address to LoadIotInfo, which has RequestUrl check it before the token is attached, and the
 * answer's callback passes the body to DealIotInfo. That method picks fields by the reply's type
 * and writes through SetLabel, which notes a label's first text as its placeholder before changing
 * it. Values that can't be shown throw, and DealIotInfo catches that, so the labels written before
 * the bad value keep their new texts.
 */
#include "ui/IotControl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "platform/io/NumberText.h"
#include "platform/render/TextMesh.h"
#include "world/ResourceManager.h"

using platform::engine::Handle;
using platform::engine::Transform;
using Json = nlohmann::json;

namespace {

// The pieces that RequestUrl compares. Scheme and host ignore case and are lowered for that; the
// path keeps its case, since it may matter to the server.
struct UrlParts {
  std::string scheme;     // lower case
  std::string authority;  // host and port as written, host part lower case
  std::string host;       // lower case, without the port
  std::string path;       // from the first "/" on (query and fragment cut off), "/" when empty
};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 can be in a plain char.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Cuts an absolute address at "://" and at the first "/", "?" or "#" after it, without decoding
// anything. None when the scheme or the authority is empty. With the port 8443 and the path
// "/Api?x=1", the authority keeps ":8443", the host loses it and the path is "/Api".
std::optional<UrlParts> Split(const std::string& url) {
  const auto colon = url.find("://");
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  UrlParts parts;
  parts.scheme = Lower(url.substr(0, colon));
  const std::size_t start = colon + 3;
  const std::size_t end = url.find_first_of("/?#", start);
  parts.authority = Lower(url.substr(start, end == std::string::npos ? std::string::npos : end - start));
  if (parts.authority.empty()) return std::nullopt;
  const std::size_t portAt = parts.authority.rfind(':');
  parts.host = portAt == std::string::npos ? parts.authority : parts.authority.substr(0, portAt);
  // When "?" or "#" follows the authority directly there is no path, and the default "/" below
  // applies.
  if (end != std::string::npos && url[end] == '/') {
    const std::size_t pathEnd = url.find_first_of("?#", end);
    parts.path = url.substr(end, pathEnd == std::string::npos ? std::string::npos : pathEnd - end);
  }
  if (parts.path.empty()) parts.path = "/";
  return parts;
}

// A path segment that a server may resolve as "." or "..", also when its points are percent-encoded.
bool HasDotSegment(const std::string& path) {
  std::size_t at = 0;
  // The last segment sets `next` to the path's size and `at` to one more, which ends the loop.
  // With "<=" the empty segment after a closing "/" is visited too.
  while (at <= path.size()) {
    std::size_t next = path.find('/', at);
    if (next == std::string::npos) next = path.size();
    std::string segment = Lower(path.substr(at, next - at));
    // The segment is already in lower case, so "%2E" is found as well: "%2e%2E" becomes "..". A
    // replacement shortens the text, so the loop ends.
    for (std::size_t p = segment.find("%2e"); p != std::string::npos; p = segment.find("%2e"))
      segment.replace(p, 3, ".");
    if (segment == "." || segment == "..") return true;
    at = next + 1;
  }
  return false;
}

// Returns false so that a check can give its reason and fail in one statement; `why` may be null.
bool Refuse(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

// https, or http to the loopback address only.
bool SecureScheme(const UrlParts& parts, const std::string& what, std::string* why) {
  // The host is compared as text, so http to another name of the loopback address, such as
  // "localhost", is refused.
  if (parts.scheme == "https") return true;
  if (parts.scheme == "http" && parts.host == "127.0.0.1") return true;
  return Refuse(why, what + " is neither https nor http to 127.0.0.1");
}

}  // namespace

void IotControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("IotControl"))
    registry.Register<IotControl>("IotControl").Field("url", &IotControl::url);
}

// Checks the base address first, then resolves `address` against it and parses the result again,
// so the tests below see the very address that is requested. The returned text is the resolved
// address as written, not a normalised form.
std::optional<std::string> IotControl::RequestUrl(const std::string& address, std::string* why) {
  const auto config = ResourceManager::m_GameConfig;
  const std::string base = config ? config->IotServiceUrl : std::string();
  if (base.empty()) {
    Refuse(why, "the configuration names no IoT service (IotServiceUrl)");
    return std::nullopt;
  }
  const auto baseParts = Split(base);
  if (!baseParts) {
    Refuse(why, "the IoT service address " + base + " is not an absolute address");
    return std::nullopt;
  }
  if (!SecureScheme(*baseParts, "the IoT service address", why)) return std::nullopt;
  std::string full = address;
  if (address.find("://") == std::string::npos) {
    // Relative to the base address: one "/" between them.
    std::string tail = address;
    // Leading slashes go so that "/room/1" stays below the base path instead of starting at the
    // host's root: a base path "/iot" gives "/iot/room/1".
    while (!tail.empty() && tail.front() == '/')
      tail.erase(tail.begin());
    full = base + (base.back() == '/' ? "" : "/") + tail;
  }
  const auto parts = Split(full);
  if (!parts) {
    Refuse(why, "the address " + address + " is not an address");
    return std::nullopt;
  }
  // What stands before "@" is not the host. It is refused here even if both addresses carry the
  // same user information, which the comparison of authorities below would accept.
  if (parts->authority.find('@') != std::string::npos ||
      baseParts->authority.find('@') != std::string::npos) {
    Refuse(why, "the address " + address + " carries user information");
    return std::nullopt;
  }
  if (!SecureScheme(*parts, "the address " + address, why)) return std::nullopt;
  std::string basePath = baseParts->path;
  // The closing "/" makes the prefix test end at a segment boundary: for the base path "/iot",
  // "/iot/a" passes and "/iotx" does not. The base path itself passes through the equality test.
  if (basePath.back() != '/') basePath += '/';
  const bool samePath =
      parts->path == baseParts->path || parts->path.compare(0, basePath.size(), basePath) == 0;
  // Authorities are compared as text, so a port written out in one address and left out in the
  // other counts as a difference, even if it is the scheme's default.
  if (parts->scheme != baseParts->scheme || parts->authority != baseParts->authority || !samePath) {
    Refuse(why, "the address " + address + " lies outside the IoT service " + base);
    return std::nullopt;
  }
  // The prefix test can't replace this one: "/iot/../x" starts with "/iot/" but may resolve to a
  // path outside it.
  if (HasDotSegment(parts->path)) {
    Refuse(why, "the address " + address + " has a \".\" or \"..\" path segment");
    return std::nullopt;
  }
  return full;
}

// Uses characters 4 to 11: the year is dropped and whatever follows the minutes is ignored.
// "000012312359" gives "12.31 23:59". The length is checked, but not that the characters are
// digits.
std::string IotControl::ConvertTime(const std::string& time) {
  if (time.size() < 12)
    throw std::invalid_argument("the time text \"" + time + "\" is shorter than yyyyMMddHHmm");
  return time.substr(4, 2) + "." + time.substr(6, 2) + " " + time.substr(8, 2) + ":" + time.substr(10, 2);
}

// Numbers and numeric texts take the same path: 23.456 gives "23" with no decimals and "23.46"
// with two. Infinity and NaN are refused before formatting, which would otherwise put "inf" or
// "nan" on the sign.
std::string IotControl::Reading(const Json& value, int decimals) {
  std::optional<double> number;
  if (value.is_number()) {
    number = value.get<double>();
  } else if (value.is_string()) {
    number = platform::io::NumberText::ParseDouble(value.get<std::string>());
  }
  if (!number || !std::isfinite(*number))
    throw std::invalid_argument("the reading " + value.dump() + " is not a number");
  // fmt without a locale: "." whatever the process locale.
  return fmt::format("{:.{}f}", *number, decimals);
}

void IotControl::Start() {
  if (!url.empty()) LoadIotInfo(url);
}

// The language flag is read anew at each enabling, and one child of the pair is switched off as
// the other is switched on.
void IotControl::OnEnable() {
  const bool english = ResourceManager::IsEnglishVersion;
  ShowChild("wendu1", !english);
  ShowChild("wendu2", english);
}

void IotControl::Show(const std::string& httpUrl) {
  if (!httpUrl.empty()) LoadIotInfo(httpUrl);
}

void IotControl::LoadIotInfo(const std::string& address) {
  std::string why;
  // This check must stay ahead of the headers and the request, because the token travels in a
  // header to whatever address is used.
  const std::optional<std::string> target = RequestUrl(address, &why);
  if (!target) {
    VireLog::LogError("IotControl LoadIotInfo error: the token is not sent: " + why);
    return;
  }
  const auto config = ResourceManager::m_GameConfig;
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"token", config ? config->IotToken : std::string()}, {"Content-Type", "application/json"}};
  VireLog::Log("iot data send url: " + *target);
  ResourceManager* hub = ResourceManager::Instance();
  if (!hub) return;
  // The answer can arrive after the sign is gone, so the callback holds a handle and tests it
  // instead of capturing `this`.
  hub->HttpGet(*target, headers, [self = Handle<IotControl>(this)](bool success, const std::string& text) {
    // A failed request, and an answer without a body (the hub's "empty answer: status N", reported as a
    // failure), leave the labels as they are. A successful body is the service's own text whatever it
    // starts with: it is read, not taken for the hub's marker.
    if (!success || text.empty()) return;
    if (IotControl* control = self.get()) control->DealIotInfo(text);
  });
}

platform::render::TextMesh& IotControl::Label(const char* child) {
  Transform* found = transform().Find(child);
  if (!found) throw std::runtime_error(std::string("the label \"") + child + "\" is missing");
  auto* label = found->gameObject().GetComponent<platform::render::TextMesh>();
  if (!label) throw std::runtime_error(std::string("\"") + child + "\" has no text");
  // try_emplace leaves an existing entry alone, so a later call can't replace the placeholder with
  // a reading. It has to run before the caller changes the text.
  placeholders_.try_emplace(child, label->text);  // the first time: what the template put there
  return *label;
}

void IotControl::SetLabel(const char* child, const std::optional<std::string>& text) {
  platform::render::TextMesh& label = Label(child);
  // The lookup can't miss, because Label has just made sure of an entry for this child.
  label.text = text ? *text : placeholders_.find(std::string_view(child))->second;
}

void IotControl::ShowChild(const char* child, bool on) {
  if (Transform* found = transform().Find(child)) found->gameObject().SetActive(on);
}

namespace {

// The "type" of a reply: a string as it is, any other value as JSON (which names no known type).
std::string TextOf(const Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// None for a null value (the service has no reading), else what `text` makes of the value.
template <class ToText>
std::optional<std::string> UnlessNull(const Json& value, ToText text) {
  // Null is sorted out before `text` runs, since both Reading and LabelText throw for it.
  if (value.is_null()) return std::nullopt;
  return text(value);
}

}  // namespace

std::string IotControl::LabelText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  // null, an object, an array or a truth value is no reading: the sign would show "null" or JSON.
  throw std::invalid_argument("the value " + value.dump() + " is neither a number nor a text");
}

// A missing field and a null field differ: a missing one leaves its label untouched, while null
// puts the placeholder back. Labels are written as the fields are read, so a failure halfway does
// not undo the earlier ones.
void IotControl::DealIotInfo(const std::string& text) {
  VireLog::Log("iot msg receive: " + text);
  const auto reading = [](int decimals) {
    return [decimals](const Json& v) { return Reading(v, decimals); };
  };
  const auto time = [](const Json& v) { return ConvertTime(LabelText(v)); };
  try {
    const Json reply = platform::io::Json::Parse(text);
    // A reply that is no object or has no type is dropped without a log line of its own; the
    // received text has been logged above.
    if (!reply.is_object() || !reply.contains("type")) return;
    const std::string type = TextOf(reply.at("type"));
    if (type == "officebuilding") {
      if (!reply.contains("officeBuilding")) return;
      const Json& building = reply.at("officeBuilding");
      if (building.contains("environment")) {
        const Json& environment = building.at("environment");
        // JSON key, label child and decimals. Formaldehyde keeps two decimals, so 0.034 shows
        // "0.03"; the others are rounded to whole numbers. The order counts on failure: an
        // unreadable humidity stops the reply after Temperature has been written.
        static const std::pair<const char*, std::pair<const char*, int>> kReadings[] = {
            {"temperature", {"Temperature", 0}},
            {"humidity", {"Humidity", 0}},
            {"formaldehyde", {"Formaldehyde", 2}},
            {"pm2d5", {"PM2Dot5", 0}},
            {"pm10", {"PM10", 0}}};
        for (const auto& [key, label] : kReadings)
          if (environment.contains(key))
            SetLabel(label.first, UnlessNull(environment.at(key), reading(label.second)));
      }
      if (building.contains("realTimePeopleNum"))
        SetLabel("Nop", UnlessNull(building.at("realTimePeopleNum"), LabelText));
    } else if (type == "meetingroom") {
      if (reply.contains("name")) SetLabel("RoomName", UnlessNull(reply.at("name"), LabelText));
      if (!reply.contains("meetingRoom")) return;
      const Json& room = reply.at("meetingRoom");
      if (room.contains("environment")) {
        const Json& environment = room.at("environment");
        if (environment.contains("temperature"))
          SetLabel("Temperature", UnlessNull(environment.at("temperature"), reading(0)));
        if (environment.contains("humidity"))
          SetLabel("Humidity", UnlessNull(environment.at("humidity"), reading(0)));
      }
      if (room.contains("schedules")) {
        const Json& schedules = room.at("schedules");
        // Throwing ends the reply in the catch below: the room name and readings written above
        // stay, and the people count further down is not reached.
        if (!schedules.is_array() || schedules.empty())
          throw std::out_of_range("the meeting room has no scheduled meeting");
        const Json& first = schedules.at(0);
        // at() throws when a key is missing, so a meeting needs its topic and both times present,
        // though they may be null.
        SetLabel("Description", UnlessNull(first.at("topic"), LabelText));
        // Both times are read (either may fail the reply); without one of them the meeting has no time.
        const std::optional<std::string> start = UnlessNull(first.at("startTime"), time);
        const std::optional<std::string> end = UnlessNull(first.at("endTime"), time);
        // Two times give a text such as "12.31 09:00-12.31 10:30"; if either is null, the
        // placeholder shows.
        SetLabel("Time", start && end ? std::optional<std::string>(*start + "-" + *end) : std::nullopt);
      }
      if (room.contains("realTimePeopleNum"))
        SetLabel("Nop", UnlessNull(room.at("realTimePeopleNum"), LabelText));
    }
  } catch (const std::exception& e) {
    // Parse errors, wrong JSON types, unreadable values and missing labels end here as one log
    // line, so they don't escape into the request's callback.
    VireLog::Log(std::string("parse iot info error: ") + e.what());
  }
}
