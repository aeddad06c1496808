// The on-device model copier: models missing in the data folder are copied from the package in list order,
// existing complete copies are kept, a copy cut short is replaced, and an unreadable package file writes
// nothing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/AndroidModelManager.h"
#include "foundation/GlobalStatic.h"
#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Resources.h"
#include "ui/AppStatics.h"

namespace modelcopier {
namespace {

namespace fs = std::filesystem;
using platform::engine::EngineLog;
using platform::engine::LogType;

// A file that cannot be opened reads as an empty string, not as an error. Model contents are never
// empty, so comparing with Model(i) also fails for a missing copy.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream does not create folders itself, so the parents are made first. It is a temporary that
// closes at the end of its statement, so the bytes are in the file when this returns; an existing
// file is overwritten.
void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class ModelCopierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppStatics::ResetAll();
    // The process id keeps test processes running side by side apart, and the test name does so
    // within one process. The removal below clears what an earlier run with the same id may have
    // left.
    root_ = fs::temp_directory_path() / ("vessa-model-copier-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    package_ = root_ / "package";
    data_ = root_ / "data";
    fs::create_directories(data_);
    // Every package model exists before a test body runs; a test that needs one to be missing
    // removes it itself.
    for (std::size_t i = 0; i < AndroidModelManager::AndroidModelPath.size(); ++i)
      WriteAll(package_ / AndroidModelManager::AndroidModelPath[i], Model(i));
    engine_.resources().SetStreamingAssetsPath(package_);
    engine_.resources().SetPersistentDataPath(data_);
    // The phone's shared storage is a folder of the test's own: what this machine holds under /sdcard
    // does not matter.
    storage_ = root_ / "sdcard";
    // The folder starts out empty, and SegMaskTestModelMissingLoadsNothing relies on that.
    fs::create_directories(storage_);
    GlobalStatic::SetStorageRoot(storage_.string());
    VireLog::m_UseLog = true;
    // The callback writes into this fixture, so it must be unsubscribed before the fixture goes
    // away. The lock allows messages to arrive from another thread than the one running the test.
    logId_ = EngineLog::Global().Subscribe([this](const std::string& m, const std::string&, LogType) {
      std::lock_guard lock(mutex_);
      log_.push_back(m);
    });
  }

  void TearDown() override {
    EngineLog::Global().Unsubscribe(logId_);
    AppStatics::ResetAll();
    fs::remove_all(root_);
  }

  // Model i: a few hundred kilobytes of content that tells the models apart.
  static std::string Model(std::size_t i) {
    // Sizes start at 307200 bytes and grow by 17, so model 2 has 307234 bytes. They must stay
    // above the file-size limit of WriteCutShortLeavesNoModelUnderItsName, or its writes would
    // succeed.
    std::string bytes(300 * 1024 + i * 17, '\0');
    // The index shifts the whole pattern: model 0 begins 0, 31, 62 and model 1 begins 7, 38, 69. A
    // copy stored under another model's name therefore differs in its bytes and in its length.
    for (std::size_t k = 0; k < bytes.size(); ++k)
      bytes[k] = static_cast<char>((k * 31 + i * 7) & 0xff);
    return bytes;
  }

  // Only builds the path, with the same relative path as in the package; the file need not exist.
  fs::path Copy(std::size_t i) const { return data_ / AndroidModelManager::AndroidModelPath[i]; }

  // Copies advance only while frames run, so this drives the engine until none is left or 20
  // seconds have passed, with a short sleep between frames for work outside them. A failed ASSERT
  // ends this helper only, and the calling test goes on.
  void RunCopies(AndroidModelManager* manager) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (manager->runningCopies() > 0 && std::chrono::steady_clock::now() < giveUp) {
      engine_.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(manager->runningCopies(), 0) << "every copy routine ends";
  }

  // The prefix is 40 characters long, so substr(40) leaves just the model's path, ready to compare
  // with the list; change both together. The log is not cleared between starts, so lines of an
  // earlier start in the same test are counted too.
  std::vector<std::string> DoneLines() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& line : log_)
      if (line.rfind("CopyFileAsyncOnAndroid: file copy done: ", 0) == 0) out.push_back(line.substr(40));
    return out;
  }

  bool AnyPartialFile() const {
    for (const auto& entry : fs::recursive_directory_iterator(data_))
      if (entry.path().string().ends_with(AndroidModelManager::kPartialSuffix)) return true;
    return false;
  }

  platform::engine::Engine engine_;
  fs::path root_, package_, data_, storage_;
  int logId_ = 0;
  // Guards log_, which the log callback fills and the tests read.
  std::mutex mutex_;
  std::vector<std::string> log_;
};

TEST_F(ModelCopierTest, FirstStartCopiesEveryModelInListOrder) {
  AndroidModelManager* manager = AndroidModelManager::Instance();
  EXPECT_EQ(manager->gameObject().name(), "AndroidModelManager");
  manager->CopyFileAsyncOnAndroid();
  RunCopies(manager);
  for (std::size_t i = 0; i < AndroidModelManager::AndroidModelPath.size(); ++i)
    EXPECT_EQ(ReadAll(Copy(i)), Model(i)) << "model " << i << " is copied whole, its folders created";
  EXPECT_EQ(DoneLines(), AndroidModelManager::AndroidModelPath)
      << "models are copied one at a time, in order";
  EXPECT_FALSE(AnyPartialFile()) << "no temporary file is left behind";

  // The log still holds the four lines of the first start, so a count that stays at 4 means this
  // start added none.
  manager->CopyFileAsyncOnAndroid();
  RunCopies(manager);
  EXPECT_EQ(DoneLines().size(), 4u) << "a later start finds every model and copies nothing";
}

TEST_F(ModelCopierTest, ExistingCopyIsKeptAndTheOthersAreCopied) {
  // These 23 bytes match neither the content nor the 307217-byte size of model 1, so the test
  // shows that the presence of the name decides, with no comparison to the package.
  WriteAll(Copy(1), "an older complete model");
  AndroidModelManager* manager = AndroidModelManager::Instance();
  manager->CopyFileAsyncOnAndroid();
  RunCopies(manager);
  EXPECT_EQ(ReadAll(Copy(1)), "an older complete model") << "a model under its own name is never replaced";
  EXPECT_EQ(DoneLines(), (std::vector<std::string>{AndroidModelManager::AndroidModelPath[0],
                                                   AndroidModelManager::AndroidModelPath[2],
                                                   AndroidModelManager::AndroidModelPath[3]}));
}

TEST_F(ModelCopierTest, CopyCutShortIsReplaced) {
  // What a copy killed half-way leaves: part of the model under the temporary name, nothing under its own.
  fs::path partial = Copy(2);
  // += appends the suffix to the file name itself, where / would make a new path component.
  partial += AndroidModelManager::kPartialSuffix;
  WriteAll(partial, Model(2).substr(0, 4096));
  AndroidModelManager* manager = AndroidModelManager::Instance();
  manager->CopyFileAsyncOnAndroid();
  RunCopies(manager);
  EXPECT_EQ(ReadAll(Copy(2)), Model(2)) << "the model cut short is copied again, whole";
  EXPECT_FALSE(fs::exists(partial)) << "the temporary file becomes the model";
}

TEST_F(ModelCopierTest, WriteCutShortLeavesNoModelUnderItsName) {
  // A full disk, played by a file-size limit below the models' size: every write stops part-way.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. It is ignored before
  // the limit is lowered, so the write fails with an error the copier can handle.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // 102400 bytes, about a third of the smallest model. Only the soft limit is lowered, so the
  // process may raise it again afterwards.
  small.rlim_cur = 100 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  AndroidModelManager* manager = AndroidModelManager::Instance();
  manager->CopyFileAsyncOnAndroid();
  RunCopies(manager);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  for (std::size_t i = 0; i < AndroidModelManager::AndroidModelPath.size(); ++i)
    EXPECT_FALSE(fs::exists(Copy(i))) << "a write cut short never leaves a file under the model's name";
  EXPECT_FALSE(AnyPartialFile()) << "the partial temporary file is removed";

  // The same manager is used again, so this also shows that a failed start does not keep later
  // ones from copying.
  manager->CopyFileAsyncOnAndroid();
  RunCopies(manager);
  for (std::size_t i = 0; i < AndroidModelManager::AndroidModelPath.size(); ++i)
    EXPECT_EQ(ReadAll(Copy(i)), Model(i)) << "with space again the next start copies every model whole";
}

TEST_F(ModelCopierTest, UnreadablePackageFileWritesNothingAndIsCopiedLater) {
  fs::remove(package_ / AndroidModelManager::AndroidModelPath[2]);
  AndroidModelManager* manager = AndroidModelManager::Instance();
  manager->CopyFileAsyncOnAndroid();
  RunCopies(manager);
  EXPECT_FALSE(fs::exists(Copy(2))) << "a failed read writes no file";
  EXPECT_FALSE(AnyPartialFile());
  // Model 3 follows the missing model 2 in the list, so its copy shows that the routine went on
  // after the failure.
  EXPECT_EQ(ReadAll(Copy(3)), Model(3)) << "the models after it are still copied";

  WriteAll(package_ / AndroidModelManager::AndroidModelPath[2], Model(2));
  manager->CopyFileAsyncOnAndroid();
  RunCopies(manager);
  EXPECT_EQ(ReadAll(Copy(2)), Model(2)) << "the next start copies the model that failed";
}

TEST_F(ModelCopierTest, TwoCopiesStartedInOneFrameBothEnd) {
  AndroidModelManager* manager = AndroidModelManager::Instance();
  manager->CopyFileAsyncOnAndroid();
  // Called before any frame runs, so both routines are still counted below and both work towards
  // the same target files.
  manager->CopyFileAsyncOnAndroid();
  EXPECT_EQ(manager->runningCopies(), 2) << "each call starts its own routine";
  RunCopies(manager);
  for (std::size_t i = 0; i < AndroidModelManager::AndroidModelPath.size(); ++i)
    EXPECT_EQ(ReadAll(Copy(i)), Model(i));
  EXPECT_FALSE(AnyPartialFile());
}

TEST_F(ModelCopierTest, SegMaskTestModelMissingLoadsNothing) {
  const std::string path = AndroidModelManager::TestSegMaskModelPath();
  EXPECT_EQ(path, (storage_ / "Virelia/Model/test.bin").string())
      << "the test model lies below the shared storage's root";
  AndroidModelManager::Instance()->LoadSegMaskModel();
  engine_.RunFrames(2);
  std::lock_guard lock(mutex_);
  // Compares whole lines, so the message must be exactly the path followed by " is null".
  EXPECT_EQ(std::count(log_.begin(), log_.end(), path + " is null"), 1)
      << "a missing test model is logged once and nothing is loaded";
}

}  // namespace
}  // namespace modelcopier
