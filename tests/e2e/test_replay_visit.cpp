// A visit played again over what it stored: with --content-port the content stand-in keeps its address
// from run to run, so the content a first run downloaded and cached under keys of its addresses is found
// fresh by the next run over the same --data folder, which then downloads none of it and places the same
// content. The same holds over a read-only copy of that folder (the app can store nothing there, run as an
// unprivileged user when the tests run as root, whom permissions do not stop): cached content is read, not
// written, and nothing in the folder changes.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A port of 127.0.0.1 that nobody listens on now (the kernel's choice for a socket bound to port 0).
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(s);
  return port;
}

// What a run downloaded that a cache keeps: bundles, pictures and audio (the manifest is asked for anew at
// every start in local mode).
std::set<std::string> Cacheable(const Json& summary) {
  std::set<std::string> paths;
  for (const auto& [path, count] : summary["contentRequests"].items())
    for (const char* kind : {".bundle", ".png", ".jpg", ".jpeg", ".mp3", ".wav", ".ogg"})
      if (path.size() > std::string(kind).size() && path.ends_with(kind)) paths.insert(path);
  return paths;
}

// Models and digital objects placed per world.
std::map<std::string, std::pair<std::size_t, std::size_t>> Placed(const Json& summary) {
  std::map<std::string, std::pair<std::size_t, std::size_t>> placed;
  for (const auto& world : summary["content"]["worlds"])
    placed[world["name"].get<std::string>()] = {world["models"].size(), world["digital"].size()};
  return placed;
}

// Every file below `folder` with its size: what a run over it changed.
std::map<std::string, std::uintmax_t> Files(const fs::path& folder) {
  std::map<std::string, std::uintmax_t> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = entry.file_size();
  return files;
}

void MakeReadOnly(const fs::path& folder) {
  using fs::perms;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    fs::permissions(entry.path(), perms::owner_write | perms::group_write | perms::others_write,
                    fs::perm_options::remove);
  fs::permissions(folder, perms::owner_write | perms::group_write | perms::others_write,
                  fs::perm_options::remove);
}

class ReplayVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new SimScratch;
    port_ = FreePort();
    const std::vector<std::string> stable = {"--content-port", std::to_string(port_)};
    const fs::path folder = scratch_->dir() / "visit";
    first_ = new SimVisit(SimVisit::Play(folder, stable));
    afterFirst_ = Files(folder / "data");
    second_ = new SimVisit(SimVisit::Play(folder, stable));
    afterSecond_ = Files(folder / "data");

    // The read-only copy: a folder of its own whose out folder anyone may write (below a scratch folder
    // anyone may pass through).
    fs::permissions(scratch_->dir(), fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
    const fs::path copy = scratch_->dir() / "readonly";
    fs::create_directories(copy / "out");
    fs::permissions(copy, fs::perms::all);
    fs::permissions(copy / "out", fs::perms::all);
    fs::copy(folder / "data", copy / "data", fs::copy_options::recursive);
    MakeReadOnly(copy / "data");
    beforeReadOnly_ = Files(copy / "data");
    // Root writes into any folder: the copy is played by nobody then.
    const std::vector<std::string> asNobody =
        ::geteuid() == 0
            ? std::vector<std::string>{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"}
            : std::vector<std::string>{};
    readOnly_ = new SimVisit(SimVisit::Play(copy, stable, asNobody));
    afterReadOnly_ = Files(copy / "data");
  }
  static void TearDownTestSuite() {
    delete first_;
    delete second_;
    delete readOnly_;
    // The copy can be removed once its folders are writable again.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(scratch_->dir() / "readonly", ec))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(scratch_->dir() / "readonly" / "data", fs::perms::owner_all, fs::perm_options::add, ec);
    delete scratch_;
  }
  void SetUp() override {
    ASSERT_NE(port_, 0) << "a free port of 127.0.0.1 is found";
    for (const auto& [name, v] :
         {std::pair{"first", first_}, {"second", second_}, {"read-only", readOnly_}}) {
      ASSERT_TRUE(v->run.started) << "vessa-sim must start";
      ASSERT_EQ(v->run.status, 0) << "the " << name << " visit's expectations must hold:\n" << v->run.output;
      ASSERT_TRUE(v->summary.is_object()) << "--out must receive summary.json:\n" << v->run.output;
    }
  }

  static inline SimScratch* scratch_ = nullptr;
  static inline int port_ = 0;
  static inline SimVisit* first_ = nullptr;
  static inline SimVisit* second_ = nullptr;
  static inline SimVisit* readOnly_ = nullptr;
  static inline std::map<std::string, std::uintmax_t> afterFirst_, afterSecond_, beforeReadOnly_,
      afterReadOnly_;
};

TEST_F(ReplayVisit, ASecondVisitOverTheSameDataServesItsContentFromTheCache) {
  const std::set<std::string> downloaded = Cacheable(first_->summary);
  ASSERT_FALSE(downloaded.empty()) << "the first visit downloads its content:\n" << first_->run.output;
  EXPECT_TRUE(Cacheable(second_->summary).empty())
      << "a visit over the data of the same visit downloads none of its content again: "
      << second_->summary["contentRequests"].dump();
  EXPECT_EQ(Placed(second_->summary), Placed(first_->summary))
      << "and places the same content from the cache";
  EXPECT_FALSE(Placed(first_->summary).empty());
  EXPECT_EQ(afterSecond_.size(), afterFirst_.size())
      << "a visit served from the cache stores no second copy of its content";

  EXPECT_TRUE(Cacheable(readOnly_->summary).empty())
      << "over a read-only copy the content comes from the cache as well: "
      << readOnly_->summary["contentRequests"].dump();
  EXPECT_EQ(Placed(readOnly_->summary), Placed(first_->summary))
      << "the read-only copy places the same content";
  EXPECT_EQ(afterReadOnly_, beforeReadOnly_) << "nothing in a read-only data folder changes";
}

}  // namespace
