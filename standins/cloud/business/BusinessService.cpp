/*
 * Answers the business endpoints from configured data. The kit passes a request to Serve, which
 * checks authorisation, then parses the body, then hands it to the method for its path. Signature
 * and TransferAnswer are linked: the first records what it issues in valid_, and the second
 * accepts only what is found there. The list endpoints share Page, and the activity endpoints take
 * their result codes from ActivityScript. Requests and setters meet on mutex_, which is not
 * recursive, so a method holding it must not call a public method that locks it.
 */
#include "standins/cloud/business/BusinessService.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/io/Files.h"
#include "standins/cloud/kit/RecordBound.h"

namespace standins::cloud::business {

namespace {

using Json = BusinessService::Json;
using kit::KitRequest;
using kit::KitResponse;

KitResponse Answer(const Json& json, int status = 200) {
  return KitResponse::Json(json.dump(), status);
}

KitResponse Refuse(int status, const std::string& retCode, const std::string& retMsg) {
  return Answer(Json{{"retCode", retCode}, {"retMsg", retMsg}}, status);
}

// Callers run this before reading a member: operator[] on a const Json requires the key to exist,
// so contains() has to come first.
bool IsText(const Json& body, const char* key) {
  return body.contains(key) && body[key].is_string();
}

// A decimal text as the client writes numbers ("121.4737", "-3", "1E-05").
bool IsNumberText(const Json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on overflow but never clears it, so an old error would spoil a good number.
  // The end check then demands that the whole text was read: "12a" stops at "a" and fails, "1e999"
  // fails by ERANGE.
  errno = 0;
  std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size();
}

// Entries [start, start + size) of `all`, with "nextStartIndex" when more remain.
void Page(const Json& all, int start, int size, const char* listKey, Json& answer) {
  Json page = Json::array();
  const int count = static_cast<int>(all.size());
  for (int i = start; i < count && i < start + size; ++i)
    page.push_back(all[static_cast<std::size_t>(i)]);
  answer[listKey] = std::move(page);
  // With 45 entries and size 20, start 20 gives entries 20 to 39 and "nextStartIndex" "40"; start
  // 40 gives the last five and no such member, which tells the client to stop. A start past the
  // end gives an empty list.
  if (start + size < count) answer["nextStartIndex"] = std::to_string(start + size);
}

}  // namespace

BusinessService::BusinessService(BusinessServiceOptions options) : options_(std::move(options)) {
  // The key alone makes a service known to Signature, even while its handler is empty.
  handlers_["QUOR"] = {};
  handlers_["NAVI"] = {};
}

BusinessService::~BusinessService() {
  // Must happen while the other members still exist: mutex_ and the maps are declared after kit_,
  // so they are destroyed before it, and the kit's callbacks use them.
  Stop();
}

void BusinessService::Start() {
  for (const char* path : {kSignaturePath, kTransferPath, kPoiListPath, kResourceListPath, kApkConfigPath,
                           kActivityInvolvePath, kLotteryDrawPath}) {
    // Each callback owns its copy of the path, because it runs long after this loop has ended.
    // Serve uses that copy to choose the endpoint.
    const std::string p = path;
    kit_.On("POST", p, [this, p](const KitRequest& request) { return Serve(p, request); });
  }
  kit_.Start();
}

void BusinessService::Stop() {
  kit_.Stop();
}

void BusinessService::SetTransferHandler(const std::string& service, TransferHandler handler) {
  std::lock_guard lock(mutex_);
  handlers_[service] = std::move(handler);
}

void BusinessService::SetSignatureAnswer(std::optional<Json> answer) {
  std::lock_guard lock(mutex_);
  signatureAnswer_ = std::move(answer);
}

void BusinessService::RevokeSignatures() {
  std::lock_guard lock(mutex_);
  // Only valid_ is emptied: IssuedSignatures still lists the old ones, and the counter goes on, so
  // a newly generated signature does not repeat an earlier generated one.
  valid_.clear();
}

std::vector<std::string> BusinessService::IssuedSignatures(const std::string& service) const {
  std::lock_guard lock(mutex_);
  auto it = issued_.find(service);
  return it == issued_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<Json> BusinessService::AcceptedTransfers(const std::string& service) const {
  std::lock_guard lock(mutex_);
  auto it = transfers_.find(service);
  return it == transfers_.end() ? std::vector<Json>{} : it->second;
}

void BusinessService::SetResources(Json resources) {
  std::lock_guard lock(mutex_);
  resources_ = std::move(resources);
}

Json BusinessService::ReadSiteResources(const std::filesystem::path& resourcesFile,
                                        const std::string& contentUrl) {
  const std::optional<std::string> text = platform::io::Files::ReadText(resourcesFile);
  if (!text) throw std::runtime_error("cannot read the site's resource list " + resourcesFile.string());
  // Parsing without exceptions yields a discarded value for bad JSON, which is not an array
  // either, so the one check below covers both cases.
  Json resources = Json::parse(*text, nullptr, false);
  if (!resources.is_array())
    throw std::runtime_error(resourcesFile.string() + " is not a JSON array of resource objects");
  static const std::string placeholder = "{contentUrl}";
  for (auto& resource : resources) {
    if (!resource.is_object() || !resource.contains("json") || !resource["json"].is_string())
      throw std::runtime_error(resourcesFile.string() +
                               ": every resource needs its description text \"json\"");
    std::string description = resource["json"];
    // The search resumes behind the inserted address, so an address that itself contained the
    // placeholder could not make the loop endless.
    for (auto at = description.find(placeholder); at != std::string::npos;
         at = description.find(placeholder, at + contentUrl.size()))
      description.replace(at, placeholder.size(), contentUrl);
    resource["json"] = std::move(description);
  }
  return resources;
}

void BusinessService::ServeSite(const std::filesystem::path& resourcesFile, const std::string& contentUrl) {
  // The list is read and checked in full before SetResources takes the lock, so an exception
  // leaves the old list in place.
  SetResources(ReadSiteResources(resourcesFile, contentUrl));
}

void BusinessService::SetPois(Json pois) {
  std::lock_guard lock(mutex_);
  pois_ = std::move(pois);
}

namespace {

// Every text of `value` with the placeholder replaced by `contentUrl`.
void ReplaceContentUrl(Json& value, const std::string& contentUrl) {
  static const std::string placeholder = "{contentUrl}";
  if (value.is_string()) {
    std::string text = value;
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + contentUrl.size()))
      text.replace(at, placeholder.size(), contentUrl);
    value = std::move(text);
  } else if (value.is_structured()) {
    // Iterating over an object visits its values, so texts at any depth are replaced while member
    // names stay as they are.
    for (auto& member : value)
      ReplaceContentUrl(member, contentUrl);
  }
}

}  // namespace

void BusinessService::ServePois(const std::filesystem::path& poisFile, const std::string& contentUrl) {
  const auto text = platform::io::Files::ReadText(poisFile);
  if (!text) throw std::runtime_error("cannot read the point-of-interest list " + poisFile.string());
  Json pois = Json::parse(*text, nullptr, false);
  if (pois.is_discarded() || !pois.is_array())
    throw std::runtime_error(poisFile.string() + " is not a JSON list of points of interest");
  ReplaceContentUrl(pois, contentUrl);
  SetPois(std::move(pois));
}

void BusinessService::SetApkConfig(Json config) {
  std::lock_guard lock(mutex_);
  apkConfig_ = std::move(config);
}

void BusinessService::SetInvolveResult(Json result) {
  std::lock_guard lock(mutex_);
  involveResult_ = std::move(result);
}

void BusinessService::SetLotteryResult(Json result) {
  std::lock_guard lock(mutex_);
  lotteryResult_ = std::move(result);
}

bool BusinessService::Authorised(const KitRequest& request, bool bearerOnly) const {
  const std::string given = request.header("Authorization").value_or("");
  // Tokens are tried first, on every endpoint. With bearerOnly neither the API key nor an empty
  // apiKey helps, so the activity endpoints need a listed token even when the other endpoints
  // accept any value.
  for (const auto& token : options_.accessTokens)
    if (given == "Bearer " + token) return true;
  if (bearerOnly) return false;
  return options_.apiKey.empty() || given == options_.apiKey;
}

KitResponse BusinessService::Serve(const std::string& path, const KitRequest& request) {
  const bool activity = path == kApkConfigPath || path == kActivityInvolvePath || path == kLotteryDrawPath;
  // Comes before parsing, so an unauthorised request with a broken body gets 401, not 400.
  if (!Authorised(request, activity)) return Refuse(401, "401", "unauthorized");
  Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return Refuse(400, "400", "the body is no JSON object");
  if (path == kSignaturePath) return Signature(body);
  if (path == kTransferPath) return TransferAnswer(body, request);
  if (path == kPoiListPath) return PoiList(body);
  if (path == kResourceListPath) return ResourceList(body);
  return Activity(path, body, request);
}

KitResponse BusinessService::Signature(const Json& body) {
  if (!IsText(body, "requestUrl") || !IsText(body, "service") || !IsText(body, "serviceVersion"))
    return Refuse(400, "400", "requestUrl, service and serviceVersion must be texts");
  const std::string service = body["service"];
  std::lock_guard lock(mutex_);
  // Stays in force for every later request until SetSignatureAnswer changes it. It is tested
  // before the service name, so it also answers for a service that has no handler entry.
  if (signatureAnswer_) {
    // A scripted answer; a signature it carries is honoured like an issued one.
    if (signatureAnswer_->contains("signature") && (*signatureAnswer_)["signature"].is_string()) {
      const std::string signature = (*signatureAnswer_)["signature"];
      issued_[service].push_back(signature);
      valid_.insert(service + "\n" + signature);
    }
    return Answer(*signatureAnswer_);
  }
  // Refused inside a normal HTTP 200 answer; the client has to read retCode to notice.
  if (!handlers_.count(service))
    return Answer(Json{{"retCode", "1"}, {"retMsg", "unknown service " + service}});
  // One counter serves all services: a first request for "QUOR" gives "sig-QUOR-1", a following
  // one for "NAVI" gives "sig-NAVI-2".
  const std::string signature = "sig-" + service + "-" + std::to_string(nextSignature_++);
  issued_[service].push_back(signature);
  // The service is part of the key, so a signature issued for one service is refused for another.
  // It is not removed on use and serves any number of transfers until revoked.
  valid_.insert(service + "\n" + signature);
  return Answer(Json{{"retCode", "0"}, {"retMsg", "success"}, {"signature", signature}});
}

KitResponse BusinessService::TransferAnswer(const Json& body, const KitRequest& request) {
  if (!IsText(body, "requestUrl") || !IsText(body, "service") || !IsText(body, "serviceVersion") ||
      !IsText(body, "signature") || !body.contains("payload"))
    return Refuse(400, "400",
                  "requestUrl, service, serviceVersion, signature (texts) and payload are needed");
  const std::string service = body["service"];
  const std::string signature = body["signature"];
  // Copied under the lock but called after its release, so a handler may call back into this
  // service, for example AcceptedTransfers, without deadlock, and a slow one does not block other
  // requests. The copy also survives a SetTransferHandler made meanwhile.
  TransferHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (!valid_.count(service + "\n" + signature))
      return Answer(Json{{"retCode", "2"}, {"retMsg", "signature invalid"}});
    auto& accepted = transfers_[service];
    accepted.push_back(body["payload"]);
    // The new length decides which stored payload, if any, is passed to Cut. No entry is erased
    // here, so positions in the list stay in arrival order.
    if (const std::size_t old = kit::RecordBound::Leaving(accepted.size()); old != kit::RecordBound::npos)
      kit::RecordBound::Cut(accepted[old]);
    handler = handlers_[service];
  }
  Json payload = handler ? handler(body["payload"], request) : Json{{"content", Json::array()}};
  return Answer(Json{{"retCode", "0"}, {"retMsg", "success"}, {"payload", std::move(payload)}});
}

KitResponse BusinessService::PoiList(const Json& body) {
  // The location is checked for its form only; it neither filters nor sorts the points.
  const bool located = body.contains("location") && body["location"].is_object() &&
                       body["location"].contains("lon") && body["location"]["lon"].is_number() &&
                       body["location"].contains("lat") && body["location"]["lat"].is_number();
  if (!body.contains("startIndex") || !body["startIndex"].is_number_integer() || !IsText(body, "keyWord") ||
      !located)
    return Refuse(400, "400",
                  "startIndex (integer), keyWord (text) and location {lon, lat} (numbers) are needed");
  const int start = body["startIndex"];
  const std::string keyWord = body["keyWord"];
  if (start < 0) return Refuse(400, "400", "startIndex must not be negative");
  Json answer{{"retCode", "0"}, {"retMsg", "success"}};
  std::lock_guard lock(mutex_);
  Json matching = Json::array();
  for (const auto& poi : pois_) {
    auto part = [&](const char* key) {
      return poi.contains(key) && poi[key].is_string() &&
             poi[key].get_ref<const std::string&>().find(keyWord) != std::string::npos;
    };
    if (keyWord.empty() || part("name") || part("title")) matching.push_back(poi);
  }
  // The start index counts within the filtered list, so a client must keep the same keyWord from
  // page to page for the pages to join up.
  Page(matching, start, options_.pageSize, "poiList", answer);
  return Answer(answer);
}

KitResponse BusinessService::ResourceList(const Json& body) {
  // Unlike PoiList, this endpoint takes its numbers as texts: "20" passes and the JSON number 20
  // is refused. The coordinates are checked but do not affect the result.
  for (const char* key : {"startIndex", "longitude", "latitude"})
    if (!body.contains(key) || !IsNumberText(body[key]))
      return Refuse(400, "400", std::string(key) + " must be a decimal text");
  const int start = std::atoi(body["startIndex"].get_ref<const std::string&>().c_str());
  if (start < 0) return Refuse(400, "400", "startIndex must not be negative");
  Json answer{{"retCode", "0"}, {"retMsg", "success"}};
  std::lock_guard lock(mutex_);
  Page(resources_, start, options_.pageSize, "resourceList", answer);
  return Answer(answer);
}

KitResponse BusinessService::Activity(const std::string& path, const Json& body, const KitRequest& request) {
  using Endpoint = ActivityScript::Endpoint;
  // Held while ActivityScript takes its own mutex. That class never calls back here, so the two
  // are always locked in this order.
  std::lock_guard lock(mutex_);
  if (path == kApkConfigPath) {
    if (!IsText(body, "serviceVersion")) return Refuse(400, "400", "serviceVersion must be a text");
    // Taken only after the body check, so a request refused with 400 uses up no scripted code. The
    // same holds for the two other endpoints.
    const std::string code = activity_.Next(Endpoint::Config);
    if (code != ActivityScript::kOk) return Answer(Json{{"retCode", code}, {"retMsg", "refused"}});
    return Answer(Json{{"retCode", "0"}, {"retMsg", "success"}, {"config", apkConfig_}});
  }
  if (path == kActivityInvolvePath) {
    if (!IsText(body, "serviceVersion")) return Refuse(400, "400", "serviceVersion must be a text");
    const std::string code = activity_.Next(Endpoint::Involve);
    if (code != ActivityScript::kOk) return Answer(Json{{"result_code", code}});
    return Answer(Json{{"result_code", "0"}, {"involve_result", involveResult_}});
  }
  if (!IsText(body, "lotteryId")) return Refuse(400, "400", "lotteryId must be a text");
  if (request.header("deviceId").value_or("").empty())
    return Refuse(400, "400", "the deviceId header is needed");
  // Both checks above come first, so a request without lotteryId or deviceId is not counted as a
  // draw, while one answered with a refusal code is.
  const std::string code = activity_.Next(Endpoint::Draw);
  if (code != ActivityScript::kOk) return Answer(Json{{"result_code", code}});
  return Answer(Json{{"result_code", "0"}, {"lottery_result", lotteryResult_}});
}

}  // namespace standins::cloud::business
