#include "foundation/CloudServiceApi.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/SceneObject.h"
#include "platform/host/HostValue.h"
#include "platform/io/Base64.h"
#include "platform/io/HttpClient.h"
#include "platform/io/HttpRequest.h"
#include "platform/io/HttpResult.h"
#include "platform/io/Json.h"
#include "platform/io/NumberText.h"
#include "world/ResourceManager.h"

namespace {

using platform::io::Json;
using platform::io::ordered_json;

constexpr const char* kMask = "******";

// The compact text of a leaf (or a key). Texts from the host or from callers may hold bytes that are no
// UTF-8; they must not stop a request.
void AppendLeaf(const ordered_json& value, std::string& out) {
  out += value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// A long text of the Base64 alphabet only (an image or mask of a localisation request) needs no escaping:
// it is written as it is, instead of through the serialiser's per-character escaping.
bool IsPlainBase64(const std::string& text) {
  constexpr std::size_t kLong = 1024;
  if (text.size() < kLong) return false;
  static const auto kAlphabet = [] {
    std::array<bool, 256> table{};
    for (unsigned char c = 'A'; c <= 'Z'; ++c)
      table[c] = true;
    for (unsigned char c = 'a'; c <= 'z'; ++c)
      table[c] = true;
    for (unsigned char c = '0'; c <= '9'; ++c)
      table[c] = true;
    table['+'] = table['/'] = table['='] = true;
    return table;
  }();
  bool plain = true;
  for (const char c : text)
    plain &= kAlphabet[static_cast<unsigned char>(c)];
  return plain;
}

void AppendJson(const ordered_json& value, std::string& out);

void AppendText(const ordered_json& value, std::string& out) {
  if (const auto* text = value.get_ptr<const std::string*>(); text && IsPlainBase64(*text)) {
    out += '"';
    out += *text;
    out += '"';
  } else {
    AppendLeaf(value, out);
  }
}

// `"key":` of an object's member, after a comma unless it is the object's first (`first` then turns false).
void AppendKey(const std::string& key, bool& first, std::string& out) {
  if (!first) out += ',';
  first = false;
  AppendLeaf(ordered_json(key), out);
  out += ':';
}

void AppendBase64Member(const CloudServiceApi::Base64Member& member, bool& first, std::string& out) {
  AppendKey(member.key, first, out);
  out += '"';
  if (member.bytes) platform::io::Base64::AppendTo(*member.bytes, out);
  out += '"';
}

// An object's members, then those of `extra` that belong to it (`object` names it in its parent; null for
// objects that take none).
void AppendObject(const ordered_json& value, const std::string* object,
                  const CloudServiceApi::Base64Members& extra, std::string& out) {
  out += '{';
  bool first = true;
  for (const auto& [key, member] : value.items()) {
    AppendKey(key, first, out);
    AppendJson(member, out);
  }
  if (object) {
    for (const CloudServiceApi::Base64Member& member : extra)
      if (member.object == *object) AppendBase64Member(member, first, out);
  }
  out += '}';
}

void AppendJson(const ordered_json& value, std::string& out) {
  if (value.is_object()) {
    AppendObject(value, nullptr, {}, out);
  } else if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const ordered_json& element : value) {
      if (!first) out += ',';
      first = false;
      AppendJson(element, out);
    }
    out += ']';
  } else {
    AppendText(value, out);
  }
}

// A payload object with `extra` written into its member objects; an object named by `extra` that the
// payload lacks is made at the end, as setting payload[object][key] would make it.
void AppendPayload(const ordered_json& payload, const CloudServiceApi::Base64Members& extra,
                   std::string& out) {
  out += '{';
  bool first = true;
  for (const auto& [key, member] : payload.items()) {
    AppendKey(key, first, out);
    if (member.is_object()) {
      AppendObject(member, &key, extra, out);
    } else {
      AppendJson(member, out);
    }
  }
  std::vector<std::string> made;
  for (const CloudServiceApi::Base64Member& member : extra) {
    if (payload.contains(member.object) || std::find(made.begin(), made.end(), member.object) != made.end())
      continue;
    made.push_back(member.object);
    AppendKey(member.object, first, out);
    AppendObject(ordered_json::object(), &member.object, extra, out);
  }
  out += '}';
}

// About the length of the compact text of `value`: exact for texts without escapes (a localisation's
// Base64 image and mask, most of a body), a little over for numbers. The body is reserved once: grown by
// doubling, a body of an HD image's Base64 would be copied and mapped afresh several times.
std::size_t TextSize(const ordered_json& value) {
  if (value.is_object()) {
    std::size_t size = 2;
    for (const auto& [key, member] : value.items())
      size += key.size() + 4 + TextSize(member);
    return size;
  }
  if (value.is_array()) {
    std::size_t size = 2;
    for (const ordered_json& element : value)
      size += TextSize(element) + 1;
    return size;
  }
  if (const auto* text = value.get_ptr<const std::string*>()) return text->size() + 2;
  return 24;
}

std::size_t TextSize(const CloudServiceApi::Base64Members& members) {
  std::size_t size = 0;
  for (const CloudServiceApi::Base64Member& member : members) {
    size += member.object.size() + member.key.size() + 10;
    if (member.bytes) size += platform::io::Base64::EncodedSize(member.bytes->size());
  }
  return size;
}

// The compact JSON text of `value`, the same bytes as the serialiser writes.
std::string DumpJson(const ordered_json& value) {
  std::string out;
  out.reserve(TextSize(value));
  AppendJson(value, out);
  return out;
}

std::string ExceptionText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

// Where a value written without quotes ends: at white space, a control character or a separator.
bool EndsBareValue(char c) {
  return static_cast<unsigned char>(c) <= ' ' ||
         std::string_view(",;&\"'<>{}[]()\\").find(c) != std::string_view::npos;
}

// Where the value that starts at `at` ends: a JSON string up to its closing quote (escapes honoured), a
// string of JSON text embedded in a JSON string (opened by \") up to the next \", a single-quoted text up
// to its quote, anything else up to EndsBareValue. A value cut off runs to the end of the text. `begin` is
// where the value itself starts (after an opening quote).
std::size_t ValueEnd(std::string_view text, std::size_t at, std::size_t& begin) {
  const std::size_t n = text.size();
  if (text.substr(at, 2) == "\\\"") {
    begin = at + 2;
    const std::size_t close = text.find("\\\"", begin);
    return close == std::string_view::npos ? n : close;
  }
  if (at < n && text[at] == '"') {
    begin = at + 1;
    std::size_t p = begin;
    while (p < n && text[p] != '"')
      p += text[p] == '\\' ? 2 : 1;
    return std::min(p, n);
  }
  if (at < n && text[at] == '\'') {
    begin = at + 1;
    const std::size_t close = text.find('\'', begin);
    return close == std::string_view::npos ? n : close;
  }
  begin = at;
  std::size_t p = at;
  while (p < n && !EndsBareValue(text[p]))
    ++p;
  return p;
}

// `text` with the value after every "signature" key masked, whatever the text around it: a JSON member
// (also in broken or cut-off JSON, or in JSON text embedded in a string) or a "signature=" /
// "signature: " pair. The key is matched without regard to case; a value that is empty or null stays.
// Each value masked is added to `found`.
std::string MaskSignatureValues(std::string_view text, std::vector<std::string>& found) {
  static constexpr std::string_view kKey = "signature";
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::string out;
  std::size_t copied = 0;  // text before this offset is in `out`
  for (std::size_t at = 0; at + kKey.size() <= text.size();) {
    std::size_t k = 0;
    while (k < kKey.size() && lower(text[at + k]) == kKey[k])
      ++k;
    if (k < kKey.size()) {
      ++at;
      continue;
    }
    std::size_t p = at + kKey.size();
    if (text.substr(p, 2) == "\\\"") {
      p += 2;
    } else if (p < text.size() && (text[p] == '"' || text[p] == '\'')) {
      ++p;
    }
    while (p < text.size() && IsSpace(text[p]))
      ++p;
    if (p >= text.size() || (text[p] != ':' && text[p] != '=')) {
      at += kKey.size();
      continue;
    }
    ++p;
    while (p < text.size() && IsSpace(text[p]))
      ++p;
    std::size_t begin = p;
    const std::size_t end = ValueEnd(text, p, begin);
    const std::string_view value = text.substr(begin, end - begin);
    if (!value.empty() && value != "null") {
      found.emplace_back(value);
      out.append(text.substr(copied, begin - copied));
      out += kMask;
      copied = end;
    }
    at = std::max(end, at + kKey.size());
  }
  out.append(text.substr(copied));
  return out;
}

// `text` with every occurrence of a known signature masked, built in one pass over the text: the known
// values are matched all at once (Aho-Corasick), so an answer of megabytes with many values in it costs
// time in proportion to its length. Occurrences that overlap are masked as one stretch.
std::string MaskKnown(std::string_view text, const std::vector<std::string>& known) {
  // The trie of the known values; node 0 is the root, an edge is (node, byte) -> node. `longest` is the
  // length of the longest known value that ends at a node, itself or through its failure links.
  std::unordered_map<std::uint64_t, std::uint32_t> edges;
  std::vector<std::uint32_t> parent{0}, depth{0}, fail{0}, longest{0};
  std::vector<unsigned char> byte{0};
  auto edge = [](std::uint32_t node, unsigned char c) { return (std::uint64_t{node} << 8) | c; };
  for (const std::string& value : known) {
    if (value.empty()) continue;
    std::uint32_t node = 0;
    for (const char ch : value) {
      const auto c = static_cast<unsigned char>(ch);
      const auto [it, added] = edges.try_emplace(edge(node, c), static_cast<std::uint32_t>(parent.size()));
      if (added) {
        parent.push_back(node);
        depth.push_back(depth[node] + 1);
        fail.push_back(0);
        longest.push_back(0);
        byte.push_back(c);
      }
      node = it->second;
    }
    longest[node] = depth[node];
  }
  if (parent.size() == 1) return std::string(text);

  // Failure links, shallow nodes first: a node's link is the deepest shallower node that ends the same way.
  const std::uint32_t deepest = *std::max_element(depth.begin(), depth.end());
  std::vector<std::uint32_t> start(deepest + 2, 0);
  for (const std::uint32_t d : depth)
    ++start[d + 1];
  for (std::uint32_t d = 1; d < start.size(); ++d)
    start[d] += start[d - 1];
  std::vector<std::uint32_t> byDepth(parent.size());
  for (std::uint32_t node = 0; node < parent.size(); ++node)
    byDepth[start[depth[node]]++] = node;
  // Follows the edge of `c` from `node`, falling back along the failure links; the root when none has it.
  auto step = [&](std::uint32_t node, unsigned char c) {
    for (;;) {
      if (const auto it = edges.find(edge(node, c)); it != edges.end()) return it->second;
      if (node == 0) return std::uint32_t{0};
      node = fail[node];
    }
  };
  for (const std::uint32_t node : byDepth) {
    if (depth[node] < 2) continue;  // the root and its children fall back to the root
    fail[node] = step(fail[parent[node]], byte[node]);
    if (longest[node] == 0) longest[node] = longest[fail[node]];
  }

  // The stretches to mask, [begin, end) in order; a match that overlaps earlier stretches joins them.
  std::vector<std::pair<std::size_t, std::size_t>> stretches;
  std::uint32_t state = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    state = step(state, static_cast<unsigned char>(text[i]));
    if (longest[state] == 0) continue;
    std::size_t begin = i + 1 - longest[state];
    while (!stretches.empty() && stretches.back().second > begin) {
      begin = std::min(begin, stretches.back().first);
      stretches.pop_back();
    }
    stretches.emplace_back(begin, i + 1);
  }
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (const auto& [begin, end] : stretches) {
    out.append(text.substr(copied, begin - copied));
    out += kMask;
    copied = end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

CloudServiceApi::CloudServiceApi() = default;
CloudServiceApi::~CloudServiceApi() = default;

CloudServiceApi* CloudServiceApi::Instance() {
  if (CloudServiceApi* live = instance_.get()) return live;
  auto object = platform::engine::SceneObject::Create("CloudServiceApi");
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  CloudServiceApi& added = object->AddComponent<CloudServiceApi>();
  instance_ = platform::engine::Handle<CloudServiceApi>(&added);
  return &added;
}

void CloudServiceApi::ResetStatics() {
  appId = kInitialAppId;
  packageName = kInitialPackageName;
  packageVersion = kInitialPackageVersion;
  zelkVersion = kInitialZelkVersion;
  romVersion = kInitialRomVersion;
  androidVersion = kInitialAndroidVersion;
  terminalType = kInitialTerminalType;
  scene = kInitialScene;
  lang = kInitialLang;
  homeCountry = kInitialHomeCountry;
  requestId = kInitialRequestId;
  apkUuid = kInitialApkUuid;
  requestUrlQuor = kInitialRequestUrlQuor;
  serviceQuor = kInitialServiceQuor;
  serviceVersionQuor = kInitialServiceVersionQuor;
  requestUrlNavi = kInitialRequestUrlNavi;
  serviceNavi = kInitialServiceNavi;
  serviceVersionNavi = kInitialServiceVersionNavi;
  signatureQuor.clear();
  signatureNavi.clear();
  instance_ = {};
}

void CloudServiceApi::Awake() {
  if (!instance_) instance_ = platform::engine::Handle<CloudServiceApi>(this);
}

void CloudServiceApi::OnDestroy() {
  // Requests in flight end with their completion ("client shut down") on the main thread.
  client_.reset();
}

platform::io::HttpClient& CloudServiceApi::client() {
  if (!client_) client_ = std::make_unique<platform::io::HttpClient>();
  return *client_;
}

std::string CloudServiceApi::DEFAULT_QUOR_URL() {
  std::shared_ptr<const ResourceManager::GameConfig> config = ResourceManager::m_GameConfig;
  if (!config) return {};
  return VireSwitch::switchData().cloudService == 1 ? config->CloudServiceUrl : config->CloudServiceUrl2;
}

std::string CloudServiceApi::Authorization() {
  auto config = AndroidBridge::AppConfig();
  if (!config) return {};
  try {
    return config->call("getApiKey").asText();
  } catch (...) {
    VireLog::LogError("CloudServiceApi:: getApiKey error: " + ExceptionText(std::current_exception()));
    return {};
  }
}

void CloudServiceApi::SetMonotonicClock(std::function<double()> secondsNow) {
  monotonic_ = std::move(secondsNow);
}

double CloudServiceApi::MonotonicNow() const {
  if (monotonic_) return monotonic_();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string CloudServiceApi::BuildBody(const Args& args) {
  ordered_json body = ordered_json::object();
  for (const auto& [key, value] : args) {
    if (const auto* text = std::any_cast<std::string>(&value)) {
      body[key] = *text;
    } else if (const auto* chars = std::any_cast<const char*>(&value)) {
      if (*chars) body[key] = std::string(*chars);  // a missing text is no text: left out
    } else if (const auto* json = std::any_cast<ordered_json>(&value)) {
      body[key] = *json;
    } else if (const auto* i = std::any_cast<int>(&value)) {
      body[key] = *i;
    } else if (const auto* d = std::any_cast<double>(&value)) {
      body[key] = *d;
    } else if (const auto* f = std::any_cast<float>(&value)) {
      body[key] = static_cast<double>(*f);
    }
  }
  return DumpJson(body);
}

std::string CloudServiceApi::RedactSignature(const std::string& text, const std::string& sentSignature) {
  std::vector<std::string> found = {signatureQuor, signatureNavi, sentSignature};
  std::string masked = MaskSignatureValues(MaskKnown(text, found), found);
  // A value found after a key may be quoted elsewhere in the line too (a parse error names the bytes it
  // stopped at): it is masked there as well.
  return MaskKnown(masked, found);
}

void CloudServiceApi::RefreshHeaderValues() {
  auto environment = AndroidBridge::AppEnvironment();
  if (!environment) return;  // no host yet: the values stand as they are
  struct Source {
    const char* getter;
    std::string* value;
  };
  const Source sources[] = {{"getAppId", &appId},
                            {"getPackageName", &packageName},
                            {"getPackageVersion", &packageVersion},
                            {"getZelkVersion", &zelkVersion},
                            {"getRomVersion", &romVersion},
                            {"getAndroidVersion", &androidVersion},
                            {"getTerminalType", &terminalType},
                            {"getLang", &lang},
                            {"getHomeCountry", &homeCountry},
                            {"getRequestId", &requestId},
                            {"getApkUuid", &apkUuid}};
  for (const Source& source : sources) {
    // A getter the host lacks or that fails keeps the header's value; the request goes on.
    try {
      std::string answer = environment->call(source.getter).asText();
      *source.value = std::move(answer);
    } catch (...) {
      VireLog::LogError(std::string("CloudServiceApi:: header refresh error: ") + source.getter + ": " +
                        ExceptionText(std::current_exception()));
    }
  }
}

void CloudServiceApi::Get(const std::string& relative_url, Callback callback, const Args& args,
                          const std::string& accessToken, const std::string& deviceId, bool saveLog) {
  UploadFunction(relative_url, std::move(callback), BuildBody(args), accessToken, deviceId, saveLog, "");
}

void CloudServiceApi::UploadFunction(const std::string& relative_url, Callback callback, std::string body,
                                     const std::string& accessToken, const std::string& deviceId,
                                     bool saveLog, const std::string& sentSignature) {
  const std::string url = DEFAULT_QUOR_URL() + relative_url;
  // Every line that shows a body or an answer goes through the mask, on every path: an answer may hold
  // a signature whatever its status, and also when it is cut off or no JSON. With logging off nothing is
  // masked: the mask reads the whole answer.
  auto logMasked = [sentSignature](const std::string& line) {
    if (VireLog::m_UseLog) VireLog::Log(RedactSignature(line, sentSignature));
  };
  try {
    if (saveLog) logMasked("CloudServiceApi:: send url: " + url + " body: " + body);

    // The body is the request's from here (an HD image's Base64 is not copied again).
    platform::io::HttpRequest request = platform::io::HttpRequest::Post(url, std::move(body));
    request.timeoutSeconds = requestTimeoutSeconds;

    RefreshHeaderValues();
    const std::pair<const char*, const std::string*> table[] = {{"appId", &appId},
                                                                {"packageName", &packageName},
                                                                {"packageVersion", &packageVersion},
                                                                {"zelkVersion", &zelkVersion},
                                                                {"romVersion", &romVersion},
                                                                {"androidVersion", &androidVersion},
                                                                {"terminalType", &terminalType},
                                                                {"scene", &scene},
                                                                {"lang", &lang},
                                                                {"homeCountry", &homeCountry},
                                                                {"requestId", &requestId},
                                                                {"apkUuid", &apkUuid}};
    std::string line = "header: ";
    for (const auto& [name, value] : table)
      line += std::string(name) + ": " + *value + "; ";
    line += std::string("Content-Type: ") + kContentType;
    VireLog::Log(line);

    for (const auto& [name, value] : table)
      request.headers.Set(name, *value);
    request.headers.Set("Authorization", Authorization());
    if (!accessToken.empty()) request.headers.Set("Authorization", accessToken);
    if (!deviceId.empty()) request.headers.Set("deviceId", deviceId);
    request.headers.Set("Content-Type", kContentType);

    client().Send(std::move(request), [url, callback, logMasked](const platform::io::HttpResult& result) {
      if (result.succeeded()) {
        logMasked("CloudServiceApi:: receive url: " + url + " msg: " + result.body);
        if (callback) callback(true, result.body);
        return;
      }
      const std::string text = "CloudServiceApi:: receive url: " + url +
                               (result.isNetworkError() ? " network error: " : " http error: ") +
                               result.error + " downloadText: " + result.body;
      logMasked(text);
      if (callback) callback(false, text);
    });
  } catch (...) {
    // The request could not be started; it still ends in one completion, on the main thread, as a
    // network failure.
    const std::string text = "CloudServiceApi:: receive url: " + url +
                             " network error: " + ExceptionText(std::current_exception()) + " downloadText: ";
    logMasked(text);
    platform::engine::Engine::Current().mainThread().Post([callback, text] {
      if (callback) callback(false, text);
    });
  }
}

CloudServiceApi::Service CloudServiceApi::ServiceOf(SignatureType type) {
  if (type == SignatureType::Navi)
    return Service{requestUrlNavi, serviceNavi, serviceVersionNavi, signatureNavi, timeLast_navi, timer_navi};
  return Service{requestUrlQuor, serviceQuor, serviceVersionQuor, signatureQuor, timeLast_quor, timer_quor};
}

void CloudServiceApi::GetSignature(SignatureType type, SignatureCallback callback) {
  Service service = ServiceOf(type);
  const std::string body = BuildBody({{"requestUrl", service.requestUrl},
                                      {"service", service.service},
                                      {"serviceVersion", service.serviceVersion}});
  platform::engine::Handle<CloudServiceApi> self(this);
  UploadFunction(
      kSignaturePath,
      [self, type, callback](bool, const std::string& text) {
        // Whatever the ok flag: a failure's text is no JSON and ends in the parse branch.
        enum class Outcome { Held, Refused, Unreadable } outcome = Outcome::Unreadable;
        std::string detail;
        std::string signature;
        try {
          ordered_json answer = Json::Parse(text);
          const std::string retCode = Json::AsText(answer.at("retCode"));
          if (retCode == "0") {
            signature = Json::AsText(answer.at("signature"));
            outcome = Outcome::Held;
          } else {
            detail = Json::MemberText(answer, "retMsg").value_or("");
            outcome = Outcome::Refused;
          }
        } catch (...) {
          detail = ExceptionText(std::current_exception());
          outcome = Outcome::Unreadable;
        }
        CloudServiceApi* api = self.get();
        if (outcome == Outcome::Held && api) {
          Service held = api->ServiceOf(type);
          held.signature = std::move(signature);
          held.timeLast = api->MonotonicNow();
          if (callback) callback(true);
          return;
        }
        if (outcome == Outcome::Refused) {
          if (VireLog::m_UseLog)
            VireLog::Log(RedactSignature("CloudServiceApi:: get signature failed: " + detail));
          (type == SignatureType::Navi ? signatureNavi : signatureQuor).clear();
          if (callback) callback(false);
          return;
        }
        if (callback) callback(false);
        if (outcome == Outcome::Unreadable && VireLog::m_UseLog)
          VireLog::LogError(RedactSignature("CloudServiceApi:: parse signature responses error: " + detail +
                                            " data: " + text));
      },
      body, "", "", true, "");
}

void CloudServiceApi::GetVpsInfo(ordered_json payload, Callback callback) {
  Transfer(SignatureType::Vps, std::move(payload), {}, std::move(callback));
}

void CloudServiceApi::GetVpsInfo(ordered_json payload, Base64Members members, Callback callback) {
  Transfer(SignatureType::Vps, std::move(payload), std::move(members), std::move(callback));
}

void CloudServiceApi::GetNavigationInfo(ordered_json payload, Callback callback) {
  Transfer(SignatureType::Navi, std::move(payload), {}, std::move(callback));
}

void CloudServiceApi::Transfer(SignatureType type, ordered_json payload, Base64Members members,
                               Callback callback) {
  if (!ServiceOf(type).signature.empty()) {
    PostTransfer(type, std::move(payload), members, std::move(callback));
    return;
  }
  platform::engine::Handle<CloudServiceApi> self(this);
  // The payload (with its image) moves into the wait for the signature, and on into the body.
  auto held = std::make_shared<ordered_json>(std::move(payload));
  auto heldMembers = std::make_shared<const Base64Members>(std::move(members));
  GetSignature(type, [self, type, held, heldMembers, callback](bool ok) {
    CloudServiceApi* api = self.get();
    if (!ok || !api) {
      if (callback) callback(false, "get signature false!");
      return;
    }
    api->PostTransfer(type, std::move(*held), *heldMembers, callback);
  });
}

std::string CloudServiceApi::TransferBody(const std::string& requestUrl, const std::string& service,
                                          const std::string& serviceVersion, const std::string& signature,
                                          ordered_json payload, const Base64Members& members) {
  ordered_json body = ordered_json::object();
  body["requestUrl"] = requestUrl;
  body["service"] = service;
  body["serviceVersion"] = serviceVersion;
  body["signature"] = signature;
  for (const Base64Member& member : members) {
    const auto at = payload.is_object() ? payload.find(member.object) : payload.end();
    if ((!payload.is_object() && !payload.is_null()) || (at != payload.end() && !at->is_object()))
      throw std::invalid_argument("TransferBody: the byte field " + member.object + "." + member.key +
                                  " has no object to go in");
  }
  if (members.empty()) {
    body["payload"] = std::move(payload);
    return DumpJson(body);
  }
  // The names, then the payload with its byte fields written in place: the body is reserved once for all.
  std::string out;
  out.reserve(TextSize(body) + TextSize(payload) + TextSize(members) + 16);
  out += '{';
  bool first = true;
  for (const auto& [key, member] : body.items()) {
    AppendKey(key, first, out);
    AppendJson(member, out);
  }
  AppendKey("payload", first, out);
  // A null payload becomes an object, as setting payload[object][key] on it would make it.
  AppendPayload(payload.is_object() ? payload : ordered_json::object(), members, out);
  out += '}';
  return out;
}

void CloudServiceApi::PostTransfer(SignatureType type, ordered_json payload, const Base64Members& members,
                                   Callback callback) {
  Service service = ServiceOf(type);
  UploadFunction(kTransferPath, std::move(callback),
                 TransferBody(service.requestUrl, service.service, service.serviceVersion, service.signature,
                              std::move(payload), members),
                 "", "", type == SignatureType::Navi, service.signature);
}

void CloudServiceApi::GetPoiList(double longitude, double latitude, const std::string& keyWord,
                                 Callback callback, int startIndex) {
  ordered_json location = ordered_json::object();
  location["lon"] = longitude;
  location["lat"] = latitude;
  Get(kPoiListPath, std::move(callback),
      {{"startIndex", startIndex}, {"keyWord", keyWord}, {"location", location}}, "", "", true);
}

void CloudServiceApi::GetResourceList(double longitude, double latitude, Callback callback, int startIndex) {
  Get(kResourceListPath, std::move(callback),
      {{"startIndex", platform::io::NumberText::Format(startIndex)},
       {"longitude", platform::io::NumberText::Format(longitude)},
       {"latitude", platform::io::NumberText::Format(latitude)}},
      "", "", true);
}

void CloudServiceApi::CheckSignatureAge(Service service) {
  if (service.signature.empty()) return;  // nothing held: the timer does not run
  if (service.timer < 0) {
    const double now = MonotonicNow();
    if (now - service.timeLast > kSignatureMaxAgeSeconds) {
      service.signature.clear();
      service.timeLast = now;
    }
    service.timer = kSignatureCheckPeriodSeconds;
  } else {
    service.timer -= platform::engine::Engine::Current().clock().deltaTime();
  }
}

void CloudServiceApi::Update() {
  CheckSignatureAge(ServiceOf(SignatureType::Vps));
  CheckSignatureAge(ServiceOf(SignatureType::Navi));
}

void CloudServiceApi::OnApplicationPause(bool paused) {
  if (paused) return;
  // Back in the foreground: check the ages on the second frame from now.
  timer_quor = 0;
  timer_navi = 0;
}
