// StoredSettings: typed values, persistence in the data folder, atomic writes that survive failures,
// failures logged without holding the settings, and the engine saving them on pause and quit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StoredSettings.h"

using namespace platform::engine;
namespace fs = std::filesystem;

namespace {

class StoredSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vessa-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  std::string FileText() const {
    std::ifstream in(dir / StoredSettings::kFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::size_t FilesInFolder() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
  fs::path dir;
};

}  // namespace

TEST_F(StoredSettingsTest, ValuesKeepTheirTypeAcrossSaveAndLoad) {
  {
    StoredSettings s(dir);
    s.SetString("name", "Vessa \"AR\" \xE4\xB8\xAD");
    s.SetInt("count", -42);
    s.SetFloat("ratio", 0.1f);
    s.SetFloat("whole", 3.0f);
    s.SetFloat("inf", INFINITY);
    EXPECT_TRUE(s.dirty());
    ASSERT_TRUE(s.Save()) << "a save into a writable folder succeeds";
    EXPECT_FALSE(s.dirty());
  }
  StoredSettings s(dir);
  EXPECT_EQ(s.GetString("name"), "Vessa \"AR\" \xE4\xB8\xAD");
  EXPECT_EQ(s.GetInt("count"), -42);
  EXPECT_EQ(s.GetFloat("ratio"), 0.1f) << "a float reads back bit-exact";
  EXPECT_EQ(s.GetFloat("whole"), 3.0f);
  EXPECT_EQ(s.GetInt("whole", 7), 7) << "a float saved as 3.0 stays a float, not an int";
  EXPECT_TRUE(std::isinf(s.GetFloat("inf")));
  EXPECT_EQ(s.GetInt("name", 5), 5) << "a key of another type gives the default";
  EXPECT_EQ(s.GetString("missing", "dflt"), "dflt");
  EXPECT_TRUE(s.HasKey("count"));
  s.DeleteKey("count");
  EXPECT_FALSE(s.HasKey("count"));
  ASSERT_TRUE(s.Save());
  EXPECT_FALSE(StoredSettings(dir).HasKey("count")) << "a deleted key stays deleted after save";
}

// A hand-edited or foreign file: a number its type cannot hold is left out like a value of another type.
TEST_F(StoredSettingsTest, NumbersTheirTypeCannotHoldAreLeftOut) {
  std::ofstream(dir / StoredSettings::kFileName)
      << R"({"wraps": 18446744073709551615, "past32": 2147483648, "low": -2147483648, "max": 2147483647,)"
      << R"( "huge": 1e300, "big": 3.0e38, "tiny": -1e-300})";
  StoredSettings s(dir);
  EXPECT_FALSE(s.HasKey("wraps")) << "an unsigned number past 64-bit ints must not wrap into an int";
  EXPECT_FALSE(s.HasKey("past32"));
  EXPECT_EQ(s.GetInt("low"), -2147483648);
  EXPECT_EQ(s.GetInt("max"), 2147483647);
  EXPECT_FALSE(s.HasKey("huge")) << "a number past a float's range is left out";
  EXPECT_EQ(s.GetFloat("big"), 3.0e38f);
  EXPECT_EQ(s.GetFloat("tiny", 1.0f), -0.0f) << "a number below a float's precision reads as its float";
}

TEST_F(StoredSettingsTest, FailedWriteLeavesThePreviousFileIntact) {
  {
    StoredSettings s(dir);
    s.SetString("token", "old");
    ASSERT_TRUE(s.Save());
  }
  const std::string before = FileText();
  ASSERT_FALSE(before.empty());

  for (auto stage : {StoredSettings::WriteStage::CreateTemporary, StoredSettings::WriteStage::WriteContents,
                     StoredSettings::WriteStage::Flush, StoredSettings::WriteStage::Rename}) {
    StoredSettings s(dir);
    s.SetString("token", std::string(4096, 'n'));
    s.SetWriteFaultForTest([stage](StoredSettings::WriteStage at) { return at != stage; });
    EXPECT_FALSE(s.Save()) << "a failed write must be reported as a failure (stage "
                           << static_cast<int>(stage) << ")";
    EXPECT_EQ(FileText(), before) << "a failed write must leave the previous file as it was (stage "
                                  << static_cast<int>(stage) << ")";
    EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file is left behind (stage " << static_cast<int>(stage)
                                   << ")";
    EXPECT_TRUE(s.dirty()) << "unsaved values stay pending after a failed save";
    EXPECT_EQ(s.GetString("token").size(), 4096u) << "values stay in memory after a failed save";

    s.SetWriteFaultForTest(nullptr);
    ASSERT_TRUE(s.Save()) << "the same values save once the fault is gone";
    EXPECT_EQ(StoredSettings(dir).GetString("token").size(), 4096u);
    s.SetString("token", "old");
    ASSERT_TRUE(s.Save());
  }
}

TEST_F(StoredSettingsTest, ReadOnlyFolderFailsWithoutTouchingTheFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  {
    StoredSettings s(dir);
    s.SetInt("level", 1);
    ASSERT_TRUE(s.Save());
  }
  const std::string before = FileText();
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  StoredSettings s(dir);
  s.SetInt("level", 2);
  EXPECT_FALSE(s.Save()) << "a write into a read-only folder fails";
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(FileText(), before);
}

TEST_F(StoredSettingsTest, NoFolderOrBadFileAreHandled) {
  EngineLog log;
  int errors = 0;
  log.Subscribe([&](const std::string&, const std::string&, LogType t) { errors += t == LogType::Error; });
  StoredSettings memoryOnly(std::filesystem::path(), &log);
  memoryOnly.SetInt("a", 1);
  EXPECT_EQ(memoryOnly.GetInt("a"), 1);
  EXPECT_FALSE(memoryOnly.Save()) << "without a data folder Save reports failure, not success";
  EXPECT_EQ(errors, 1) << "a failed save is logged as an error";

  // A damaged file nested thousands of levels deep would overflow the stack once read; it is unreadable.
  {
    std::ofstream(dir / StoredSettings::kFileName)
        << R"({"b": 1, "deep": )" << std::string(20'000, '[') << std::string(20'000, ']') << "}";
  }
  EXPECT_FALSE(StoredSettings(dir).HasKey("b")) << "a file nested past the JSON depth limit reads as empty";
  { std::ofstream(dir / StoredSettings::kFileName) << "{ not json"; }
  StoredSettings broken(dir);
  EXPECT_FALSE(broken.HasKey("a")) << "an unreadable file reads as empty";
  broken.SetInt("a", 2);
  ASSERT_TRUE(broken.Save()) << "an unreadable file is replaced by the next save";
  EXPECT_EQ(StoredSettings(dir).GetInt("a"), 2);

  // A folder given late (the app's --data) is read on first use.
  fs::path late;
  StoredSettings lazy([&] { return late; });
  late = dir;
  EXPECT_EQ(lazy.GetInt("a"), 2) << "the folder provider is asked on first use";
  EXPECT_EQ(lazy.filePath(), dir / StoredSettings::kFileName);
}

TEST_F(StoredSettingsTest, ALogSubscriberMayUseTheSettingsWhileTheirFailureIsLogged) {
  // A log writer that reads a switch from the settings (as the app's log files do) must not deadlock
  // against the settings that report a failed save.
  EngineLog log;
  StoredSettings s(dir, &log);
  int seen = 0;
  log.Subscribe([&](const std::string& message, const std::string&, LogType t) {
    if (t != LogType::Error) return;
    ++seen;
    EXPECT_EQ(s.GetInt("level"), 3) << "the values stay readable, and in memory, after a failed save";
    EXPECT_NE(message.find("StoredSettings: save failed"), std::string::npos) << message;
  });
  s.SetInt("level", 3);
  s.SetWriteFaultForTest(
      [](StoredSettings::WriteStage stage) { return stage != StoredSettings::WriteStage::Rename; });
  EXPECT_FALSE(s.Save());
  EXPECT_EQ(seen, 1) << "the failed save is logged once, after the settings are unlocked";
  EXPECT_TRUE(s.dirty()) << "a failed save keeps the change to retry";
}

namespace {
// Writes a setting on its way out, as app code stores its state in OnApplicationQuit.
class QuitWriter : public Component {
 public:
  void OnApplicationQuit() override { Engine::Current().settings().SetString("lastRun", "clean"); }
};
}  // namespace

TEST_F(StoredSettingsTest, TheEngineSavesChangedSettingsWhenTheAppPausesAndQuits) {
  Engine engine;
  engine.resources().SetPersistentDataPath(dir);
  SceneObject::Create("app")->AddComponent<QuitWriter>();
  engine.RunFrame();
  engine.settings().SetInt("level", 4);
  engine.RunFrame();
  EXPECT_FALSE(fs::exists(dir / StoredSettings::kFileName)) << "nothing is written on an ordinary frame";

  engine.lifecycle().SimulatePause(true);
  engine.RunFrame();
  // The save is written off the frame, by the settings' own thread.
  engine.settings().Flush();
  EXPECT_EQ(StoredSettings(dir).GetInt("level"), 4) << "going to the background saves what changed";

  engine.lifecycle().SimulatePause(false);
  engine.lifecycle().RequestQuit();
  engine.RunFrame();
  EXPECT_FALSE(engine.settings().dirty()) << "the quit frame has started the save of what changed";
  engine.settings().Flush();
  EXPECT_EQ(StoredSettings(dir).GetString("lastRun"), "clean")
      << "what OnApplicationQuit stores is saved after the quit callbacks";
}

TEST_F(StoredSettingsTest, ABackgroundSaveThatFailsKeepsTheValuesToRetry) {
  int errors = 0;
  EngineLog log;
  log.Subscribe(
      [&](const std::string&, const std::string&, LogType type) { errors += type == LogType::Error; });
  StoredSettings s(dir, &log);
  s.SetInt("level", 3);
  s.SetWriteFaultForTest(
      [](StoredSettings::WriteStage stage) { return stage != StoredSettings::WriteStage::Flush; });
  s.SaveInBackground();
  s.Flush();
  EXPECT_EQ(errors, 1) << "a background save that fails is logged";
  EXPECT_TRUE(s.dirty()) << "a failed background save keeps the change to retry";
  EXPECT_FALSE(fs::exists(dir / StoredSettings::kFileName)) << "a failed save leaves no file";

  s.SetWriteFaultForTest(nullptr);
  s.SaveInBackground();
  s.Flush();
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(StoredSettings(dir).GetInt("level"), 3) << "the retry writes the values";
}

// A save killed after writing its temporary file and before renaming it left "StoredSettings.json.tmp-*"
// beside the settings for good. The next read of the settings removes such leftovers of other processes, says
// so in the log, and keeps the settings as the last whole save left them; a save under way in this process
// keeps its temporary file.
TEST_F(StoredSettingsTest, TheLeftoverOfAKilledSaveIsRemovedWhenTheSettingsAreReadAgain) {
  {
    StoredSettings s(dir);
    s.SetString("token", "old");
    ASSERT_TRUE(s.Save());
  }
  // A process that dies in the middle of its save (its write is done, the rename never comes).
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StoredSettings s(dir);
    s.SetString("token", "new");
    s.SetWriteFaultForTest([](StoredSettings::WriteStage stage) {
      if (stage == StoredSettings::WriteStage::Flush) _exit(0);
      return true;
    });
    s.Save();
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save is killed in the middle";
  std::vector<fs::path> leftovers;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename() != StoredSettings::kFileName) leftovers.push_back(entry.path());
  ASSERT_EQ(leftovers.size(), 1u) << "the killed save leaves its temporary file";
  EXPECT_EQ(leftovers[0].filename().string().rfind(std::string(StoredSettings::kFileName) + ".tmp-", 0), 0u);
  std::ofstream(dir / "Other.json.tmp-1-2") << "another writer's";  // not the settings' to remove

  std::mutex mutex;
  std::vector<std::string> warnings;
  EngineLog log;
  log.Subscribe([&](const std::string& m, const std::string&, LogType t) {
    std::lock_guard lock(mutex);
    if (t == LogType::Warning) warnings.push_back(m);
  });
  StoredSettings again(dir, &log);
  EXPECT_EQ(again.GetString("token"), "old") << "the settings are those of the last whole save";
  EXPECT_FALSE(fs::exists(leftovers[0])) << "the leftover of the killed save is removed on the next read";
  EXPECT_TRUE(fs::exists(dir / "Other.json.tmp-1-2")) << "another file's leftover stays";
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "StoredSettings: removed " + leftovers[0].string() + ", left by an unfinished save");
  }

  // A save of this process held between its write and its rename: another reader of the folder keeps it.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> written{false};
  StoredSettings saving(dir);
  saving.SetString("token", "newer");
  saving.SetWriteFaultForTest([&](StoredSettings::WriteStage stage) {
    if (stage == StoredSettings::WriteStage::Flush && !written.exchange(true)) released.wait();
    return true;
  });
  saving.SaveInBackground();
  while (!written)
    std::this_thread::yield();
  EXPECT_EQ(StoredSettings(dir).GetString("token"), "old") << "read while the other save is under way";
  release.set_value();
  saving.Flush();
  EXPECT_FALSE(saving.dirty()) << "a save under way in this process is not swept away";
  EXPECT_EQ(StoredSettings(dir).GetString("token"), "newer");
}

TEST_F(StoredSettingsTest, ASaveMadeWhileABackgroundSaveWritesLandsAfterIt) {
  StoredSettings s(dir);
  // The background writer is held on its first write until the later save has been made.
  // A promise, not a mutex: the main thread calls into the settings while the writer is held, and a lock
  // held across those calls would order itself against the settings' own locks.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> writing{false};
  s.SetWriteFaultForTest([&](StoredSettings::WriteStage stage) {
    if (stage == StoredSettings::WriteStage::CreateTemporary && !writing.exchange(true)) released.wait();
    return true;
  });
  s.SetInt("level", 1);
  s.SaveInBackground();
  while (!writing)
    std::this_thread::yield();
  // The background writer holds the file's write now; the synchronous save waits for it, then writes.
  std::thread later([&] {
    s.SetInt("level", 2);
    EXPECT_TRUE(s.Save());
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release.set_value();
  later.join();
  s.Flush();
  EXPECT_EQ(StoredSettings(dir).GetInt("level"), 2) << "the file holds the latest save";
}
