// The cloud the main job's system talks to: the embedded business-service, positioning and content
// stand-ins on free ports of 127.0.0.1, or an outside business service given by its address (--cloud-url;
// the content stand-in still serves content and the positioning stand-in its direct door). The positioning
// stand-in answers from the visit's ground truth, through the business service's signed transfer and
// through its direct door. The built-in configuration names the stand-ins at fixed addresses; once
// the system has read it, Route() replaces the published configuration with a copy whose business and
// content addresses are the ones actually serving, so the system reaches its peers exactly as it would the
// configured ones: by HTTP, through the addresses of its configuration. The route and IoT stand-ins always
// run, and the configuration's route server and IoT base address are routed to them the same way.
//
// Main thread (the servers answer on their own threads).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/SimScenario.h"

namespace standins::cloud::business {
class BusinessService;
}
namespace standins::cloud::iot {
class IotService;
}
namespace standins::cloud::content {
class ContentServer;
}
namespace standins::cloud::positioning {
class PositioningService;
}
namespace standins::cloud::route {
class RouteService;
}

namespace vessa::app {

class SimCloud {
 public:
  // The authority of the configuration's business and content entries that Route() rewrites.
  static constexpr const char* kConfiguredBusiness = "http://127.0.0.1:47100";
  static constexpr const char* kConfiguredContent = "http://127.0.0.1:47101/";
  // The authority of the configuration's positioning entries: routed to the positioning stand-in's direct
  // door (its path included), whatever path the entry names.
  static constexpr const char* kConfiguredPositioning = "http://127.0.0.1:47102";
  // The authority of the configuration's route server (local mode): routed to the route stand-in's route
  // door (its path included).
  static constexpr const char* kConfiguredRoute = "http://127.0.0.1:47103";
  // The authority of the configuration's IoT base address: routed to the IoT stand-in (the path kept).
  static constexpr const char* kConfiguredIot = "http://127.0.0.1:47104";

  SimCloud();
  ~SimCloud();  // Stop()
  SimCloud(const SimCloud&) = delete;
  SimCloud& operator=(const SimCloud&) = delete;

  // Starts the content stand-in serving `contentRoot` (may be empty) and, unless `outsideBusinessUrl` is
  // given, the business stand-in accepting `apiKey` ("" accepts any) and the host's access token. Throws
  // std::runtime_error when a server cannot bind.
  // With `scenarioText` (the visit's file) the positioning stand-in starts too, answering from its
  // "engine" trajectory as `positioning` says (noise, latency, the first answers malformed or refused).
  // The route stand-in answers its first route requests as `routeAnswers` says, one each, in order.
  // The content stand-in serves on `contentPort` when one is given (a free port otherwise): content is
  // cached under keys of its address, so a later run on the same port finds what an earlier one stored.
  void Start(const std::string& outsideBusinessUrl, const std::string& apiKey, const std::string& accessToken,
             const std::string& contentRoot, const std::string& scenarioText = "",
             const SimPositioning& positioning = {}, const std::vector<SimRouteAnswer>& routeAnswers = {},
             int contentPort = 0);
  void Stop();

  std::string businessUrl() const { return businessUrl_; }  // no trailing slash
  std::string contentUrl() const { return contentUrl_; }    // with a trailing slash
  // The requests the content stand-in received, by path below its address: what the system downloaded.
  std::map<std::string, int> ContentRequests() const;
  bool embedded() const { return business_ != nullptr; }
  standins::cloud::business::BusinessService* business() { return business_.get(); }
  standins::cloud::positioning::PositioningService* positioning() { return positioning_.get(); }
  std::string positioningUrl() const { return positioningUrl_; }  // the direct door ("" when not started)
  // The route stand-in (always started): the route door for local mode and, with the embedded business
  // service, its "NAVI" transfer.
  standins::cloud::route::RouteService* route() { return route_.get(); }
  std::string routeUrl() const { return routeUrl_; }
  // The IoT stand-in (always started), answering the sample site's readings (assets/site/iot.json).
  standins::cloud::iot::IotService* iot() { return iot_.get(); }

  // Publishes the routed copy of the system's configuration when a new one has appeared since the last
  // call; true when it replaced one. Call after each frame.
  bool Route();
  // The address `url` of the built-in configuration is served at now.
  std::string Routed(const std::string& url) const;

 private:
  std::unique_ptr<standins::cloud::business::BusinessService> business_;
  std::unique_ptr<standins::cloud::content::ContentServer> content_;
  std::unique_ptr<standins::cloud::positioning::PositioningService> positioning_;
  std::unique_ptr<standins::cloud::route::RouteService> route_;
  std::unique_ptr<standins::cloud::iot::IotService> iot_;
  std::string routeUrl_;
  std::string businessUrl_;
  std::string positioningUrl_;
  std::string contentUrl_;
  const void* routed_ = nullptr;  // the configuration published by the last Route()
};

}  // namespace vessa::app
