/*
 * Runs the local cloud servers and points the system's published configuration at them. `Start`
 * brings the servers up and notes the addresses they got, `Routed` translates one configured
 * address into a serving one, and `Route` applies that to a copy of the whole configuration. The
 * business service is created before the route and positioning services because both attach to it.
 * With an outside business address `business_` stays null, and the attach steps are skipped.
 */
#include "app/SimCloud.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "standins/cloud/business/BusinessService.h"
#include "standins/cloud/content/ContentServer.h"
#include "standins/cloud/iot/IotService.h"
#include "standins/cloud/positioning/PositioningService.h"
#include "standins/cloud/route/RouteService.h"
#include "world/ResourceManager.h"

namespace vessa::app {

namespace {

// Why 127.0.0.1:`port` cannot be listened on, in the words of the system's answer to a bind.
std::string PortRefusal(int port) {
  const std::string where = "127.0.0.1:" + std::to_string(port);
  // Finds the reason by trying the bind again on a socket of its own, since `Start` does not use
  // the text of the exception it caught.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return "cannot listen on " + where;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Saved before the close, which may overwrite errno.
  const int error = errno;
  ::close(fd);
  // The port can be bound now, so errno holds no reason to report and the general wording is used.
  if (bound == 0) return "cannot listen on " + where;
  if (error == EADDRINUSE) return "the port is taken: another program listens on " + where;
  if (error == EACCES) return "the port needs privileges this user does not have (choose one above 1023)";
  return "cannot listen on " + where + ": " + std::strerror(error);
}

}  // namespace

// Defined here, not in the header, because destroying the `unique_ptr` members needs the complete
// service types, which the header only forward-declares. The same holds for the destructor.
SimCloud::SimCloud() = default;

SimCloud::~SimCloud() {
  Stop();
}

void SimCloud::Start(const std::string& outsideBusinessUrl, const std::string& apiKey,
                     const std::string& accessToken, const std::string& contentRoot,
                     const std::string& scenarioText, const SimPositioning& positioning,
                     const std::vector<SimRouteAnswer>& routeAnswers, int contentPort) {
  std::filesystem::path root;
  // A content root that is not an existing folder is treated like none: the server gets an empty
  // path.
  if (!contentRoot.empty() && std::filesystem::is_directory(contentRoot)) root = contentRoot;
  content_ = std::make_unique<standins::cloud::content::ContentServer>(root);
  try {
    content_->Start(contentPort);
  } catch (const std::exception&) {
    if (contentPort <= 0) throw;
    throw std::runtime_error("--content-port " + std::to_string(contentPort) + ": " +
                             PortRefusal(contentPort));
  }
  contentUrl_ = content_->contentUrl();
  if (outsideBusinessUrl.empty()) {
    standins::cloud::business::BusinessServiceOptions options;
    options.apiKey = apiKey;
    options.accessTokens = {accessToken};
    business_ = std::make_unique<standins::cloud::business::BusinessService>(options);
    business_->Start();
    businessUrl_ = business_->baseUrl();
  } else {
    businessUrl_ = outsideBusinessUrl;
  }
  route_ = std::make_unique<standins::cloud::route::RouteService>();
  route_->Start();
  routeUrl_ = route_->url();
  if (business_) route_->Attach(*business_);
  for (const SimRouteAnswer& answer : routeAnswers) {
    using Script = standins::cloud::route::RouteService::Script;
    // A fresh script for each answer, so a delay, text or status from one cannot carry over to the
    // next. Only the fields its kind uses are filled.
    Script script;
    script.delaySeconds = answer.delaySeconds;
    switch (answer.kind) {
      case SimRouteAnswer::Kind::Route:
        script.kind = Script::Kind::Route;
        break;
      case SimRouteAnswer::Kind::Result:
        script.kind = Script::Kind::Result;
        script.result = answer.result;
        break;
      case SimRouteAnswer::Kind::EmptyPath:
        script.kind = Script::Kind::EmptyPath;
        break;
      case SimRouteAnswer::Kind::MinusOne:
        script.kind = Script::Kind::AllMinusOne;
        break;
      case SimRouteAnswer::Kind::NoPath:
        script.kind = Script::Kind::NoPath;
        break;
      case SimRouteAnswer::Kind::Malformed:
        script.kind = Script::Kind::Malformed;
        script.text = answer.text;
        break;
      case SimRouteAnswer::Kind::HttpFailure:
        // HTTP and network failures share one script kind: this one answers with a status and
        // body, the other drops the connection.
        script.kind = Script::Kind::Failure;
        script.failure.status = answer.status;
        script.failure.body = "scripted failure";
        break;
      case SimRouteAnswer::Kind::NetworkFailure:
        script.kind = Script::Kind::Failure;
        script.failure.dropConnection = true;
        break;
    }
    route_->ScriptNext(script);
  }
  iot_ = std::make_unique<standins::cloud::iot::IotService>();
  iot_->Start();
  // Without a scenario there is no ground truth to answer from, so `positioningUrl_` stays empty
  // and `Routed` leaves positioning addresses as they are.
  if (!scenarioText.empty()) {
    namespace pos = standins::cloud::positioning;
    pos::PositioningOptions options;
    options.positionNoiseMetres = positioning.positionNoiseMetres;
    options.yawNoiseDeg = positioning.yawNoiseDeg;
    options.seed = positioning.seed;
    options.latencySeconds = positioning.latencySeconds;
    options.confidence = static_cast<float>(positioning.confidence);
    positioning_ = std::make_unique<pos::PositioningService>(
        pos::PositioningService::ScenarioFromJson(scenarioText), options);
    // The scenario's faults, from the first answer on: malformed answers first, then refusals.
    if (positioning.malformCount > 0)
      positioning_->MalformNext(positioning.malformCount, positioning.malformText);
    if (positioning.refuseCount > 0)
      positioning_->RefuseNext(positioning.refuseCount, positioning.refuseInformation,
                               positioning.refuseStatus);
    if (business_) positioning_->Attach(*business_);
    // The direct door opens last, once the faults are queued, so the first request through it
    // already meets them.
    positioning_->StartDirect();
    positioningUrl_ = positioning_->directUrl();
  }
}

std::map<std::string, int> SimCloud::ContentRequests() const {
  std::map<std::string, int> counts;
  if (!content_) return counts;
  for (const auto& request : content_->kit().requests())
    ++counts[request.path.empty() || request.path.front() != '/' ? request.path : request.path.substr(1)];
  return counts;
}

// The null checks let this run before `Start`, after a `Start` that threw partway, and again from
// the destructor. Services that may be attached to the business service stop before it. Objects
// and addresses are kept.
void SimCloud::Stop() {
  if (positioning_) positioning_->StopDirect();
  if (route_) route_->Stop();
  if (iot_) iot_->Stop();
  if (business_) business_->Stop();
  if (content_) content_->Stop();
}

std::string SimCloud::Routed(const std::string& url) const {
  const std::string business = kConfiguredBusiness;
  const std::string content = kConfiguredContent;
  const std::string positioning = kConfiguredPositioning;
  if (!positioningUrl_.empty() && url.compare(0, positioning.size(), positioning) == 0 &&
      (url.size() == positioning.size() || url[positioning.size()] == '/'))
    return positioningUrl_;
  const std::string route = kConfiguredRoute;
  if (!routeUrl_.empty() && url.compare(0, route.size(), route) == 0 &&
      (url.size() == route.size() || url[route.size()] == '/'))
    return routeUrl_;
  const std::string iot = kConfiguredIot;
  // Here the rest of the address is kept and appended to the new base.
  if (iot_ && url.compare(0, iot.size(), iot) == 0 && (url.size() == iot.size() || url[iot.size()] == '/'))
    return iot_->kit().baseUrl() + url.substr(iot.size());
  if (!contentUrl_.empty() && url.compare(0, content.size(), content) == 0)
    return contentUrl_ + url.substr(content.size());
  // The business entry is a base address: exactly the authority, or the authority and a path.
  if (!businessUrl_.empty() && url.compare(0, business.size(), business) == 0 &&
      (url.size() == business.size() || url[business.size()] == '/'))
    return businessUrl_ + url.substr(business.size());
  return url;
}

bool SimCloud::Route() {
  const auto current = ResourceManager::m_GameConfig;
  // Compares identity, not content: the copy published last time is recognised by its address,
  // which makes the call cheap on frames where nothing new was published.
  if (!current || current.get() == routed_) return false;
  // Edits a copy, so anyone still holding the earlier configuration sees it unchanged. An address
  // field added to the configuration needs its own line below to be routed.
  auto copy = std::make_shared<ResourceManager::GameConfig>(*current);
  copy->CloudServiceUrl = Routed(copy->CloudServiceUrl);
  copy->CloudServiceUrl2 = Routed(copy->CloudServiceUrl2);
  for (auto& r : copy->ResourcesUrl)
    r.url = Routed(r.url);
  for (auto& q : copy->QuorServices)
    q.url = Routed(q.url);
  copy->NavigationUrl = Routed(copy->NavigationUrl);
  copy->GpsParamUrl = Routed(copy->GpsParamUrl);
  copy->DetectBinFileUrl = Routed(copy->DetectBinFileUrl);
  copy->IotServiceUrl = Routed(copy->IotServiceUrl);
  // Taken before the move, which leaves `copy` empty. The pointer is only compared, never
  // dereferenced.
  routed_ = copy.get();
  ResourceManager::m_GameConfig = std::move(copy);
  return true;
}

}  // namespace vessa::app
