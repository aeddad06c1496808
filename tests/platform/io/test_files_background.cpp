// Writes on the files' background writer: the caller does not wait, writes land in the order asked, and a
// read, a regular-file test or a delete of the path waits for what is still to be written, so a reader
// always sees the last write asked for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/Files.h"

namespace platform::io {
namespace {

class FilesBackgroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("vessa-io-bg-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  void TearDown() override {
    Files::FinishBackgroundWrites();
    std::filesystem::remove_all(root);
  }
  static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
  std::filesystem::path root;
};

TEST_F(FilesBackgroundTest, AReadSeesTheLastWriteAskedFor) {
  const auto path = root / "caches_info.xml";
  // Large enough that the writer is still busy with the first ones when the read comes.
  for (int i = 0; i < 20; ++i)
    Files::WriteAtomicallyInBackground(path, Bytes(std::string(200000, char('a' + i))));
  const auto read = Files::ReadText(path);
  ASSERT_TRUE(read) << "a file being written in the background is read once it is there";
  EXPECT_EQ(*read, std::string(200000, char('a' + 19))) << "the read waits for the last write asked for";
  EXPECT_TRUE(Files::IsRegularFile(path));
}

TEST_F(FilesBackgroundTest, ADeleteIsNotUndoneByAWriteStillQueued) {
  const auto folder = root / "AssetBundle";
  std::filesystem::create_directories(folder);
  for (int i = 0; i < 10; ++i)
    Files::WriteAtomicallyInBackground(folder / ("b" + std::to_string(i)), Bytes(std::string(100000, 'x')));
  ASSERT_TRUE(Files::RemoveAll(folder));
  Files::FinishBackgroundWrites();
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the delete came after the writes asked before it";
}

TEST_F(FilesBackgroundTest, AFailedWriteIsReportedToItsCaller) {
  std::atomic<int> calls{0};
  std::string error;
  Files::WriteAtomicallyInBackground(root / "missing-folder" / "file", Bytes("text"),
                                     [&](const std::string& why) {
                                       error = why;
                                       ++calls;
                                     });
  Files::WriteAtomicallyInBackground(root / "file", Bytes("text"), [&](const std::string& why) {
    EXPECT_TRUE(why.empty()) << why;
    ++calls;
  });
  Files::FinishBackgroundWrites();
  EXPECT_EQ(calls, 2) << "each write ends in exactly one outcome";
  EXPECT_NE(error.find("cannot create"), std::string::npos) << "the reason of the failure: " << error;
  EXPECT_EQ(Files::ReadText(root / "file"), "text");
}

}  // namespace
}  // namespace platform::io
