// The load queue against the content server: requests of one URL share a download, at most one download
// is in flight as the server sees it, the places of the queue decide the serving order, the progress
// callback (the 0.375 example with a download caught half-way), copies one per frame only while nothing
// loads, failures and StopDownLoad.
#include <atomic>

#include "WorldFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/bundle/ContentBundle.h"

namespace worldtest {
namespace {

using Bundle = std::shared_ptr<platform::io::ContentBundle>;
using standins::cloud::kit::KitRequest;
using standins::cloud::kit::KitResponse;

class QueueTest : public WorldFixture {
 protected:
  // Bundles served by handlers that count how many requests the server holds at once.
  void ServeCounted(const std::vector<std::string>& names) {
    for (const auto& name : names) {
      const std::string bytes = BundleBytes(name);
      server_.kit().On("GET", "/q/" + name, [this, bytes](const KitRequest&) {
        const int now = ++inFlight_;
        int seen = maxInFlight_.load();
        while (now > seen && !maxInFlight_.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --inFlight_;
        KitResponse r;
        r.body = bytes;
        r.contentType = "application/octet-stream";
        return r;
      });
    }
  }
  void Queue(const std::string& name, std::vector<std::string>* done) {
    Hub().LoadSrcFromAB(server_.Url("q/" + name), "T", [done, name](Bundle b) {
      EXPECT_TRUE(b) << name;
      done->push_back(name);
    });
  }
  std::vector<std::string> ServedOrder() {
    std::vector<std::string> order;
    for (const auto& r : server_.kit().requests())
      order.push_back(r.path.substr(3));
    return order;
  }
  bool Idle() { return !Loader().IsloadingResource(); }

  std::atomic<int> inFlight_{0};
  std::atomic<int> maxInFlight_{0};
};

TEST_F(QueueTest, RequestsOfOneUrlShareOneDownload) {
  ServeCounted({"a"});
  std::vector<std::pair<int, Bundle>> got;
  const std::string url = server_.Url("q/a");
  Hub().LoadSrcFromAB(url, "T", [&](Bundle b) { got.emplace_back(1, b); });
  Hub().LoadSrcFromAB(url, "T", [&](Bundle b) { got.emplace_back(2, b); });
  EXPECT_EQ(Loader().src_all_count, 1) << "one queue entry";
  ASSERT_TRUE(RunUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(got[0].first, 1) << "callbacks in the order of the calls";
  EXPECT_EQ(got[1].first, 2);
  EXPECT_TRUE(got[0].second);
  EXPECT_EQ(got[0].second, got[1].second) << "both receive the same bundle";
  EXPECT_EQ(server_.kit().requestCount(), 1u) << "one download";
}

TEST_F(QueueTest, FreedPlacesAreReusedMostRecentFirst) {
  ServeCounted({"A", "B", "C", "D", "E", "F", "G"});
  std::vector<std::string> done;
  // A, B, C queued, A started; D takes A's place and goes before B and C.
  Queue("A", &done);
  Queue("B", &done);
  Queue("C", &done);
  Frames(1);
  ASSERT_EQ(Loader().uwr_list.size(), 1u) << "A is in flight";
  Queue("D", &done);
  ASSERT_TRUE(RunUntil([&] { return done.size() == 4 && Idle(); }));
  EXPECT_EQ(ServedOrder(), (std::vector<std::string>{"A", "D", "B", "C"}));
  EXPECT_EQ(done, (std::vector<std::string>{"A", "D", "B", "C"}));

  // All three places freed in the order of their places (0, 1, 2 after D took 0 again): E, F, G take the
  // most recently freed first, so they are served in the reverse order of their requests.
  server_.kit().ClearRequests();
  done.clear();
  Queue("E", &done);
  Queue("F", &done);
  Queue("G", &done);
  ASSERT_TRUE(RunUntil([&] { return done.size() == 3 && Idle(); }));
  EXPECT_EQ(ServedOrder(), (std::vector<std::string>{"G", "F", "E"}));
  EXPECT_EQ(maxInFlight_.load(), 1) << "the server never sees two downloads at once";
}

TEST_F(QueueTest, InFlightUrlGetsASecondEntryAndASecondDownload) {
  ServeCounted({"a"});
  int calls = 0;
  const std::string url = server_.Url("q/a");
  Hub().LoadSrcFromAB(url, "T", [&](Bundle) { ++calls; });
  Frames(1);
  ASSERT_FALSE(Loader().uwr_list.empty());
  Hub().LoadSrcFromAB(url, "T2", [&](Bundle) { ++calls; });
  EXPECT_EQ(Loader().src_all_count, 2);
  ASSERT_TRUE(RunUntil([&] { return calls == 2 && Idle(); }));
  EXPECT_EQ(server_.kit().requestCount(), 2u);
  EXPECT_EQ(maxInFlight_.load(), 1);
}

TEST_F(QueueTest, ProgressOfFourBundlesWithOneCaughtHalfWay) {
  ServeCounted({"b1", "b3", "b4"});
  std::string b2 = BundleBytes("b2", std::string(40000, 'x'));
  if (b2.size() % 2) b2 = BundleBytes("b2", std::string(40001, 'x'));
  ASSERT_EQ(b2.size() % 2, 0u);
  server_.kit().On("GET", "/q/b2", [b2](const KitRequest&) {
    KitResponse r;
    r.body = b2;
    r.contentType = "application/octet-stream";
    r.pauseAfterBytes = b2.size() / 2;
    r.pauseSeconds = 3;
    return r;
  });
  std::vector<float> progress;
  ResourceLoader::m_FrameLoadProgressCallBack = [&](float p, float second, const std::string& text) {
    progress.push_back(p);
    EXPECT_EQ(second, 1.0f);
    EXPECT_EQ(text, "资源下载中...");
  };
  std::vector<std::string> done;
  for (const char* name : {"b1", "b2", "b3", "b4"})
    Queue(name, &done);
  ASSERT_TRUE(RunUntil([&] { return !progress.empty() && progress.back() == 0.375f; }))
      << "after the first has finished and the second is half downloaded: (0.5 + 4 - 2 - 1) / 4";
  ASSERT_TRUE(RunUntil([&] { return done.size() == 4 && Idle() && Loader().src_all_count == 0; }));
  Frames(1);
  EXPECT_EQ(progress.back(), 1.0f) << "the last call carries 1";
  const std::size_t calls = progress.size();
  Frames(5);
  EXPECT_EQ(progress.size(), calls) << "silent until the next entry is queued";
  EXPECT_EQ(Loader().src_all_count, 0);
}

TEST_F(QueueTest, CopiesWaitForTheQueueAndComeOnePerFrame) {
  ServeCounted({"a"});
  auto templateA = platform::engine::SceneObject::Create("TemplateA");
  auto templateB = platform::engine::SceneObject::Create("TemplateB");
  auto gone = platform::engine::SceneObject::Create("Gone");
  std::vector<std::string> copies;
  std::size_t copiesAtDownload = 99;
  Hub().LoadSrcFromAB(server_.Url("q/a"), "T", [&](Bundle) { copiesAtDownload = copies.size(); });
  Hub().CloneTemplate(templateA.get(),
                      [&](platform::engine::SceneObject* c) { copies.push_back(c->name()); });
  Hub().CloneTemplate(gone.get(), [&](platform::engine::SceneObject*) { copies.push_back("gone"); });
  Hub().CloneTemplate(templateB.get(),
                      [&](platform::engine::SceneObject* c) { copies.push_back(c->name()); });
  platform::engine::EngineObject::DestroyImmediate(gone.get());
  EXPECT_TRUE(Hub().IsloadingResource());
  ASSERT_TRUE(RunUntil([&] { return !copies.empty(); }));
  EXPECT_EQ(copiesAtDownload, 0u) << "no copy while a download is queued or in flight";
  EXPECT_EQ(copies, (std::vector<std::string>{"TemplateA(Clone)"})) << "one copy per frame";
  Frames(1);
  EXPECT_EQ(copies.size(), 1u) << "a destroyed template is dropped without a callback";
  Frames(1);
  EXPECT_EQ(copies, (std::vector<std::string>{"TemplateA(Clone)", "TemplateB(Clone)"}));
  EXPECT_FALSE(Hub().IsloadingResource());
}

TEST_F(QueueTest, FailuresAndStops) {
  ServeCounted({"a"});
  // A picture that cannot be reached: no callback; the next entry starts.
  int pictureCalls = 0;
  Hub().LoadPicture("http://127.0.0.1:1/p.png", [&](auto) { ++pictureCalls; });
  std::vector<std::string> done;
  Queue("a", &done);
  ASSERT_TRUE(RunUntil([&] { return done.size() == 1 && Idle(); }));
  EXPECT_EQ(pictureCalls, 0) << "a failed picture calls nobody";
  EXPECT_TRUE(LoggedStartingWith("Download Error:  Url:http://127.0.0.1:1/p.png  Error:"));

  // A missing bundle: the message box and none.
  int missingCalls = 0;
  Bundle missing;
  Hub().LoadSrcFromAB(server_.Url("nothing.bundle"), "T", [&](Bundle b) {
    ++missingCalls;
    missing = b;
  });
  ASSERT_TRUE(RunUntil([&] { return missingCalls == 1; }));
  EXPECT_FALSE(missing);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Download Error:  Url:" + server_.Url("nothing.bundle") +
                           "  Error:HTTP/1.1 404 Not Found  responseCode:404");

  // StopDownLoad of a URL not in flight changes nothing; of one in flight ends it as a failure.
  server_.kit().InjectFailure("/slow.bundle", {.delaySeconds = 30});
  int slowCalls = 0;
  Hub().LoadSrcFromAB(server_.Url("slow.bundle"), "T", [&](Bundle b) {
    ++slowCalls;
    EXPECT_FALSE(b);
  });
  Frames(1);
  Hub().StopDownLoad(server_.Url("other"));
  EXPECT_EQ(Loader().uwr_list.size(), 1u);
  Hub().StopDownLoad(server_.Url("slow.bundle"));
  EXPECT_TRUE(Loader().uwr_list.empty());
  ASSERT_TRUE(RunUntil([&] { return slowCalls == 1; })) << "a stopped bundle download completes with none";
  Frames(3);
  EXPECT_EQ(slowCalls, 1) << "exactly once";
  EXPECT_EQ(boxes_.size(), 2u);
}

// A content server whose file never ends took the app's memory until it was killed. A download ends at the
// download limit as a failure that names it (a bundle's message box, a picture's log line), and the queue
// goes on with the next entry.
TEST_F(QueueTest, ADownloadThatNeverEndsFailsAtTheDownloadLimitAndTheQueueGoesOn) {
  ServeCounted({"a"});
  const std::string piece(256 << 10, 'b');
  server_.kit().Respond("GET", "/endless.bundle", KitResponse::Endless(piece));
  server_.kit().Respond("GET", "/endless.png", KitResponse::Endless(piece));
  const std::string tooLarge = "Answer too large: its body passes the limit of " +
                               std::to_string(platform::io::HttpRequest::kDownloadBodyLimit) + " bytes";
  int bundleCalls = 0, pictureCalls = 0;
  Hub().LoadSrcFromAB(server_.Url("endless.bundle"), "T", [&](Bundle b) {
    ++bundleCalls;
    EXPECT_FALSE(b) << "a download cut off at its limit loads nothing";
  });
  Hub().LoadPicture(server_.Url("endless.png"), [&](auto) { ++pictureCalls; });
  std::vector<std::string> done;
  Queue("a", &done);
  // Each endless download streams the whole download limit first (seconds under a thread sanitizer).
  ASSERT_TRUE(RunUntil([&] { return done.size() == 1 && Idle(); }, 20000))
      << "the entry queued after two endless downloads is served";
  EXPECT_EQ(bundleCalls, 1) << "the cut-off bundle download ends in one callback";
  EXPECT_EQ(pictureCalls, 0) << "a failed picture calls nobody";
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Download Error:  Url:" + server_.Url("endless.bundle") + "  Error:" + tooLarge +
                           "  responseCode:200");
  EXPECT_TRUE(Logged("Download Error:  Url:" + server_.Url("endless.png") + "  Error:" + tooLarge +
                     "  responseCode:200"));
}

TEST_F(QueueTest, VideoIsNeverDownloaded) {
  std::string got;
  Hub().LoadVideo("http://127.0.0.1:1/v.mp4", [&](const std::string& u) { got = u; });
  EXPECT_EQ(got, "http://127.0.0.1:1/v.mp4");
  EXPECT_FALSE(Hub().IsloadingResource());
}

}  // namespace
}  // namespace worldtest
