// The engine glue of the HTTP client: completions through the engine's main-thread queue inside a frame,
// and a routine awaiting a request.
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/HttpClient.h"
#include "standins/cloud/kit/CloudKit.h"

namespace platform::io {
namespace {

using platform::engine::Engine;
using standins::cloud::kit::CloudKit;
using standins::cloud::kit::KitResponse;

// Runs requests against a kit server with an engine whose frames advance only when a test runs
// them. RunFramesUntil alternates one frame with a short sleep until a completion or routine has
// left its mark in a variable the test watches. Fetcher serves the awaiting test: its client and
// url are filled in before Fetch is called, and what the routine saw after resuming is read back
// from its fields.
class Fetcher : public platform::engine::Component {
 public:
  HttpClient* client = nullptr;
  std::string url;
  std::string body;
  bool finished = false;
  bool inFrame = false;

  platform::engine::Routine Fetch() {
    auto op = client->SendAsync(HttpRequest::Get(url));
    // The local op keeps the operation at hand across the suspension, as its result is read from
    // it afterwards.
    co_await op;
    body = op->result().body;
    // Sampled right after the await, so it tells whether the routine resumed inside a frame.
    inFrame = Engine::Current().inFrame();
    finished = true;
  }
};

// Runs frames until `done` or a real-time limit (the request itself travels over a real socket).
bool RunFramesUntil(Engine& engine, const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < until) {
    engine.RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Asks once more, so a condition met by the very last frame counts even when time has run out.
  return done();
}

TEST(HttpEngineGlue, CompletionRunsInsideAFrame) {
  CloudKit kit;
  kit.Start();
  kit.Respond("GET", "/a", KitResponse::Text("framed"));
  Engine engine;
  HttpClient client;  // posts to the engine's main-thread queue
  bool inFrame = false;
  int calls = 0;
  client.Get(kit.Url("/a"), [&](const HttpResult& r) {
    ++calls;
    inFrame = engine.inFrame();
    EXPECT_EQ(r.body, "framed");
  });
  ASSERT_TRUE(RunFramesUntil(engine, [&] { return calls > 0; }));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(inFrame) << "completions are delivered on the main thread inside a frame";
}

TEST(HttpEngineGlue, ARoutineAwaitsARequest) {
  CloudKit kit;
  kit.Start();
  kit.Respond("GET", "/r", KitResponse::Text("awaited"));
  Engine engine;
  HttpClient client;
  auto object = platform::engine::SceneObject::Create("fetcher");
  auto& fetcher = object->AddComponent<Fetcher>();
  fetcher.client = &client;
  fetcher.url = kit.Url("/r");
  fetcher.StartRoutine(fetcher.Fetch());
  ASSERT_TRUE(RunFramesUntil(engine, [&] { return fetcher.finished; }));
  EXPECT_EQ(fetcher.body, "awaited");
  EXPECT_TRUE(fetcher.inFrame);
}

TEST(HttpEngineGlue, AnAwaitedRequestThatIsAbortedStillEnds) {
  CloudKit kit;
  kit.Start();
  // The 30 s delay exceeds the 20 s that RunFramesUntil allows, so an end within that limit comes
  // from the abort and not from the answer.
  kit.InjectFailure("/slow", standins::cloud::kit::KitFailure{.delaySeconds = 30});
  Engine engine;
  HttpClient client;
  auto op = client.SendAsync(HttpRequest::Get(kit.Url("/slow")));
  int completed = 0;
  op->OnCompleted([&](platform::engine::AsyncOperation&) { ++completed; });
  // Aborting only after the server has seen the request makes this a request in flight, not one
  // still unsent.
  ASSERT_TRUE(kit.WaitForRequests(1, std::chrono::seconds(10)));
  op->Abort();
  ASSERT_TRUE(RunFramesUntil(engine, [&] { return op->isDone(); }));
  // Two further frames give a wrongly repeated completion the chance to show in the count.
  engine.RunFrames(2);
  EXPECT_EQ(completed, 1) << "an aborted operation completes exactly once";
  EXPECT_EQ(op->result().error, "Request aborted");
}

}  // namespace
}  // namespace platform::io
