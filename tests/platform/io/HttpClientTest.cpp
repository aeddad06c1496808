// HTTP client against the cloud kit on 127.0.0.1: outcomes, headers, bodies, time-outs, abort, shutdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/io/HttpClient.h"
#include "standins/cloud/kit/CloudKit.h"
#include "standins/cloud/kit/KitMultipart.h"
#include "tests/platform/io/CompletionQueue.h"

namespace platform::io {
namespace {

using standins::cloud::kit::CloudKit;
using standins::cloud::kit::KitFailure;
using standins::cloud::kit::KitMultipart;
using standins::cloud::kit::KitResponse;
using test::CompletionQueue;

// Sends requests through an HttpClient to a CloudKit server on this machine and checks how they
// end. The client's worker posts a completion into the queue, and the callback runs when the test
// thread drains it. A test first scripts the server, then sends, drains and compares; Run does the
// last three for a single request. The member order matters: the client is built with the queue's
// poster, so the queue must be made before it and, as members are destroyed in reverse, outlive
// it.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { kit.Start(); }

  // Sends and waits for the one completion; fails the test when none or more than one arrive.
  HttpResult Run(HttpRequest request) {
    // Plain locals without a lock are enough: the callback runs inside DrainUntil or Drain, on
    // this thread and before Run returns.
    int calls = 0;
    HttpResult result;
    client.Send(std::move(request), [&](const HttpResult& r) {
      ++calls;
      result = r;
    });
    EXPECT_TRUE(queue.DrainUntil([&] { return calls > 0; })) << "every request must end in a completion";
    // DrainUntil stops at the first completion. A second one posted by now would run here and
    // raise the count to 2.
    queue.Drain();
    EXPECT_EQ(calls, 1) << "every request ends in exactly one completion";
    return result;
  }

  CloudKit kit;
  CompletionQueue queue;
  HttpClient client{queue.poster()};
};

// One row of the outcome table. `script` prepares the server and `request` is built after it, both
// through functions because the address comes from the running kit. Status 0 stands for no HTTP
// answer, and an empty `error` means that the result must have no error text at all.
struct OutcomeCase {
  const char* name;
  std::function<void(CloudKit&)> script;
  std::function<HttpRequest(CloudKit&)> request;
  HttpOutcome outcome;
  long status;
  std::string body;
  std::string error;  // expected text contained in the error
};

// Runs the rows one after another against the same server and client. For an HTTP error the text
// holds the status line; for a network error it holds libcurl's own wording. The comparison looks
// for contained text, so words around the expected part may differ.
TEST_F(HttpClientTest, OutcomeTable) {
  const std::vector<OutcomeCase> cases = {
      {"200 with body", [](CloudKit& k) { k.Respond("GET", "/a", KitResponse::Text("hello")); },
       [](CloudKit& k) { return HttpRequest::Get(k.Url("/a")); }, HttpOutcome::Success, 200, "hello", ""},
      {"empty 200", [](CloudKit& k) { k.Respond("GET", "/empty", KitResponse::Text("")); },
       [](CloudKit& k) { return HttpRequest::Get(k.Url("/empty")); }, HttpOutcome::Success, 200, "", ""},
      {"404 without handler", [](CloudKit&) {},
       [](CloudKit& k) { return HttpRequest::Get(k.Url("/nothing")); }, HttpOutcome::HttpError, 404,
       "no handler", "HTTP/1.1 404 Not Found"},
      {"500 keeps its body",
       [](CloudKit& k) { k.Respond("POST", "/fail", KitResponse::Json("{\"e\":1}", 500)); },
       [](CloudKit& k) { return HttpRequest::Post(k.Url("/fail"), "x"); }, HttpOutcome::HttpError, 500,
       "{\"e\":1}", "HTTP/1.1 500 Internal Server Error"},
      {"injected 503", [](CloudKit& k) { k.InjectFailure("/a", KitFailure{.status = 503, .body = "busy"}); },
       [](CloudKit& k) { return HttpRequest::Get(k.Url("/a")); }, HttpOutcome::HttpError, 503, "busy", "503"},
      {"injected empty body",
       [](CloudKit& k) {
         // The handler has a body to give, so an empty answer can only be the work of the injected
         // failure.
         k.Respond("GET", "/a", KitResponse::Text("not sent"));
         k.InjectFailure("/a", KitFailure{.emptyBody = true});
       },
       [](CloudKit& k) { return HttpRequest::Get(k.Url("/a")); }, HttpOutcome::Success, 200, "", ""},
      {"dropped connection", [](CloudKit& k) { k.InjectFailure("", KitFailure{.dropConnection = true}); },
       [](CloudKit& k) { return HttpRequest::Get(k.Url("/a")); }, HttpOutcome::NetworkError, 0, "",
       "Server returned nothing"},
      {"time-out", [](CloudKit& k) { k.InjectFailure("/slow", KitFailure{.delaySeconds = 30}); },
       [](CloudKit& k) {
         auto r = HttpRequest::Get(k.Url("/slow"));
         // Far below the server's delay of 30 seconds, and also below the 20 seconds DrainUntil
         // waits, so the client's own time-out must end the request.
         r.timeoutSeconds = 0.3;
         return r;
       },
       HttpOutcome::NetworkError, 0, "", "Timeout was reached"},
      {"no time-out waits for a slow answer",
       [](CloudKit& k) {
         k.Respond("GET", "/late", KitResponse::Text("late"));
         // The request leaves its time-out at the default, and a delay of 0.4 seconds must not end
         // it. The row before uses a limit of 0.3 seconds, so the two delays are told apart by the
         // setting.
         k.InjectFailure("/late", KitFailure{.delaySeconds = 0.4});
       },
       [](CloudKit& k) { return HttpRequest::Get(k.Url("/late")); }, HttpOutcome::Success, 200, "late", ""},
      {"scheme not allowed", [](CloudKit&) {},
       [](CloudKit&) { return HttpRequest::Get("ftp://127.0.0.1/x"); }, HttpOutcome::NetworkError, 0, "",
       "Unsupported protocol"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Handlers stay from row to row, but failures must not: one left over for "/a" could hit a
    // later row that asks for the same path.
    kit.ClearFailures();
    c.script(kit);
    HttpResult result = Run(c.request(kit));
    EXPECT_EQ(result.outcome, c.outcome) << "outcome kind; error was: " << result.error;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.body, c.body) << "the body is kept for successes and HTTP errors";
    if (c.error.empty()) {
      EXPECT_EQ(result.error, "") << "a success has no error text";
    } else {
      EXPECT_NE(result.error.find(c.error), std::string::npos) << "error text: " << result.error;
    }
  }
}

TEST_F(HttpClientTest, RefusedPortIsNetworkError) {
  // Starting a second server and stopping it again yields an address on which nothing listens any
  // more.
  CloudKit closed;
  closed.Start();
  std::string url = closed.Url("/x");
  closed.Stop();
  HttpResult result = Run(HttpRequest::Get(url));
  EXPECT_TRUE(result.isNetworkError()) << "a refused connection is a network error";
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.error, "Couldn't connect to server");
}

// Checks the state on both sides of the drain. Before it, the answer may be complete but the
// callback has not run, and the operation shows neither the end nor the body; Drain changes them
// together.
TEST_F(HttpClientTest, CompletionRunsOnlyWhenTheQueueIsDrained) {
  kit.Respond("GET", "/a", KitResponse::Text("x"));
  bool called = false;
  std::thread::id thread;
  HttpOperation op = client.Get(kit.Url("/a"), [&](const HttpResult&) {
    called = true;
    thread = std::this_thread::get_id();
  });
  // First waits until the server has the request, then up to 2000 steps of one millisecond for the
  // posted completion. Neither wait drains the queue, so the callback must still be outstanding
  // afterwards.
  ASSERT_TRUE(kit.WaitForRequests(1, std::chrono::seconds(10)));
  // Wait until the worker has posted, without draining.
  for (int i = 0; i < 2000 && queue.pending() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(called) << "completions run on the main thread, not on the worker";
  EXPECT_FALSE(op.isDone()) << "isDone turns true when the completion has run";
  EXPECT_EQ(op.result().body, "") << "before the completion the result is the empty one";
  queue.Drain();
  EXPECT_TRUE(called);
  EXPECT_TRUE(op.isDone());
  EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(op.result().body, "x");
  EXPECT_FLOAT_EQ(op.downloadProgress(), 1.0f) << "a finished answer has progress 1";
}

TEST_F(HttpClientTest, SettingAHeaderAgainReplacesItInPlace) {
  kit.Respond("GET", "/h", KitResponse::Text("ok"));
  HttpRequest request = HttpRequest::Get(kit.Url("/h"));
  request.headers.Set("X-First", "1");
  request.headers.Set("X-Second", "2");
  // Header names ignore case, so this replaces "X-First". The new value 3 goes out under the first
  // spelling and in the first place.
  request.headers.Set("x-first", "3");
  ASSERT_TRUE(Run(request).succeeded());
  auto seen = kit.lastRequest();
  ASSERT_TRUE(seen);
  std::vector<std::pair<std::string, std::string>> custom;
  // Leaves out headers that libcurl adds by itself, such as Host. Both spellings are accepted, so
  // a second line "x-first" would be counted too.
  for (const auto& h : seen->headers) {
    if (h.first.starts_with("X-") || h.first.starts_with("x-")) custom.push_back(h);
  }
  ASSERT_EQ(custom.size(), 2u) << "a header set twice is sent once";
  EXPECT_EQ(custom[0], (std::pair<std::string, std::string>{"X-First", "3"})) << "keeps its place, new value";
  EXPECT_EQ(custom[1], (std::pair<std::string, std::string>{"X-Second", "2"}));
}

// In HTTP a line break ends a header, so text after it would go out as a header of its own. A NUL
// ends a C string, so text after it could be lost. The request must be refused as a whole before
// it leaves the client.
TEST_F(HttpClientTest, HeaderWithLineBreakOrNulIsRefusedBeforeSending) {
  struct Case {
    const char* name;
    bool post;
    std::string header;
    std::string value;
    std::string named;  // how the failure text names the header
  };
  // The strings with a NUL give their length, as a plain literal would stop at the NUL: 3 + 1 + 15
  // = 19 for the value and 6 + 1 + 5 = 12 for the name. A bad name appears in the failure text
  // with its control characters written out as visible escapes, hence the doubled backslashes in
  // the last column.
  const std::vector<Case> cases = {
      {"CR LF in a value adds no header", false, "requestId", "req-1\r\nX-Injected: yes", "requestId"},
      {"CR LF in a value of a POST", true, "requestId", "req-1\r\nX-Injected: yes", "requestId"},
      {"a lone LF in a value", false, "lang", "en\nX-Injected: yes", "lang"},
      {"a lone CR in a value", true, "lang", "en\rX-Injected: yes", "lang"},
      {"a NUL in a value", false, "appId", std::string("app\0X-Injected: yes", 19), "appId"},
      {"CR LF in a name", false, "X-Name\r\nX-Injected", "yes", "X-Name\\r\\nX-Injected"},
      {"a NUL in a name", true, std::string("X-Name\0Other", 12), "yes", "X-Name\\0Other"},
  };
  // Both methods have a handler that would answer, so a request that got out would succeed instead
  // of failing for some other reason.
  kit.On("GET", "/h", [](const auto&) { return KitResponse::Text("sent"); });
  kit.On("POST", "/h", [](const auto&) { return KitResponse::Text("sent"); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit.ClearRequests();
    HttpRequest request = c.post ? HttpRequest::Post(kit.Url("/h"), "{}") : HttpRequest::Get(kit.Url("/h"));
    // One good header comes first, so the check must look past it and a single bad header is
    // enough to stop the request.
    request.headers.Set("X-Before", "fine");
    request.headers.Set(c.header, c.value);
    HttpResult result = Run(request);
    EXPECT_TRUE(result.isNetworkError()) << "a header holding CR, LF or NUL fails the request as a network "
                                            "error; error was: "
                                         << result.error;
    EXPECT_EQ(result.status, 0) << "no answer was received";
    EXPECT_EQ(result.body, "");
    EXPECT_NE(result.error.find("\"" + c.named + "\""), std::string::npos)
        << "the failure names the bad header: " << result.error;
    // Applies only to rows where the text sits in the value. A bad name has to be shown, and in
    // one row that name contains "X-Injected" itself.
    if (c.value.find("X-Injected") != std::string::npos) {
      EXPECT_EQ(result.error.find("X-Injected"), std::string::npos)
          << "the failure does not echo the value (it may be a credential): " << result.error;
    }
    // Waits 300 milliseconds for a request that must not come. ClearRequests at the top of the
    // loop makes sure that earlier rows do not count.
    EXPECT_FALSE(kit.WaitForRequests(1, std::chrono::milliseconds(300)))
        << "a request with a bad header is never sent";
    EXPECT_EQ(queue.Drain(), 0) << "the refused request ends in exactly one completion";
  }
}

TEST_F(HttpClientTest, RawPostBodyAndContentType) {
  kit.On("POST", "/echo", [](const auto& r) { return KitResponse::Text(r.body); });
  // The given length of 10 covers "a", the NUL, "b" and seven bytes of JSON. Without it the string
  // would end at the NUL, and the echoed body and the Content-Length below would not show whether
  // a NUL gets through.
  HttpRequest request = HttpRequest::Post(kit.Url("/echo"), std::string("a\0b{\"x\":1}", 10));
  request.headers.Set("Content-Type", "application/json");
  HttpResult result = Run(request);
  EXPECT_EQ(result.body, std::string("a\0b{\"x\":1}", 10)) << "the body goes out byte for byte";
  auto seen = kit.lastRequest();
  EXPECT_EQ(seen->header("Content-Type"), "application/json");
  EXPECT_EQ(seen->header("Content-Length"), "10");
  EXPECT_FALSE(seen->header("Expect")) << "no 100-continue round trip unless asked";
}

TEST_F(HttpClientTest, MultipartKeepsPartOrderAndContentTypes) {
  kit.Respond("POST", "/form", KitResponse::Text("ok"));
  // The parts cover plain text, binary data with a file name, and a part with neither type nor
  // file name. The image data has a NUL as its third byte, so its length of 8 is given. For "bare"
  // the server must see an empty content type, not one filled in on the way.
  std::vector<HttpFormPart> parts = {
      {"user_0_id", "42", "text/plain; encoding=utf-8", ""},
      {"image_0", std::string("\xff\xd8\x00\x01jpeg", 8), "image/jpeg", "image.jpg"},
      {"gps_0_longitude", "120.5", "text/plain; encoding=utf-8", ""},
      {"bare", "no type", "", ""},
  };
  // Sends the same form with and without chunking. Only the framing may differ; the parts read
  // back must be equal both times.
  for (bool chunked : {false, true}) {
    SCOPED_TRACE(chunked ? "chunked" : "content-length");
    HttpRequest request = HttpRequest::PostForm(kit.Url("/form"), parts);
    request.chunked = chunked;
    ASSERT_TRUE(Run(request).succeeded());
    auto seen = kit.lastRequest();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->chunked, chunked);
    if (!chunked) {
      EXPECT_EQ(seen->header("Content-Length"), std::to_string(seen->body.size()))
          << "a form asked for without chunking goes with its Content-Length";
      EXPECT_FALSE(seen->header("Transfer-Encoding"));
    }
    // The Content-Type header is needed along with the body, because it carries the boundary that
    // separates the parts.
    auto read = KitMultipart::ParseRequest(seen->header("Content-Type").value_or(""), seen->body);
    ASSERT_TRUE(read) << "the body is a well-formed multipart/form-data body";
    ASSERT_EQ(read->size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ((*read)[i].name, parts[i].name) << "parts keep their order";
      EXPECT_EQ((*read)[i].contentType, parts[i].contentType) << "each part keeps its own content type";
      EXPECT_EQ((*read)[i].fileName, parts[i].fileName);
      EXPECT_EQ((*read)[i].data, parts[i].data);
    }
  }
}

TEST_F(HttpClientTest, FileUrlOnlyWhenAskedFor) {
  auto path =
      std::filesystem::temp_directory_path() / ("vessa-io-file-" + std::to_string(::getpid()) + ".txt");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before a request reads it.
  std::ofstream(path) << "local content";
  std::string url = "file://" + path.string();

  // The file exists at this point, so the refusal is about the scheme and not about a missing
  // file.
  HttpResult refused = Run(HttpRequest::Get(url));
  EXPECT_TRUE(refused.isNetworkError()) << "file:// is refused unless the caller asks for it";
  EXPECT_EQ(refused.body, "");

  HttpRequest allowed = HttpRequest::Get(url);
  allowed.allowFileScheme = true;
  HttpResult read = Run(allowed);
  EXPECT_TRUE(read.succeeded()) << read.error;
  EXPECT_EQ(read.body, "local content");

  // With the scheme allowed, a path that does not exist must still end in an error and not in an
  // empty success.
  HttpRequest missing = HttpRequest::Get(url + ".missing");
  missing.allowFileScheme = true;
  EXPECT_TRUE(Run(missing).isNetworkError()) << "a missing file is a network error";
  std::filesystem::remove(path);
}

TEST_F(HttpClientTest, AbortEndsInExactlyOneCompletion) {
  // Holds the answer back for 30 seconds. DrainUntil gives up after 20, so a completion seen in
  // time has to come from the abort.
  kit.InjectFailure("/slow", KitFailure{.delaySeconds = 30, .times = -1});
  int calls = 0;
  HttpResult result;
  HttpOperation op = client.Get(kit.Url("/slow"), [&](const HttpResult& r) {
    ++calls;
    result = r;
  });
  // Waits until the server has the request, so the abort meets one that is under way.
  // AbortBeforeTheWorkerStartsIt leaves this wait out.
  ASSERT_TRUE(kit.WaitForRequests(1, std::chrono::seconds(10)));
  op.Abort();
  // A repeated abort must not add a second completion, nor may one after the end.
  op.Abort();
  ASSERT_TRUE(queue.DrainUntil([&] { return calls > 0; }));
  op.Abort();  // after the end: nothing more happens
  // Ending the client is one more occasion on which a second completion could be posted; the drain
  // after it would run that one and raise the count.
  client.Shutdown();
  queue.Drain();
  EXPECT_EQ(calls, 1) << "an aborted request ends in exactly one completion";
  EXPECT_TRUE(result.isNetworkError()) << "an abort is a network error";
  EXPECT_EQ(result.error, "Request aborted");
  EXPECT_TRUE(op.isDone());
}

TEST_F(HttpClientTest, AbortBeforeTheWorkerStartsIt) {
  kit.Respond("GET", "/a", KitResponse::Text("x"));
  int calls = 0;
  HttpOperation op = client.Get(kit.Url("/a"), [&](const HttpResult&) { ++calls; });
  op.Abort();
  ASSERT_TRUE(queue.DrainUntil([&] { return calls > 0; }));
  // Abort and answer race here. If both had posted a completion, the second would run now and
  // break the count of one.
  queue.Drain();
  EXPECT_EQ(calls, 1);
  // Either the abort won, or the answer was complete before it: never both, never none.
  EXPECT_TRUE(op.result().succeeded() || op.result().error == "Request aborted") << op.result().error;
}

TEST_F(HttpClientTest, ShutdownEndsEveryRequestInExactlyOneCompletion) {
  kit.InjectFailure("/slow", KitFailure{.delaySeconds = 30, .times = -1});
  constexpr int kRequests = 5;
  // One slot more than kRequests, for the request sent after the shutdown. The size is fixed
  // before the first request, so the callbacks write to slots that do not move.
  std::vector<int> calls(kRequests + 1, 0);
  std::vector<std::string> errors(kRequests + 1);
  {
    // A client of its own in an inner block, so its destructor runs before the results are
    // counted. It posts into the fixture's queue, which lives longer.
    HttpClient doomed{queue.poster()};
    for (int i = 0; i < kRequests; ++i) {
      // The index is captured by value because the loop has moved on by the time the completion
      // runs; the vectors are captured by reference and outlast the final drain.
      doomed.Get(kit.Url("/slow"), [&, i](const HttpResult& r) {
        ++calls[i];
        errors[i] = r.error;
      });
    }
    // The server holds each answer for 30 seconds but must see five requests within 10, so they
    // have to be under way side by side when the shutdown comes.
    ASSERT_TRUE(kit.WaitForRequests(kRequests, std::chrono::seconds(10)));
    doomed.Shutdown();
    // A request sent after the shutdown still ends, once.
    doomed.Get(kit.Url("/slow"), [&](const HttpResult& r) {
      ++calls[kRequests];
      errors[kRequests] = r.error;
    });
  }  // the destructor after Shutdown adds nothing
  // The first drain in this test: six completions are waiting, posted by a client that no longer
  // exists. They must therefore not depend on it.
  queue.Drain();
  for (int i = 0; i <= kRequests; ++i) {
    EXPECT_EQ(calls[i], 1) << "request " << i << ": one completion also when the client shuts down";
    // The text differs from the plain "Request aborted" of Abort(), so a caller can tell the two
    // apart. The late request gets the same text as the five that were cut off.
    EXPECT_EQ(errors[i], "Request aborted: client shut down");
  }
}

TEST_F(HttpClientTest, ProgressReachesOneForALargeAnswer) {
  // 3 << 20 is 3,145,728 bytes, large enough to arrive in many pieces.
  std::string big(3 << 20, 'z');
  kit.Respond("GET", "/big", KitResponse::Text(big));
  HttpOperation op = client.Get(kit.Url("/big"));
  // Sampled from this thread while the worker downloads: always within 0..1 and never going back.
  float last = 0.0f;
  bool inRange = true, monotonic = true;
  // The condition takes a sample as well as answering: DrainUntil calls it after each drain, and
  // `last` carries the reading over to the next call. The flags are only gathered here and checked
  // once at the end.
  ASSERT_TRUE(queue.DrainUntil([&] {
    float now = op.downloadProgress();
    inRange = inRange && now >= 0.0f && now <= 1.0f;
    monotonic = monotonic && now >= last;
    last = now;
    return op.isDone();
  }));
  EXPECT_TRUE(inRange) << "download progress stays within 0..1";
  EXPECT_TRUE(monotonic) << "download progress never goes back";
  EXPECT_EQ(op.result().body.size(), big.size());
  EXPECT_FLOAT_EQ(op.downloadProgress(), 1.0f);
}

// A peer whose answer never ends grew the body until the process ran out of memory (3 GB in seconds). Each
// request has a body limit, a service answer's small and a download's larger; past it the request ends as one
// network error that names the limit, and nothing of the body is handed on.
TEST_F(HttpClientTest, ABodyPastItsLimitEndsTheRequestAsOneNetworkError) {
  constexpr std::size_t kBetween = HttpRequest::kAnswerBodyLimit + (1 << 20);  // past an answer's limit only
  // Keeps the /file rows meaningful: kBetween is 1 MB above the answer limit and must stay below
  // the download limit, or the same file could not be refused as an answer and accepted as a
  // download. A change of the limits that breaks this stops the build.
  static_assert(kBetween < HttpRequest::kDownloadBodyLimit);
  const std::string piece(64 << 10, 'x');
  kit.Respond("GET", "/endless", KitResponse::Endless(piece));
  // Announces 2 to the power of 36 bytes, which is 64 GB. The expected failure is the same as for
  // /endless, which announces no such length.
  kit.Respond("GET", "/claims", KitResponse::Endless(piece, std::uint64_t{1} << 36));
  kit.Respond("GET", "/failing", KitResponse::Endless(piece, 0, 500));
  kit.Respond("GET", "/file", KitResponse::Text(std::string(kBetween, 'f')));
  kit.Respond("GET", "/thousand", KitResponse::Text(std::string(1000, 't')));
  // Sets a limit of its own on a request. The answer of /thousand has 1000 bytes: with limit 1000
  // it passes and with 999 it fails, so the limit itself is still allowed.
  const auto limited = [&](const char* path, std::size_t limit) {
    HttpRequest r = HttpRequest::Get(kit.Url(path));
    r.maxBodyBytes = limit;
    return r;
  };
  // A `body` above 0 is the size a successful row must deliver, and its `limit` is not looked at.
  // With 0 the row must fail, and `limit` is the number the error text has to name.
  const struct {
    const char* what;
    HttpRequest request;
    std::size_t body;  // 0: refused
    std::size_t limit;
  } cases[] = {
      {"an answer that never ends", HttpRequest::Get(kit.Url("/endless")), 0, HttpRequest::kAnswerBodyLimit},
      {"an answer announcing 64 GB", HttpRequest::Get(kit.Url("/claims")), 0, HttpRequest::kAnswerBodyLimit},
      {"an HTTP error whose body never ends", HttpRequest::Get(kit.Url("/failing")), 0,
       HttpRequest::kAnswerBodyLimit},
      {"a download that never ends", HttpRequest::Download(kit.Url("/endless")), 0,
       HttpRequest::kDownloadBodyLimit},
      {"a file past an answer's limit, as an answer", HttpRequest::Get(kit.Url("/file")), 0,
       HttpRequest::kAnswerBodyLimit},
      {"the same file as a download", HttpRequest::Download(kit.Url("/file")), kBetween, 0},
      {"a body of exactly its limit", limited("/thousand", 1000), 1000, 0},
      {"a body one byte past its limit", limited("/thousand", 999), 0, 999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HttpResult result = Run(c.request);
    if (c.body > 0) {
      EXPECT_TRUE(result.succeeded()) << "a body within its limit arrives whole: " << result.error;
      EXPECT_EQ(result.body.size(), c.body);
      continue;
    }
    // This holds for /failing as well: its status 500 would otherwise make an HTTP error that
    // keeps its body.
    EXPECT_TRUE(result.isNetworkError()) << "a body past its limit is no whole answer, whatever its status";
    EXPECT_EQ(result.error,
              "Answer too large: its body passes the limit of " + std::to_string(c.limit) + " bytes")
        << "the failure names the limit";
    EXPECT_TRUE(result.body.empty()) << "nothing of a body past its limit is handed on";
  }
  // Passing the limit ends one request only. The same client, after six refusals, must still fetch
  // an ordinary answer.
  kit.Respond("GET", "/a", KitResponse::Text("hello"));
  EXPECT_EQ(Run(HttpRequest::Get(kit.Url("/a"))).body, "hello") << "the client keeps working";
}

}  // namespace
}  // namespace platform::io

namespace platform::io {
namespace {

// A redirect is followed with the request's headers by default; with followRedirects off the redirect
// answer is the answer and its address hears nothing.
// A server that keeps connections alive may close one after reading a request, without answering it; libcurl
// then sends the request again on a new connection. A POST may change something at the server, so it must
// reach it only once, whatever its body, also when it follows a redirect of the same server.
TEST_F(HttpClientTest, APostDroppedOnAKeptAliveConnectionReachesTheServerOnce) {
  // The repeated sending described above happens on a reused connection, so the server must keep
  // connections open for the test to reach that case.
  kit.KeepConnections(true);
  kit.Respond("GET", "/warm", KitResponse::Text("warm"));
  kit.Respond("POST", "/draw", KitResponse::Text("a prize"));
  kit.On("POST", "/moved", [](const standins::cloud::kit::KitRequest&) {
    // Status 307 keeps the method and the body when the redirect is followed, so /draw receives a
    // POST again.
    KitResponse r = KitResponse::Text("see there", 307);
    // The address has no host, so the redirect stays on this server and the kept-alive connection
    // can serve the second step as well.
    r.headers.push_back({"Location", "/draw"});
    return r;
  });
  struct Case {
    const char* name;
    HttpRequest request;
  };
  // Built ahead of the table because chunking is a field to be set on the finished request.
  HttpRequest chunked = HttpRequest::Post(kit.Url("/draw"), "lotteryId=L1");
  chunked.chunked = true;
  const Case cases[] = {
      {"raw body", HttpRequest::Post(kit.Url("/draw"), R"({"lotteryId":"L1"})")},
      {"multipart form", HttpRequest::PostForm(kit.Url("/draw"), {HttpFormPart{"lotteryId", "L1", "", ""}})},
      {"chunked body", chunked},
      {"redirected by the same server", HttpRequest::Post(kit.Url("/moved"), R"({"lotteryId":"L1"})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two answered requests leave a kept-alive connection in the client's pool (a POST before it too).
    ASSERT_EQ(Run(HttpRequest::Get(kit.Url("/warm"))).status, 200);
    // Has to come before the failure is injected, since it needs an answer from /draw.
    ASSERT_EQ(Run(HttpRequest::Post(kit.Url("/draw"), "first")).status, 200) << "an answered POST succeeds";
    ASSERT_EQ(Run(HttpRequest::Get(kit.Url("/warm"))).status, 200);
    // The warm-up itself posts to /draw. Without clearing, the count below would start at 1.
    kit.ClearRequests();
    kit.InjectFailure("/draw", KitFailure{.dropConnection = true});
    const HttpResult result = Run(c.request);
    EXPECT_EQ(result.outcome, HttpOutcome::NetworkError) << "a dropped POST is a network error";
    // Counts by path, not by the number of requests, because the redirected row also leaves a
    // request to /moved in the list.
    std::size_t draws = 0;
    for (const auto& r : kit.requests())
      draws += r.path == "/draw";
    EXPECT_EQ(draws, 1u) << "a POST the server dropped must not be sent again";
    // The next row warms up with a POST to /draw, which must be answered again.
    kit.ClearFailures();
  }
}

TEST_F(HttpClientTest, RedirectsAreFollowedUnlessSwitchedOff) {
  // A second server with its own address, so its request count shows whether the redirect was
  // followed.
  CloudKit target;
  target.Start();
  target.Respond("GET", "/moved", KitResponse::Text("arrived"));
  kit.On("GET", "/old", [&](const standins::cloud::kit::KitRequest&) {
    KitResponse r = KitResponse::Text("see there", 302);
    r.headers.push_back({"Location", target.Url("/moved")});
    return r;
  });
  HttpRequest followed = HttpRequest::Get(kit.Url("/old"));
  followed.headers.Set("token", "secret");
  const HttpResult first = Run(followed);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "arrived");
  // Exactly one request must arrive here. The second half of the test relies on this count staying
  // the same.
  ASSERT_EQ(target.requestCount(), 1u);
  EXPECT_EQ(target.lastRequest()->header("token").value_or(""), "secret") << "the headers go along";

  HttpRequest kept = HttpRequest::Get(kit.Url("/old"));
  kept.headers.Set("token", "secret");
  // Switches following off for this request alone; the client is the same one that followed the
  // redirect before.
  kept.followRedirects = false;
  const HttpResult second = Run(kept);
  EXPECT_EQ(second.status, 302) << "the redirect answer is the answer";
  EXPECT_EQ(second.body, "see there");
  // Still the one request from the first run, so the redirect was handed back without contacting
  // its target.
  EXPECT_EQ(target.requestCount(), 1u) << "the redirect's address hears nothing";
}

}  // namespace
}  // namespace platform::io
