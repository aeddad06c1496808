// The cloud kit: recording, scripted answers, injected failures, multipart reading.
#include <gtest/gtest.h>
#include <httplib.h>

#include "standins/cloud/kit/CloudKit.h"
#include "standins/cloud/kit/KitMultipart.h"

namespace standins::cloud::kit {
namespace {

class CloudKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit.Start();
    client = std::make_unique<httplib::Client>("127.0.0.1", kit.port());
    client->set_read_timeout(10, 0);
  }
  CloudKit kit;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(CloudKitTest, RecordsRequestsAsSent) {
  kit.On("POST", "/lens/v1/x", [](const KitRequest& r) {
    return KitResponse::Json("{\"len\":" + std::to_string(r.body.size()) + "}");
  });
  httplib::Headers headers = {{"Zeta", "1"}, {"Alpha", "2"}};
  auto answer =
      client->Post("/lens/v1/x?startIndex=3", headers, std::string("body\0bytes", 10), "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "{\"len\":10}");
  auto seen = kit.lastRequest();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->method, "POST");
  EXPECT_EQ(seen->path, "/lens/v1/x");
  EXPECT_EQ(seen->query, "startIndex=3");
  EXPECT_EQ(seen->body, std::string("body\0bytes", 10)) << "the body is recorded byte for byte";
  EXPECT_EQ(seen->header("content-type"), "application/json") << "header lookup ignores case";
  ASSERT_TRUE(kit.requestCount() == 1);
  EXPECT_TRUE(client->Get("/unscripted"));
  EXPECT_EQ(kit.requests()[1].path, "/unscripted") << "requests are kept in arrival order";
}

TEST_F(CloudKitTest, FailuresApplyToTheNextMatchingRequestsOnly) {
  kit.Respond("GET", "/a", KitResponse::Text("fine"));
  kit.Respond("GET", "/b", KitResponse::Text("b"));
  kit.InjectFailure("/a", KitFailure{.status = 503, .body = "busy", .times = 2});
  EXPECT_EQ(client->Get("/b")->status, 200) << "a failure for /a leaves /b alone";
  EXPECT_EQ(client->Get("/a")->status, 503);
  EXPECT_EQ(client->Get("/a")->body, "busy");
  EXPECT_EQ(client->Get("/a")->body, "fine") << "after its count the failure is used up";
  kit.InjectFailure("", KitFailure{.dropConnection = true});
  EXPECT_FALSE(client->Get("/b")) << "a dropped connection gives no answer";
  EXPECT_EQ(client->Get("/b")->body, "b");
  EXPECT_EQ(kit.requestCount(), 6u) << "failed requests are recorded too";
}

TEST_F(CloudKitTest, HandlerExceptionsAnswer500) {
  kit.On("GET", "/boom", [](const KitRequest&) -> KitResponse { throw std::runtime_error("bad script"); });
  auto answer = client->Get("/boom");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 500);
  EXPECT_NE(answer->body.find("bad script"), std::string::npos);
}

TEST(KitMultipart, ReadsPartsInOrder) {
  const std::string body =
      "--B1\r\nContent-Disposition: form-data; name=\"a\"\r\nContent-Type: text/plain\r\n\r\none\r\n"
      "--B1\r\nContent-Disposition: form-data; name=\"file\"; filename=\"x.jpg\"\r\n\r\n\xff\xd8\r\n\r\n"
      "--B1--\r\n";
  auto parts = KitMultipart::ParseRequest("multipart/form-data; boundary=\"B1\"", body);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].name, "a");
  EXPECT_EQ((*parts)[0].contentType, "text/plain");
  EXPECT_EQ((*parts)[0].data, "one");
  EXPECT_EQ((*parts)[1].name, "file");
  EXPECT_EQ((*parts)[1].fileName, "x.jpg");
  EXPECT_EQ((*parts)[1].contentType, "");
  EXPECT_EQ((*parts)[1].data, "\xff\xd8\r\n") << "data may hold line breaks";
  EXPECT_FALSE(KitMultipart::ParseRequest("text/plain", body));
  EXPECT_FALSE(KitMultipart::Parse(body.substr(0, body.size() - 12), "B1")) << "an unclosed body is refused";
  EXPECT_FALSE(KitMultipart::Parse(body, "OTHER"));
}

}  // namespace
}  // namespace standins::cloud::kit
