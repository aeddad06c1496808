// Files (atomic write, read, recursive delete, regular-file test) and XML documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/io/Files.h"
#include "platform/io/XmlDocument.h"

namespace platform::io {
namespace {

// Gives each test an empty folder of its own below the system's temporary directory and runs the
// checks of file access and XML documents in it. SetUp creates the folder before the test body,
// and TearDown deletes it with its content afterwards, also when an assertion ended the body
// early. FilesTest and XmlTest are two names for this one fixture, so both groups share the set-up
// but no files.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together form the path, so tests running at the same time in
    // several processes do not meet in one folder.
    root = std::filesystem::temp_directory_path() /
           ("vessa-io-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that broke off before TearDown may have left a folder of
    // this name. Its files would upset the tests that count directory entries.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

using FilesTest = TempFolder;
using XmlTest = TempFolder;

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaries) {
  auto path = root / "settings.txt";
  ASSERT_TRUE(Files::WriteAtomically(path, std::string_view("first version, longer")));
  // Shorter than the first text, so writing over the old file without cutting it would leave a
  // tail that the next check sees.
  ASSERT_TRUE(Files::WriteAtomically(path, std::string_view("second")));
  EXPECT_EQ(Files::ReadText(path), "second") << "the new content replaces the old one whole";
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(root)) {
    ++entries;
    EXPECT_EQ(e.path().filename(), "settings.txt") << "no temporary file is left behind";
  }
  EXPECT_EQ(entries, 1);
}

// Covers two ways to fail: a parent folder that does not exist and a target that is itself a
// folder.
TEST_F(FilesTest, FailedWriteKeepsTheOldContent) {
  auto path = root / "keep.txt";
  ASSERT_TRUE(Files::WriteAtomically(path, std::string_view("old")));
  std::string error;
  EXPECT_FALSE(Files::WriteAtomically(root / "missing-folder" / "x.txt", std::string_view("new"), &error));
  EXPECT_FALSE(error.empty()) << "a failure says why";
  std::filesystem::create_directories(root / "dir-as-target");
  EXPECT_FALSE(Files::WriteAtomically(root / "dir-as-target", std::string_view("new")));
  EXPECT_EQ(Files::ReadText(path), "old");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root))
    ++entries;
  // The two entries are keep.txt and dir-as-target, so the failed write must not have created
  // missing-folder either.
  EXPECT_EQ(entries, 2) << "a failed write leaves no temporary behind";
}

TEST_F(FilesTest, BinaryReadWriteAndRegularFile) {
  // Holds NUL, 255 and both line-end characters, 10 and 13, which text handling could cut or
  // convert.
  std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 0, 10, 13};
  auto path = root / "blob.bin";
  ASSERT_TRUE(Files::WriteAtomically(path, bytes));
  EXPECT_EQ(Files::ReadBytes(path), bytes);
  EXPECT_TRUE(Files::IsRegularFile(path));
  EXPECT_FALSE(Files::IsRegularFile(root)) << "a folder is no regular file";
  EXPECT_FALSE(Files::IsRegularFile(root / "nothing"));
  EXPECT_FALSE(Files::ReadBytes(root)) << "a folder cannot be read as a file";
  auto empty = root / "empty";
  ASSERT_TRUE(Files::WriteAtomically(empty, std::string_view("")));
  // An empty file reads as empty text, which is a success and not the failed read a folder gives.
  EXPECT_EQ(Files::ReadText(empty), "");
}

TEST_F(FilesTest, RecursiveDelete) {
  std::filesystem::create_directories(root / "cache" / "Image" / "deep");
  std::ofstream(root / "cache" / "Image" / "deep" / "a") << "a";
  std::ofstream(root / "cache" / "b") << "b";
  auto removed = Files::RemoveAll(root / "cache");
  ASSERT_TRUE(removed);
  // Folders count as well as files: cache, Image, deep, a and b.
  EXPECT_EQ(*removed, 5u);
  EXPECT_FALSE(std::filesystem::exists(root / "cache"));
  EXPECT_EQ(Files::RemoveAll(root / "cache"), 0u) << "a missing path is no error";
}

TEST_F(XmlTest, ParseReadAndSave) {
  auto doc = XmlDocument::Parse(R"(<data><a path="x/y" timestamp="12"/><a path="z" timestamp="3"/></data>)");
  ASSERT_EQ(std::string(doc.root().name()), "data");
  std::vector<std::string> paths;
  for (auto child : doc.root().children("a"))
    paths.emplace_back(child.attribute("path").value());
  EXPECT_EQ(paths, (std::vector<std::string>{"x/y", "z"}));
  // The ampersand and the angle brackets have to be escaped on saving and turned back on parsing
  // for the last check to hold.
  doc.root().append_child("a").append_attribute("path") = "new & <quoted>";
  auto path = root / "manifest.xml";
  ASSERT_TRUE(doc.Save(path));
  auto again = XmlDocument::Parse(*Files::ReadText(path));
  EXPECT_EQ(std::string(again.root().last_child().attribute("path").value()), "new & <quoted>");
}

TEST_F(XmlTest, NoDtdAndNoEntityExpansion) {
  // One external and one internal entity are declared. Their references must stay in the text as
  // written, while &amp; and the character reference &#65; are decoded, which gives "&A".
  const char* text = R"(<?xml version="1.0"?>
<!DOCTYPE data [<!ENTITY secret SYSTEM "file:///etc/passwd"><!ENTITY big "xxxxxxxxxxxxxxxx">]>
<data><v>&secret;</v><w>&big;&big;</w><x>&amp;&#65;</x></data>)";
  auto doc = XmlDocument::Parse(text);
  EXPECT_EQ(std::string(doc.root().child("v").text().get()), "&secret;") << "external entities are not read";
  EXPECT_EQ(std::string(doc.root().child("w").text().get()), "&big;&big;")
      << "internal entities are not expanded";
  EXPECT_EQ(std::string(doc.root().child("x").text().get()), "&A")
      << "predefined and character references are";
}

// The same kind of input error shows in two ways: Parse throws an XmlError, whose text gives an
// offset, and TryParse answers with an empty result.
TEST_F(XmlTest, MalformedTextThrowsWithAReason) {
  EXPECT_THROW(XmlDocument::Parse("<data><a></data>"), XmlError);
  EXPECT_FALSE(XmlDocument::TryParse("<unclosed"));
  try {
    XmlDocument::Parse("<a>");
  } catch (const XmlError& e) {
    EXPECT_NE(std::string(e.what()).find("offset"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace platform::io
