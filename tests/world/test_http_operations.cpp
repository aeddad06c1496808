// The hub's three HTTP operations against the content-server stand-in: the failure texts of each, exactly
// one callback per request (also for an empty answer, which the GET with headers and the POST report as a
// failure of its own), the headers and the form encoding as the server receives them, the POST time-out
// and the schemes a GET may use (the local test folder also of a relative data folder).
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "WorldFixture.h"

namespace worldtest {
namespace {

// Post stands apart: its callback carries only a text, so Run has no success flag to pass on for
// it.
enum class Op { Get, GetHeaders, Post };

// calls starts at 0 and goes up by one in each callback, so both a missing and a doubled callback
// show as a value other than 1. For Post, success becomes true whatever happened, so POST cases
// must be judged by text.
struct Outcome {
  int calls = 0;
  bool success = false;
  std::string text;
};

class HttpTest : public WorldFixture {
 protected:
  // Starts the operation and runs frames until its callback ran, then a few more (a second call would show).
  Outcome Run(Op op, const std::string& url) {
    // Shared with the callback, which keeps its own reference: a callback that comes after Run has
    // given up and returned still writes to live memory.
    auto out = std::make_shared<Outcome>();
    switch (op) {
      case Op::Get:
        // The right side is built before the assignment, so the old count is carried over while
        // flag and text are replaced by those of the latest call.
        Hub().HttpGet(url, [out](bool ok, const std::string& t) { *out = {out->calls + 1, ok, t}; });
        break;
      case Op::GetHeaders:
        // The header test looks for these two names and their order in what the server received;
        // change them in both places.
        Hub().HttpGet(url, {{"X-First", "1"}, {"X-Second", "2"}}, [out](bool ok, const std::string& t) {
          *out = {out->calls + 1, ok, t};
        });
        break;
      case Op::Post:
        Hub().HttpPost(url, R"({"a":1})", [out](const std::string& t) { *out = {out->calls + 1, true, t}; });
        break;
    }
    // An ASSERT cannot be used in a function that returns a value. If the wait fails, Run goes on
    // and returns calls == 0, which also fails the callers' count checks.
    EXPECT_TRUE(RunUntil([&] { return out->calls > 0; })) << "every request ends in a callback";
    Frames(5);
    return *out;
  }
};

// compare clips the length to what s holds, so an s shorter than p is simply unequal.
bool StartsWith(const std::string& s, const std::string& p) {
  return s.compare(0, p.size(), p) == 0;
}
// The size check must come first: with a shorter s the unsigned subtraction would wrap round and
// compare would throw.
bool EndsWith(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

TEST_F(HttpTest, OutcomesOfEachOperation) {
  server_.Put("empty.txt", "");
  server_.Put("hello.txt", "hello");
  // The content server answers GET only; the POST answers are scripted on its kit.
  using standins::cloud::kit::KitResponse;
  server_.kit().Respond("POST", "/missing.txt", KitResponse::Text("not found: missing.txt", 404));
  server_.kit().Respond("POST", "/empty.txt", KitResponse::Text(""));
  server_.kit().Respond("POST", "/hello.txt", KitResponse::Text("hello"));
  const std::string missing = server_.Url("missing.txt");
  const std::string empty = server_.Url("empty.txt");
  // No content server is meant here: the connection itself has to fail, so there is no HTTP status
  // and the plain GET reports responseCode:0.
  const std::string refused = "http://127.0.0.1:1/x";
  // The same file serves the 500 cases and the good ones; only the failure injected in the loop
  // makes the difference.
  const std::string failing = server_.Url("hello.txt");
  struct Case {
    const char* name;
    Op op;
    std::string url;
    // The injection below is tied to /hello.txt, so this flag has an effect only in rows whose url
    // is failing.
    bool fail500;
    std::function<void(const Outcome&)> check;
  };
  const Case cases[] = {
      {"GET 404", Op::Get, missing, false,
       [&](const Outcome& o) {
         EXPECT_FALSE(o.success);
         // The doubled blanks are part of the expected text. The client's own description, between
         // "Error:" and the response code, is left unchecked.
         EXPECT_TRUE(StartsWith(o.text, "Download Error:  Url:" + missing + "  Error:")) << o.text;
         EXPECT_TRUE(EndsWith(o.text, "  responseCode:404")) << o.text;
       }},
      {"GET empty 200", Op::Get, empty, false,
       [](const Outcome& o) {
         EXPECT_TRUE(o.success) << "a plain GET reports an empty answer as success";
         EXPECT_EQ(o.text, "");
       }},
      {"GET refused", Op::Get, refused, false,
       [](const Outcome& o) {
         EXPECT_FALSE(o.success);
         EXPECT_TRUE(EndsWith(o.text, "  responseCode:0")) << o.text;
       }},
      {"GET 500", Op::Get, failing, true,
       [](const Outcome& o) {
         EXPECT_FALSE(o.success);
         EXPECT_TRUE(EndsWith(o.text, "  responseCode:500")) << o.text;
       }},
      {"GET ok", Op::Get, failing, false,
       [](const Outcome& o) {
         EXPECT_TRUE(o.success);
         EXPECT_EQ(o.text, "hello");
       }},
      {"headers 404", Op::GetHeaders, missing, false,
       [](const Outcome& o) {
         EXPECT_FALSE(o.success);
         EXPECT_FALSE(o.text.empty()) << "the client's description";
         // Unlike the plain GET, this operation hands on the description without the URL and
         // response code around it.
         EXPECT_EQ(o.text.find("Download Error"), std::string::npos);
       }},
      {"headers empty 200", Op::GetHeaders, empty, false,
       [](const Outcome& o) {
         EXPECT_FALSE(o.success) << "an empty answer is a failure the caller can tell apart";
         EXPECT_EQ(o.text, "empty answer: status 200");
       }},
      {"headers refused", Op::GetHeaders, refused, false,
       [](const Outcome& o) {
         EXPECT_FALSE(o.success);
         EXPECT_FALSE(o.text.empty());
       }},
      {"headers ok", Op::GetHeaders, failing, false,
       [](const Outcome& o) {
         EXPECT_TRUE(o.success);
         EXPECT_EQ(o.text, "hello");
       }},
      {"POST 404", Op::Post, missing, false,
       [](const Outcome& o) {
         // The text has three parts: the kind of failure, the client's description, and after "
         // msg: " the body of the answer. Only the first and last are fixed here.
         EXPECT_TRUE(StartsWith(o.text, "http error: ")) << o.text;
         EXPECT_TRUE(EndsWith(o.text, " msg: not found: missing.txt")) << o.text;
       }},
      {"POST empty 200", Op::Post, empty, false,
       [](const Outcome& o) { EXPECT_EQ(o.text, "empty answer: status 200 msg: "); }},
      {"POST refused", Op::Post, refused, false,
       [](const Outcome& o) {
         EXPECT_TRUE(StartsWith(o.text, "network error: ")) << o.text;
         // With no answer there is no body, so the text stops right after the separator, trailing
         // blank included.
         EXPECT_TRUE(EndsWith(o.text, " msg: ")) << "nothing after the last blank: " << o.text;
       }},
      {"POST 500 with body", Op::Post, failing, true,
       [](const Outcome& o) {
         EXPECT_TRUE(StartsWith(o.text, "http error: ")) << o.text;
         EXPECT_TRUE(EndsWith(o.text, R"( msg: {"retCode":"500"})")) << o.text;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The injected failure wins over the content stored or scripted for the path, and it names no
    // method, so one call serves both the GET and the POST row.
    if (c.fail500) server_.kit().InjectFailure("/hello.txt", {.status = 500, .body = R"({"retCode":"500"})"});
    const Outcome o = Run(c.op, c.url);
    EXPECT_EQ(o.calls, 1) << "exactly one callback per request";
    c.check(o);
    // Without this the failure would reach the next row: "GET ok" follows "GET 500" on the same
    // address and expects "hello".
    server_.kit().ClearFailures();
  }
}

TEST_F(HttpTest, HeadersAndFormEncodingAsTheServerSeesThem) {
  server_.Put("echo", "ok");
  Run(Op::GetHeaders, server_.Url("echo"));
  auto get = server_.kit().lastRequest();
  // ASSERT, not EXPECT, because the next line dereferences the request.
  ASSERT_TRUE(get);
  // Kept in one local so that the iterators found below belong to the same container and can be
  // compared for order.
  auto names = get->headerNames();
  auto first = std::find(names.begin(), names.end(), "X-First");
  auto second = std::find(names.begin(), names.end(), "X-Second");
  ASSERT_NE(first, names.end());
  ASSERT_NE(second, names.end());
  EXPECT_LT(first, second) << "headers go out in the table's order";

  auto text = std::make_shared<std::string>();
  server_.kit().Respond("POST", "/route", standins::cloud::kit::KitResponse::Json("{}"));
  // The bytes C3 BC are one non-ASCII letter in UTF-8. The tab and the marks after the closing
  // brace are there to show which characters are encoded and which pass unchanged.
  Hub().HttpPost(server_.Url("route"), "{\"to\": \"G\xC3\xBC\",\"x\":[1]}\t~-_.*()",
                 [text](const std::string& t) { *text = t; });
  // Failures of a POST also arrive as non-empty text, so the wait ends either way and the checks
  // below decide.
  ASSERT_TRUE(RunUntil([&] { return !text->empty(); }));
  auto post = server_.kit().lastRequest();
  ASSERT_TRUE(post);
  // Encoding goes byte by byte: the brace becomes %7b, the blank %20, the two-byte letter %c3%bc
  // and the tab %09, while ~-_.*() stay as they are.
  EXPECT_EQ(post->body, "%7b%22to%22%3a%20%22G%c3%bc%22%2c%22x%22%3a%5b1%5d%7d%09~-_.*()")
      << "form encoding: blanks %20, reserved and non-ASCII bytes as lower-case percent forms";
  EXPECT_EQ(post->header("Content-Type"), "application/json");
  EXPECT_EQ(ResourceManager::FormEncode(""), "");
  // None of these characters passes through; each becomes three, in input order, such as @ to %40
  // and the backslash to %5c.
  EXPECT_EQ(ResourceManager::FormEncode("@&;:<>=?\"'/\\!#%+$,{}|^[]`"),
            "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60");
}

// A service whose answer never ends took the app's memory until it was killed. Each of the hub's operations
// ends such an answer at a service answer's limit, with the limit in its failure, and the hub keeps working.
TEST_F(HttpTest, AnAnswerThatNeverEndsFailsAtTheAnswerLimit) {
  using standins::cloud::kit::KitResponse;
  // 64 << 10 is 65536 bytes, the piece the endless answer repeats.
  const std::string piece(64 << 10, '{');
  server_.kit().Respond("GET", "/endless", KitResponse::Endless(piece));
  server_.kit().Respond("POST", "/endless", KitResponse::Endless(piece));
  server_.Put("hello.txt", "hello");
  server_.kit().Respond("POST", "/hello.txt", KitResponse::Text("hello"));
  const std::string endless = server_.Url("endless");
  // Built from the constant, so the expected text follows a change of the limit.
  const std::string tooLarge = "Answer too large: its body passes the limit of " +
                               std::to_string(platform::io::HttpRequest::kAnswerBodyLimit) + " bytes";
  // One description, three wrappings: the plain GET adds the URL and the status 200, which had
  // arrived before the body was cut; the GET with headers passes it bare; the POST files it under
  // network errors with an empty body.
  const struct {
    const char* what;
    Op op;
    std::string text;  // what the caller is told
  } cases[] = {
      {"GET", Op::Get, "Download Error:  Url:" + endless + "  Error:" + tooLarge + "  responseCode:200"},
      {"GET with headers", Op::GetHeaders, tooLarge},
      {"POST", Op::Post, "network error: " + tooLarge + " msg: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = Run(c.op, endless);
    EXPECT_EQ(o.calls, 1) << "exactly one callback per request";
    // Run sets success to true for every POST callback, so the flag says nothing there.
    if (c.op != Op::Post) {
      EXPECT_FALSE(o.success) << "an answer cut off at its limit is a failure";
    }
    EXPECT_EQ(o.text, c.text) << "the failure names the limit, and no part of the body is passed on";
    const Outcome next = Run(c.op, server_.Url("hello.txt"));
    EXPECT_EQ(next.text, "hello") << "the next request is answered as always";
  }
}

TEST_F(HttpTest, PostTimesOutAfterTenSecondsAsANetworkError) {
  // The delay is three times the time-out, so the answer cannot arrive first and hide it.
  server_.kit().InjectFailure("/slow", {.delaySeconds = 30});
  const Outcome o = Run(Op::Post, server_.Url("slow"));
  EXPECT_EQ(o.calls, 1);
  EXPECT_TRUE(StartsWith(o.text, "network error: ")) << "a POST that has not ended after 10 s: " << o.text;
}

TEST_F(HttpTest, GetFetchesOnlyHttpAndTheLocalTestFolder) {
  const auto vobj = engine_.resources().persistentDataPath() / "vobj";
  std::filesystem::create_directories(vobj);
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // requested.
  std::ofstream(vobj / "world.json") << "{}";
  // Placed one level above vobj, where a single step up from the test folder would reach it.
  std::ofstream(engine_.resources().persistentDataPath() / "secret.txt") << "secret";
  const std::string data = engine_.resources().persistentDataPath().string();

  // The file exists at this point, so the failure comes from the refusal and not from a missing
  // file.
  Outcome o = Run(Op::Get, "file://" + data + "/vobj/world.json");
  EXPECT_FALSE(o.success) << "file:// is refused while the test folder is not in use";
  // A static switch, so the refused case above has to run before it is set.
  ResourceManager::m_TestResourcesDownload = true;
  o = Run(Op::Get, ResourceManager::RESOURCES_URL() + "world.json");
  EXPECT_TRUE(o.success) << o.text;
  EXPECT_EQ(o.text, "{}");
  // The same step up in three spellings: plain, with encoded dots, and with the slash encoded too.
  // A check of the undecoded address for "../" would catch only the first.
  for (const char* escape : {"../secret.txt", "%2e%2e/secret.txt", "%2E%2E%2Fsecret.txt"}) {
    o = Run(Op::Get, ResourceManager::RESOURCES_URL() + escape);
    EXPECT_FALSE(o.success) << "the test folder may not be left, also not by escapes: " << escape;
    // Checked apart from the flag, since a failure's text must not carry the file's content
    // either.
    EXPECT_NE(o.text, "secret");
  }
  o = Run(Op::Get, "file://" + data + "/secret.txt");
  EXPECT_FALSE(o.success) << "only the test folder";
  o = Run(Op::Get, "ftp://127.0.0.1/x");
  EXPECT_FALSE(o.success);
}

// A data folder given relative to the app's start folder (a user's --data): the test folder's address is
// built by joining "file://" and the data folder, and still names a file there.
TEST_F(HttpTest, TheLocalTestFolderOfARelativeDataFolderIsFetched) {
  // mkdtemp replaces the six X in place, so the string must be writable and holds the real folder
  // name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "vessa-rel-data-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  std::filesystem::create_directories(folder / "vobj");
  std::ofstream(folder / "vobj" / "world.json") << "{}";
  // Works on the path text alone: from /home/u, the folder /tmp/d becomes ../../tmp/d. It returns
  // an empty path when there is no relative form.
  const std::filesystem::path relative = folder.lexically_relative(std::filesystem::current_path());
  // With an empty or absolute path the rest would not test a relative data folder, so the test
  // stops here.
  ASSERT_TRUE(!relative.empty() && relative.is_relative()) << relative;
  engine_.resources().SetPersistentDataPath(relative);
  ResourceManager::m_TestResourcesDownload = true;
  const Outcome o = Run(Op::Get, ResourceManager::RESOURCES_URL() + "world.json");
  EXPECT_TRUE(o.success) << ResourceManager::RESOURCES_URL() << " must name the test folder: " << o.text;
  EXPECT_EQ(o.text, "{}");
  // With an error code remove_all reports a failed clean-up instead of throwing.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
}  // namespace worldtest
