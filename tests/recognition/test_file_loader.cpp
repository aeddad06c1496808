// The recognition file loader against the content-server stand-in: one download at a time, duplicates
// folded, retries after the new items, three attempts at most, a failed write counted as a failed attempt.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "RecognitionFixture.h"
#include "platform/io/Files.h"
#include "platform/io/HttpRequest.h"
#include "recognition/FileLoader.h"

namespace recognition_test {
namespace {

using standins::cloud::kit::KitFailure;

// The loader is a singleton shared by the whole process; the base fixture resets the class-wide
// state around each test. Finished downloads are observed through calls_, which the callbacks
// queued by Load() fill.
class FileLoaderTest : public RecognitionFixture {
 protected:
  void SetUp() override {
    RecognitionFixture::SetUp();
    // The slash at the end belongs to the value: the tests form a file's path by plain joining,
    // folder_ + name.
    folder_ = (data_ / "Detection").string() + "/";
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
      server_.Put(std::string("detection/") + name, std::string("bytes of ") + name);
  }
  FileLoader& Loader() { return *FileLoader::Instance(); }
  // Queues `name` from the server with a callback that counts into calls_.
  void Load(const std::string& name, const std::string& tag = "") {
    // The tag tells apart callbacks for the same file; a finished call leaves for example
    // "a.bin#first@" followed by the path.
    Loader().LoadFile(
        server_.Url("detection/" + name), folder_, name,
        [this, name, tag](const std::string& path) { calls_.push_back(name + tag + "@" + path); });
  }
  // All three places must be empty. An item can wait in LoadDic, be under way in curLoadItem or
  // wait for its retry in errorList, so a check of LoadDic alone would end a wait between two
  // attempts.
  bool Idle() { return Loader().LoadDic.empty() && Loader().errorList.empty() && !Loader().curLoadItem; }
  // `times` is how many requests are answered with status 500; -1 keeps the failure on for every
  // attempt.
  static KitFailure Failing(int times) {
    KitFailure f;
    f.status = 500;
    f.times = times;
    return f;
  }

  std::string folder_;
  std::vector<std::string> calls_;
};

// Both requests are queued before a frame runs, so the second one meets the first still waiting.
// The third comes after the download, when the file on disk is what keeps it out of the queue.
TEST_F(FileLoaderTest, ADuplicateRequestIsOneDownloadWithTheFirstCallback) {
  Load("a.bin", "#first");
  Load("a.bin", "#second");
  ASSERT_TRUE(RunUntil([&] { return Idle(); }));
  EXPECT_EQ(server_.RequestCount("detection/a.bin"), 1u) << "one download for two requests of one address";
  ASSERT_EQ(calls_.size(), 1u) << "one callback";
  EXPECT_EQ(calls_[0], "a.bin#first@" + folder_ + "a.bin")
      << "the first caller's, with the written file's path";
  EXPECT_EQ(platform::io::Files::ReadText(folder_ + "a.bin").value_or(""), "bytes of a.bin");
  Load("a.bin", "#again");
  EXPECT_TRUE(Loader().LoadDic.empty()) << "a file that exists is not queued again";
}

// A recognition model is a file to keep, larger than any service answer: it downloads whole at the
// download limit, where one that never ends fails there as the network error it is.
TEST_F(FileLoaderTest, AModelPastAnAnswersLimitDownloadsWholeAndOneThatNeverEndsFails) {
  // One MiB over the limit for service answers, so a loader that applied that limit to downloads
  // would fail on this file.
  const std::string model(platform::io::HttpRequest::kAnswerBodyLimit + (1 << 20), 'm');
  server_.Put("detection/big.model", model);
  server_.kit().Respond("GET", "/detection/endless.model",
                        standins::cloud::kit::KitResponse::Endless(std::string(256 << 10, 'e')));
  // The text is built from the constant, so it follows a change of the limit. Count() matches it
  // as the beginning of a log line.
  const std::string tooLarge =
      "DetectBinFileLoader Download Error:Answer too large: its body passes the limit of " +
      std::to_string(platform::io::HttpRequest::kDownloadBodyLimit) + " bytes";
  Load("big.model");
  // Queued second, so the big model is finished before this one starts. The wait below looks for
  // the first error line and not for Idle(), which would make the endless body run up to the limit
  // once for each of three attempts.
  Load("endless.model");
  // The endless one streams the whole download limit first (seconds under a thread sanitizer).
  ASSERT_TRUE(RunUntil([&] { return Count(tooLarge) > 0; }, 30000))
      << "the endless one fails at the download limit";
  EXPECT_EQ(platform::io::Files::ReadText(folder_ + "big.model").value_or("").size(), model.size())
      << "a model larger than a service answer is written whole";
  EXPECT_FALSE(platform::io::Files::IsRegularFile(folder_ + "endless.model")) << "nothing of the endless one";
  EXPECT_EQ(calls_.size(), 1u) << "only the whole model is handed on";
}

// Each file fails once, which makes four requests. When a.bin fails, b.bin is still new and goes
// first; after it has failed too, only the two retries are left.
TEST_F(FileLoaderTest, AFailureIsRetriedAfterTheOthersAndSucceeds) {
  server_.kit().InjectFailure("/detection/a.bin", Failing(1));
  server_.kit().InjectFailure("/detection/b.bin", Failing(1));
  Load("a.bin");
  Load("b.bin");
  ASSERT_TRUE(RunUntil([&] { return Idle(); }));
  EXPECT_EQ(RequestPaths(), (std::vector<std::string>{"/detection/a.bin", "/detection/b.bin",
                                                      "/detection/a.bin", "/detection/b.bin"}))
      << "one download at a time; failed items are retried oldest first, each behind the new items";
  EXPECT_EQ(calls_.size(), 2u) << "each file's callback once, after its successful attempt";
  EXPECT_EQ(Count("DetectBinFileLoader Download Error:"), 2);
  // The "Error Count" line belongs to a dropped item, so two single failures must leave none.
  EXPECT_EQ(Count("DetectBinFileLoader Download Error Count "), 0);
}

TEST_F(FileLoaderTest, NewItemsGoBeforeARetry) {
  server_.kit().InjectFailure("/detection/a.bin", Failing(1));
  Load("a.bin");
  // At this point a.bin has failed and its retry has not begun, so b.bin arrives exactly while
  // another item waits.
  ASSERT_TRUE(RunUntil([&] { return !Loader().errorList.empty(); })) << "the failed item waits for its retry";
  Load("b.bin");
  ASSERT_TRUE(RunUntil([&] { return Idle(); }));
  EXPECT_EQ(RequestPaths(),
            (std::vector<std::string>{"/detection/a.bin", "/detection/b.bin", "/detection/a.bin"}))
      << "a new item queued while another waits for its retry is downloaded first";
  EXPECT_EQ(calls_.size(), 2u);
}

TEST_F(FileLoaderTest, ThreeFailuresDropTheItemWithoutACallback) {
  // The failure never runs out, so only the loader's own limit of attempts can bring it back to
  // idle.
  server_.kit().InjectFailure("/detection/a.bin", Failing(-1));
  Load("a.bin");
  ASSERT_TRUE(RunUntil([&] { return Idle(); }));
  EXPECT_EQ(server_.RequestCount("detection/a.bin"), 3u) << "three attempts in all";
  EXPECT_TRUE(calls_.empty()) << "a dropped item gets no callback";
  EXPECT_EQ(Count("DetectBinFileLoader Download Error:"), 3);
  // The whole line is compared: one line for the item, with the count, the file name and its
  // address.
  EXPECT_EQ(LinesStartingWith("DetectBinFileLoader Download Error Count "),
            (std::vector<std::string>{
                "DetectBinFileLoader Download Error Count 3 !fileName = a.bin file url info = " +
                server_.Url("detection/a.bin")}));
  // The loader is already idle here; the extra simulated seconds would show a late fourth request.
  RunFor(3.0);
  EXPECT_EQ(server_.RequestCount("detection/a.bin"), 3u) << "and it is not tried again";
  EXPECT_FALSE(platform::io::Files::IsRegularFile(folder_ + "a.bin"));
}

// The server answers normally in this test and only the write fails. The three requests show that
// each attempt downloads again and does not reuse the bytes it already had.
TEST_F(FileLoaderTest, AFailedWriteIsAFailedAttempt) {
  // The target folder cannot be made: a regular file stands where it should be.
  const std::string blocked = (data_ / "blocked").string();
  ASSERT_TRUE(platform::io::Files::WriteAtomically(blocked, std::string_view("not a folder")));
  Loader().LoadFile(server_.Url("detection/a.bin"), blocked + "/", "a.bin",
                    [this](const std::string& path) { calls_.push_back(path); });
  Load("b.bin");
  ASSERT_TRUE(RunUntil([&] { return Idle(); }));
  // Exactly one callback, and it must begin with "b.bin@"; the callback of the blocked item would
  // have added a bare path.
  EXPECT_TRUE(calls_.size() == 1 && calls_[0].rfind("b.bin@", 0) == 0)
      << "a file that could not be written is never reported as written; the queue goes on";
  EXPECT_EQ(server_.RequestCount("detection/a.bin"), 3u) << "each failed write counts as an attempt";
  EXPECT_EQ(Count("DetectBinFileLoader Download Error Count 3 !fileName = a.bin"), 1);
  // A lower bound: each of the three attempts must log its write error, and more lines are
  // allowed.
  EXPECT_GE(Count("DetectBinFileLoader ILoadFile error: cannot write "), 3);
}

TEST_F(FileLoaderTest, OnlyARegularFileCountsAsPresentAndOnlyPlainNamesAreTaken) {
  std::filesystem::create_directories(folder_ + "c.bin");  // a folder of that name is no file
  Load("c.bin");
  EXPECT_EQ(Loader().LoadDic.size(), 1u) << "a folder of the file's name does not count as the file";
  // No frame runs between the two size checks, so the one entry is still c.bin and any accepted
  // name would raise the count. The list covers an empty name, climbing out, an absolute path, a
  // sub-folder, the parent folder and a backslash.
  for (const char* bad : {"", "../escape.bin", "/tmp/abs.bin", "sub/a.bin", "..", "a\\b.bin"})
    Loader().LoadFile(server_.Url("detection/a.bin"), folder_, bad, {});
  EXPECT_EQ(Loader().LoadDic.size(), 1u) << "a name that is not a plain file name is refused";
}

TEST_F(FileLoaderTest, ProgressReachesOneAndStopsOnceHandled) {
  std::vector<std::pair<std::string, float>> reports;
  // The hook is static and serves all items, which is why each report carries the file name. It is
  // set before the load so that the first report is not missed.
  FileLoader::downloadProgressEvent = [&](const std::string& name, float p) {
    reports.emplace_back(name, p);
  };
  Load("a.bin");
  ASSERT_TRUE(RunUntil([&] { return Idle(); }));
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), (std::pair<std::string, float>{"a.bin", 1.0f})) << "the last report is complete";
  for (const auto& [name, p] : reports)
    EXPECT_TRUE(name == "a.bin" && p >= 0.0f && p <= 1.0f);
  // The number of reports is noted while the loader is idle; another second of frames must not
  // change it.
  const std::size_t seen = reports.size();
  RunFor(1.0);
  EXPECT_EQ(reports.size(), seen) << "no report once the item is handled";
}

}  // namespace
}  // namespace recognition_test
