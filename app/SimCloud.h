// The cloud the main job's system talks to: the embedded business-service and content stand-ins on free
// ports of 127.0.0.1, or an outside business service given by its address (--cloud-url; the content
// stand-in still serves content). The built-in configuration names the stand-ins at fixed addresses; once
// the system has read it, Route() replaces the published configuration with a copy whose business and
// content addresses are the ones actually serving, so the system reaches its peers exactly as it would the
// configured ones: by HTTP, through the addresses of its configuration.
//
// Main thread (the servers answer on their own threads).
#pragma once

#include <memory>
#include <string>

namespace standins::cloud::business {
class BusinessService;
}
namespace standins::cloud::content {
class ContentServer;
}

namespace vessa::app {

class SimCloud {
 public:
  // The authority of the configuration's business and content entries that Route() rewrites.
  static constexpr const char* kConfiguredBusiness = "http://127.0.0.1:47100";
  static constexpr const char* kConfiguredContent = "http://127.0.0.1:47101/";

  SimCloud();
  ~SimCloud();  // Stop()
  SimCloud(const SimCloud&) = delete;
  SimCloud& operator=(const SimCloud&) = delete;

  // Starts the content stand-in serving `contentRoot` (may be empty) and, unless `outsideBusinessUrl` is
  // given, the business stand-in accepting `apiKey` ("" accepts any) and the host's access token. Throws
  // std::runtime_error when a server cannot bind.
  void Start(const std::string& outsideBusinessUrl, const std::string& apiKey, const std::string& accessToken,
             const std::string& contentRoot);
  void Stop();

  std::string businessUrl() const { return businessUrl_; }  // no trailing slash
  std::string contentUrl() const { return contentUrl_; }    // with a trailing slash
  bool embedded() const { return business_ != nullptr; }
  standins::cloud::business::BusinessService* business() { return business_.get(); }

  // Publishes the routed copy of the system's configuration when a new one has appeared since the last
  // call; true when it replaced one. Call after each frame.
  bool Route();
  // The address `url` of the built-in configuration is served at now.
  std::string Routed(const std::string& url) const;

 private:
  std::unique_ptr<standins::cloud::business::BusinessService> business_;
  std::unique_ptr<standins::cloud::content::ContentServer> content_;
  std::string businessUrl_;
  std::string contentUrl_;
  const void* routed_ = nullptr;  // the configuration published by the last Route()
};

}  // namespace vessa::app
