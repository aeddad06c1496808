// The loopback business service as a peer sees it: authorisation, signatures that the transfer checks, body
// types per endpoint, pages of the lists.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "standins/cloud/business/BusinessService.h"

namespace standins::cloud::business {
namespace {

using Json = BusinessService::Json;

// Exercises the service over loopback HTTP with one API key, one access token and a page size of
// two. Tests start from a request that is accepted and vary one part of it, so a refusal can be
// traced to that part. Signatures and accepted transfers live in the service, which is new for
// each test.
class BusinessServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three names against a page size of 2 give one full page and one short one; two of them
    // differ in the case of "gate", which the key word check relies on.
    service.SetPois(Json::array({{{"name", "Main gate"}}, {{"name", "Hall"}}, {{"name", "Gate tower"}}}));
    service.Start();
    client = std::make_unique<httplib::Client>("127.0.0.1", service.kit().port());
    client->set_read_timeout(10, 0);
  }

  // POSTs `body` with the API key (or `authorization`); answers (status, parsed body).
  std::pair<int, Json> Post(const std::string& path, const Json& body,
                            const std::string& authorization = "key", httplib::Headers extra = {}) {
    // The headers are taken by value, so adding the authorisation leaves the caller's set
    // unchanged.
    extra.emplace("Authorization", authorization);
    auto answer = client->Post(path, extra, body.dump(), "application/json;charset=utf-8");
    if (!answer) return {0, Json()};
    // An unparseable body becomes a discarded value instead of an exception, which keeps
    // status-only checks usable.
    return {answer->status, Json::parse(answer->body, nullptr, false)};
  }

  BusinessService service{BusinessServiceOptions{.apiKey = "key", .accessTokens = {"tok"}, .pageSize = 2}};
  std::unique_ptr<httplib::Client> client;
};

TEST_F(BusinessServiceTest, TransferNeedsASignatureIssuedForThatService) {
  const Json triple = {{"requestUrl", "NAVI"}, {"service", "NAVI"}, {"serviceVersion", "v1.0.0"}};
  auto [status, signature] = Post(BusinessService::kSignaturePath, triple);
  ASSERT_EQ(status, 200);
  ASSERT_EQ(signature["retCode"], "0");
  // The transfer repeats the three fields the signature was requested with and adds the signature
  // and a payload.
  Json transfer = triple;
  transfer["signature"] = signature["signature"];
  transfer["payload"] = {{"to", "hall"}};
  auto accepted = Post(BusinessService::kTransferPath, transfer);
  EXPECT_EQ(accepted.second["retCode"], "0");
  EXPECT_EQ(accepted.second["payload"], (Json{{"content", Json::array()}}))
      << "no handler: an empty content list";
  // Counted before the refused attempts below, so it covers the one accepted transfer.
  EXPECT_EQ(service.AcceptedTransfers("NAVI").size(), 1u);

  // The request URL and signature stay as they were, so the changed service name alone causes the
  // refusal.
  Json otherService = transfer;
  otherService["service"] = "QUOR";
  EXPECT_EQ(Post(BusinessService::kTransferPath, otherService).second["retCode"], "2")
      << "a signature only serves the service it was issued for";
  // The same transfer was accepted above, which makes the revocation the reason for code "2" here.
  // Code "1" below comes from the signature endpoint instead.
  service.RevokeSignatures();
  EXPECT_EQ(Post(BusinessService::kTransferPath, transfer).second["retCode"], "2")
      << "a revoked signature is refused";
  EXPECT_EQ(
      Post(BusinessService::kSignaturePath, {{"requestUrl", "X"}, {"service", "X"}, {"serviceVersion", "1"}})
          .second["retCode"],
      "1")
      << "an unknown service gets no signature";
}

TEST_F(BusinessServiceTest, AuthorisationAndBodyTypesAreChecked) {
  // A valid body, so the 401 below can come from the authorisation alone.
  const Json poi = {{"startIndex", 0}, {"keyWord", ""}, {"location", {{"lon", 121.5}, {"lat", 31.2}}}};
  EXPECT_EQ(Post(BusinessService::kPoiListPath, poi, "wrong").first, 401);
  EXPECT_EQ(Post(BusinessService::kPoiListPath, poi, "Bearer tok").first, 200)
      << "an access token also serves";
  Json textIndex = poi;
  textIndex["startIndex"] = "0";
  EXPECT_EQ(Post(BusinessService::kPoiListPath, textIndex).first, 400)
      << "the POI list wants an integer index";
  // The coordinates are already texts, which leaves the integer startIndex as the value of the
  // wrong type.
  EXPECT_EQ(
      Post(BusinessService::kResourceListPath, {{"startIndex", 0}, {"longitude", "1"}, {"latitude", "2"}})
          .first,
      400)
      << "the resource list wants decimal texts";
  // Post sends the API key by default, and this endpoint refuses it although the POI list accepts
  // it.
  EXPECT_EQ(Post(BusinessService::kApkConfigPath, {{"serviceVersion", "v1.0.0"}}).first, 401)
      << "activities want the account's bearer token";
  EXPECT_EQ(Post(BusinessService::kLotteryDrawPath, {{"lotteryId", "1"}}, "Bearer tok").first, 400)
      << "a draw wants the deviceId header";
  // The same draw as before with deviceId added, showing that the header made the difference.
  EXPECT_EQ(
      Post(BusinessService::kLotteryDrawPath, {{"lotteryId", "1"}}, "Bearer tok", {{"deviceId", "d"}}).first,
      200);
}

TEST_F(BusinessServiceTest, ListsComeInPagesWithTheNextStartIndex) {
  auto page = [&](int start, const std::string& keyWord) {
    return Post(BusinessService::kPoiListPath,
                {{"startIndex", start}, {"keyWord", keyWord}, {"location", {{"lon", 1.0}, {"lat", 2.0}}}})
        .second;
  };
  Json first = page(0, "");
  EXPECT_EQ(first["poiList"].size(), 2u);
  // The next index comes back as text, while the request wants an integer, so a caller has to
  // convert it before asking for the next page.
  EXPECT_EQ(first["nextStartIndex"], "2");
  // Starting at 2 leaves one of the three entries, and the list ends there.
  Json last = page(2, "");
  EXPECT_EQ(last["poiList"].size(), 1u);
  EXPECT_FALSE(last.contains("nextStartIndex")) << "the last page names no next index";
  // "Main gate" is left out because the match is case-sensitive.
  EXPECT_EQ(page(0, "Gate")["poiList"], (Json::array({{{"name", "Gate tower"}}})))
      << "the key word filters by name";
}

}  // namespace
}  // namespace standins::cloud::business
