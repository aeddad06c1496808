// The cloud kit: recording, scripted answers, injected failures, multipart reading.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "standins/cloud/kit/CloudKit.h"
#include "standins/cloud/kit/KitMultipart.h"
#include "standins/cloud/kit/RecordBound.h"

namespace standins::cloud::kit {
namespace {

// Runs a kit on loopback and checks both of its sides: the answer the client gets and the request
// the kit recorded. SetUp starts a fresh kit for each test before it builds the client, because
// the port is read from the started kit. The tests script a path or arm a failure first, then send
// requests, and read the record last. The header order test writes to a raw socket instead of
// using the client. The tests of body cutting and multipart parsing call those classes directly
// and need no server.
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
  // The handler answers with the size it was given, so the client's answer also shows that the
  // body reached the handler whole.
  kit.On("POST", "/lens/v1/x", [](const KitRequest& r) {
    return KitResponse::Json("{\"len\":" + std::to_string(r.body.size()) + "}");
  });
  httplib::Headers headers = {{"Zeta", "1"}, {"Alpha", "2"}};
  // The length is passed because a plain C string would end at the zero byte: 4 + 1 + 5 bytes make
  // 10.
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
  // The client's result is true once a response has arrived, whatever its status, so this does not
  // pin down what an unscripted path answers.
  EXPECT_TRUE(client->Get("/unscripted"));
  EXPECT_EQ(kit.requests()[1].path, "/unscripted") << "requests are kept in arrival order";
}

TEST_F(CloudKitTest, FailuresApplyToTheNextMatchingRequestsOnly) {
  kit.Respond("GET", "/a", KitResponse::Text("fine"));
  kit.Respond("GET", "/b", KitResponse::Text("b"));
  // The count goes down only on matching requests: the one to /b leaves it at 2, two requests to
  // /a use it up, and the third reaches the handler.
  kit.InjectFailure("/a", KitFailure{.status = 503, .body = "busy", .times = 2});
  EXPECT_EQ(client->Get("/b")->status, 200) << "a failure for /a leaves /b alone";
  EXPECT_EQ(client->Get("/a")->status, 503);
  EXPECT_EQ(client->Get("/a")->body, "busy");
  EXPECT_EQ(client->Get("/a")->body, "fine") << "after its count the failure is used up";
  // An empty path matches /b as well, and with no count given the failure covers a single request,
  // since the next one is answered.
  kit.InjectFailure("", KitFailure{.dropConnection = true});
  EXPECT_FALSE(client->Get("/b")) << "a dropped connection gives no answer";
  EXPECT_EQ(client->Get("/b")->body, "b");
  // One request to /b, three to /a, then the dropped and the answered one to /b make six.
  EXPECT_EQ(kit.requestCount(), 6u) << "failed requests are recorded too";
}

// Sends `bytes` as they are over one connection to the kit and answers everything the kit sent back.
std::string SendRaw(int port, const std::string& bytes) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  // The whole text must go out in one send; if that or the connect fails, the function returns an
  // empty string. MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would end
  // the test process.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
    char chunk[4096];
    // Reading ends when the kit closes the connection (0) or on an error (-1), so the call lasts
    // as long as the kit keeps the connection open.
    for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
      answer.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

TEST_F(CloudKitTest, HeadersAreRecordedInTheOrderSent) {
  kit.Respond("POST", "/order", KitResponse::Text("ok"));
  // The request is written by hand because httplib's header container does not keep insertion
  // order. Content-Length has to match the 5 bytes of "hello", as the server reads the body by it.
  const std::string answer = SendRaw(kit.port(),
                                     "POST /order HTTP/1.1\r\nHost: 127.0.0.1\r\nZeta: 1\r\nalpha: 2\r\n"
                                     "Middle: 3\r\nContent-Length: 5\r\n\r\nhello");
  EXPECT_NE(answer.find("200"), std::string::npos) << answer;
  auto seen = kit.lastRequest();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->headerNames(),
            (std::vector<std::string>{"Host", "Zeta", "alpha", "Middle", "Content-Length"}))
      << "headers are recorded in the order sent, with their names as sent";
  EXPECT_EQ(seen->body, "hello");
}

TEST_F(CloudKitTest, EmptyBodyAndDelayKeepTheScriptedAnswer) {
  // Status 201 and the extra header are unlike a plain 200 answer, so the checks below can tell
  // that they came from this handler.
  kit.On("GET", "/c", [](const KitRequest&) {
    KitResponse r = KitResponse::Json("{\"full\":true}", 201);
    r.headers = {{"X-Trace", "7"}};
    return r;
  });
  kit.InjectFailure("/c", KitFailure{.emptyBody = true});
  auto empty = client->Get("/c");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 201) << "an empty-body failure keeps the handler's status";
  EXPECT_EQ(empty->get_header_value("X-Trace"), "7") << "and its headers";
  EXPECT_EQ(empty->body, "");
  // Only a delay is set here, so the handler's full answer must come through; 0.05 s is far below
  // the client's read timeout of 10 s.
  kit.InjectFailure("/c", KitFailure{.delaySeconds = 0.05});
  auto late = client->Get("/c");
  ASSERT_TRUE(late) << "a delayed request is still answered";
  EXPECT_EQ(late->body, "{\"full\":true}");
}

TEST_F(CloudKitTest, StartsAgainAfterStop) {
  // Scripted before the stop and not again afterwards: the handler has to survive the restart.
  kit.Respond("GET", "/a", KitResponse::Text("again"));
  kit.Stop();
  EXPECT_FALSE(kit.running());
  EXPECT_FALSE(client->Get("/a")) << "a stopped kit answers nothing";
  kit.Start();
  EXPECT_TRUE(kit.running());
  // A new client is built because the port is read again after the restart and need not be the one
  // the fixture's client holds.
  httplib::Client again("127.0.0.1", kit.port());
  auto answer = again.Get("/a");
  ASSERT_TRUE(answer) << "a restarted kit serves its handlers";
  EXPECT_EQ(answer->body, "again");
}

TEST_F(CloudKitTest, StoppingEndsAHandlerWaitingOutItsDelay) {
  // Atomic because the handler sets it on a server thread while the test reads it on its own.
  std::atomic<int> waitEnded{-1};  // -1 still waiting, 0 cut short, 1 waited out
  kit.On("GET", "/slow", [&](const KitRequest&) {
    waitEnded = CloudKit::WaitInHandler(60.0) ? 1 : 0;
    return KitResponse::Text("late");
  });
  // Get blocks until the answer or a failure, so it runs on its own thread and leaves this one
  // free to stop the kit.
  std::thread caller([this] { client->Get("/slow"); });
  // Without this wait the stop could come before the request had arrived, and no handler would be
  // there to interrupt.
  ASSERT_TRUE(kit.WaitForRequests(1, std::chrono::seconds(10)));
  const auto stopAt = std::chrono::steady_clock::now();
  kit.Stop();
  const auto stopTook = std::chrono::steady_clock::now() - stopAt;
  caller.join();
  EXPECT_EQ(waitEnded.load(), 0) << "stopping the kit must cut a handler's wait short";
  // The bound is half of the handler's 60 s, which leaves room for a slow machine and still
  // catches a stop that waits out the delay.
  EXPECT_LT(stopTook, std::chrono::seconds(30)) << "stopping must not wait for a handler's scripted delay";
  EXPECT_TRUE(CloudKit::WaitInHandler(0.001)) << "outside a handler the wait just sleeps";
}

TEST_F(CloudKitTest, HandlerExceptionsAnswer500) {
  kit.On("GET", "/boom", [](const KitRequest&) -> KitResponse { throw std::runtime_error("bad script"); });
  auto answer = client->Get("/boom");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 500);
  EXPECT_NE(answer->body.find("bad script"), std::string::npos);
}

// A long visit sends hundreds of megabyte-sized bodies: only the most recent ones are kept whole.
TEST_F(CloudKitTest, OnlyTheMostRecentBodiesAreKeptWhole) {
  const std::string big(200 * 1024, 'A');
  // Three more than are kept whole, so exactly the requests 0, 1 and 2 must have been cut.
  const std::size_t sent = RecordBound::kWhole + 3;
  for (std::size_t i = 0; i < sent; ++i)
    ASSERT_TRUE(client->Post("/big", std::to_string(i) + big, "text/plain"));
  const auto requests = kit.requests();
  ASSERT_EQ(requests.size(), sent) << "every request is recorded";
  for (std::size_t i = 0; i < sent; ++i) {
    SCOPED_TRACE(i);
    const bool recent = i + RecordBound::kWhole >= sent;
    if (recent) {
      EXPECT_EQ(requests[i].body, std::to_string(i) + big);
    } else {
      EXPECT_LT(requests[i].body.size(), 5000u);
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      EXPECT_EQ(requests[i].body.rfind(std::to_string(i) + "AAAA", 0), 0u) << "the start is kept";
      // The length counts the number in front too: for request 0 it is 1 + 204800, so the text
      // holds "204801 bytes".
      EXPECT_NE(requests[i].body.find(std::to_string(big.size() + std::to_string(i).size()) + " bytes"),
                std::string::npos)
          << "with the length it had";
    }
  }
}

TEST(RecordBoundTest, CutsLongTextsInsideJsonOnly) {
  // One long text sits in a nested object and one in an array, each beside a short one, so the cut
  // must walk both kinds and leave short values alone.
  nlohmann::ordered_json payload = {{"user", {{"id", "1"}, {"image", std::string(100000, 'B')}}},
                                    {"list", {std::string(70000, 'C'), "short"}}};
  RecordBound::Cut(payload);
  EXPECT_EQ(payload["user"]["id"], "1");
  EXPECT_LT(payload["user"]["image"].get<std::string>().size(), 5000u);
  EXPECT_LT(payload["list"][0].get<std::string>().size(), 5000u);
  EXPECT_EQ(payload["list"][1], "short");
}

TEST(KitMultipart, ReadsPartsInOrder) {
  // The second part's data is the four bytes ff d8 0d 0a. Of the two line breaks before the
  // closing boundary, the first is data and the second belongs to the boundary.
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
  // The closing line takes 8 bytes and the two line breaks before it 4, so cutting 12 leaves the
  // body ending right after ff d8.
  EXPECT_FALSE(KitMultipart::Parse(body.substr(0, body.size() - 12), "B1")) << "an unclosed body is refused";
  EXPECT_FALSE(KitMultipart::Parse(body, "OTHER"));
}

}  // namespace
}  // namespace standins::cloud::kit
