// The cloud business service on 127.0.0.1, built on the cloud kit: signatures per service, the signed
// transfer (handed to a handler per service, e.g. the positioning or the navigation stand-in), the resource
// list and the point-of-interest list in pages, and the activity endpoints (campaign config, participation,
// lottery draw). Every request is recorded by the kit; failures can be injected through kit().
//
// What it checks, as the real service does: POST with a JSON object body; "Authorization" equal to the
// configured API key, or "Bearer " followed by a known access token; a transfer signature issued by this
// service for the named service and not revoked; the body value types of each endpoint. A refused request
// is answered with HTTP 401 (authorisation) or 400 (body) and a JSON {"retCode", "retMsg"}.
//
// Threads: configure and read from any thread; handlers run on the kit's server threads.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "standins/cloud/business/ActivityScript.h"
#include "standins/cloud/kit/CloudKit.h"

namespace standins::cloud::business {

struct BusinessServiceOptions {
  // The Authorization every request must carry (the host's API key); "" accepts any value.
  std::string apiKey = "test-api-key";
  // Access tokens accepted as "Bearer <token>" in place of the API key.
  std::vector<std::string> accessTokens = {"user-token"};
  // Entries per page of the resource list and of the point-of-interest list.
  int pageSize = 20;
};

class BusinessService {
 public:
  using Json = nlohmann::ordered_json;
  // Answers the transfer payload of one service; the service wraps it as {"retCode": "0", "retMsg":
  // "success", "payload": <answer>}. Runs on a server thread.
  using TransferHandler = std::function<Json(const Json& payload, const kit::KitRequest& request)>;

  static constexpr const char* kSignaturePath = "/lens/v1/business/virelia/service/signature";
  static constexpr const char* kTransferPath = "/lens/v1/business/virelia/service/transfer";
  static constexpr const char* kPoiListPath = "/lens/v1/business/poi/around/list";
  static constexpr const char* kResourceListPath = "/lens/v1/business/resource/list";
  static constexpr const char* kApkConfigPath = "/lens/v1/business/apk/config";
  static constexpr const char* kActivityInvolvePath = "/lens/v1/business/activity/invove";
  static constexpr const char* kLotteryDrawPath = "/lens/v1/business/lottery/draw";

  explicit BusinessService(BusinessServiceOptions options = {});
  ~BusinessService();
  BusinessService(const BusinessService&) = delete;
  BusinessService& operator=(const BusinessService&) = delete;

  // Starts the kit on a free port of 127.0.0.1 and installs the endpoints. Throws when it cannot bind.
  void Start();
  void Stop();
  std::string baseUrl() const { return kit_.baseUrl(); }
  kit::CloudKit& kit() { return kit_; }

  // --- Signatures and the transfer ---
  // The services a signature can be issued for (default "QUOR" and "NAVI") with their handler; an empty
  // handler answers {"content": []}.
  void SetTransferHandler(const std::string& service, TransferHandler handler);
  // Replaces the answer of the next signature requests (e.g. {"retCode": 0, "signature": "x"} or
  // {"retCode": "1", "retMsg": "refused"}); none: issue signatures normally.
  void SetSignatureAnswer(std::optional<Json> answer);
  // Forgets every issued signature: later transfers with them are refused (retCode "2").
  void RevokeSignatures();
  // Signatures issued so far for a service, oldest first.
  std::vector<std::string> IssuedSignatures(const std::string& service) const;
  // Transfers accepted so far (their payloads), in arrival order.
  std::vector<Json> AcceptedTransfers(const std::string& service) const;

  // --- Lists ---
  // Resource objects of the resource list, served in pages of options.pageSize.
  void SetResources(Json resources);
  // Serves a site's resource list: the file holds a JSON array of resource objects whose descriptions
  // ("json" texts) name their content by the placeholder "{contentUrl}", replaced here by `contentUrl`
  // (the content server's base address, with its trailing slash). Throws std::runtime_error when the file
  // cannot be read or is not such a list; the resources served before stay then.
  void ServeSite(const std::filesystem::path& resourcesFile, const std::string& contentUrl);
  // The resource objects ServeSite would serve.
  static Json ReadSiteResources(const std::filesystem::path& resourcesFile, const std::string& contentUrl);
  // Points of interest ({"title", ...}), served in pages, filtered by keyWord (part of "title", or of
  // "name") when given.
  void SetPois(Json pois);
  // Serves a site's point-of-interest list: the file holds a JSON array of points of interest whose picture
  // and audio addresses start with the placeholder "{contentUrl}", replaced here by `contentUrl`. Throws
  // std::runtime_error when the file cannot be read or is not such a list; the points served before stay.
  void ServePois(const std::filesystem::path& poisFile, const std::string& contentUrl);

  // --- Activities ---
  void SetApkConfig(Json config);      // the "config" member of the campaign switch answer
  void SetInvolveResult(Json result);  // the "involve_result" member of the participation answer
  void SetLotteryResult(Json result);  // the "lottery_result" member of the draw answer
  // The result codes each activity endpoint answers, the draws counted and the answers given.
  ActivityScript& activity() { return activity_; }

 private:
  kit::KitResponse Serve(const std::string& path, const kit::KitRequest& request);
  kit::KitResponse Signature(const Json& body);
  kit::KitResponse TransferAnswer(const Json& body, const kit::KitRequest& request);
  kit::KitResponse PoiList(const Json& body);
  kit::KitResponse ResourceList(const Json& body);
  kit::KitResponse Activity(const std::string& path, const Json& body, const kit::KitRequest& request);
  bool Authorised(const kit::KitRequest& request, bool bearerOnly) const;

  BusinessServiceOptions options_;
  kit::CloudKit kit_;
  mutable std::mutex mutex_;
  std::map<std::string, TransferHandler> handlers_;
  std::optional<Json> signatureAnswer_;
  std::map<std::string, std::vector<std::string>> issued_;
  std::set<std::string> valid_;  // "service\nsignature"
  std::map<std::string, std::vector<Json>> transfers_;
  Json resources_ = Json::array();
  Json pois_ = Json::array();
  Json apkConfig_ = Json{{"redPackageRainSwitch", 0}};
  Json involveResult_ = Json{
      {"lottery_result", {{"lottery_id", "lottery-1"}, {"draw_count", 1}, {"current_available_count", 1}}}};
  Json lotteryResult_ =
      Json{{"award", {{"award_name", "postcard"}, {"award_description", "a site postcard"}}}};
  unsigned long long nextSignature_ = 1;
  ActivityScript activity_;
};

}  // namespace standins::cloud::business
