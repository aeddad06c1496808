// The intranet login against the stand-in host's login manager: the host's result comes back unchanged,
// the user name is logged and the password never, and a host without the login service is answered -1
// without a call.
#include <gmock/gmock.h>

#include <mutex>

#include "foundation/VXK7LoginAPI.h"
#include "platform/engine/EngineLog.h"
#include "standins/host/HostApp.h"
#include "standins/host/IntranetLogin.h"

namespace {

using platform::engine::EngineLog;
using platform::engine::LogType;
using standins::host::HostApp;
using standins::host::IntranetLogin;
using Virelia::VXK7Login::VXK7LoginAPI;

// Collects plain log lines from before the host starts until after it stops, so that a test can
// search everything logged on the way, including lines written while handles are looked up.
class IntranetLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler captures this fixture, so it must be unsubscribed before the fixture is
    // destroyed. Lines of types other than Log are dropped.
    logId_ = EngineLog::Global().Subscribe([this](const std::string& m, const std::string&, LogType type) {
      std::lock_guard lock(mutex_);
      if (type == LogType::Log) lines_.push_back(m);
    });
  }
  void TearDown() override {
    // The host stops while the subscription is still in place. A test that never started one
    // leaves host_ null, hence the check.
    if (host_) host_->Stop();
    EngineLog::Global().Unsubscribe(logId_);
  }
  void StartHost(const std::string& scenario) {
    // The scenario text decides which services the host offers: "{}" gives one without a login
    // manager.
    host_ = std::make_unique<HostApp>(standins::host::HostScenario::FromText(scenario));
    host_->Start();
  }
  std::vector<std::string> Lines() const {
    // Returns a copy made under the lock, so callers can walk the lines while the handler goes on
    // appending.
    std::lock_guard lock(mutex_);
    return lines_;
  }

  std::unique_ptr<HostApp> host_;

 private:
  int logId_ = 0;
  // Mutable because the const Lines() has to lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST_F(IntranetLoginTest, TheHostsLoginResultComesBackUnchangedAndOnlyTheUserNameIsLogged) {
  StartHost(R"({"host": {"intranetLogin": {"users": {"alice": "s3cret-pw"}}}})");
  VXK7LoginAPI api;
  struct Case {
    const char* user;
    const char* password;
    int result;
  };
  // The rows cover a match, a known user with the wrong password, and an unknown user with a
  // password that is valid for somebody else.
  const Case cases[] = {{"alice", "s3cret-pw", IntranetLogin::kOk},
                        {"alice", "wrong-pw", IntranetLogin::kRefused},
                        {"bob", "s3cret-pw", IntranetLogin::kRefused}};
  for (const Case& c : cases)
    EXPECT_EQ(api.VXK7Login(c.user, c.password), c.result)
        << "the host's answer for " << c.user << "/" << c.password;

  EXPECT_TRUE(host_->intranetLogin().initialised()) << "the manager is initialised with the activity first";
  // Refused attempts count too: all three calls must have reached the host.
  ASSERT_EQ(host_->IntranetLogins().size(), 3u);
  EXPECT_EQ(host_->IntranetLogins()[0].user, "alice");
  EXPECT_EQ(api.mActivity.asObject(), host_->Activity()) << "the activity the player publishes";
  const auto lines = Lines();
  EXPECT_THAT(lines, ::testing::Contains("username:alice"));
  EXPECT_THAT(lines, ::testing::Contains("username:bob"));
  // Both passwords used above are searched for in all collected lines, not just in those that name
  // a user.
  for (const auto& line : lines) {
    EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("s3cret-pw")))
        << "a password never reaches the log";
    EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("wrong-pw")));
  }
}

TEST_F(IntranetLoginTest, WithoutTheHostsLoginManagerTheAnswerIsMinusOneWithoutACall) {
  StartHost("{}");
  VXK7LoginAPI api;
  EXPECT_EQ(api.VXK7Login("alice", "pw"), VXK7LoginAPI::kNoLoginManager);
  EXPECT_THAT(host_->IntranetLogins(), ::testing::IsEmpty()) << "the host is not called";
  EXPECT_FALSE(host_->intranetLogin().initialised());
  EXPECT_THAT(Lines(), ::testing::Contains("mVxK7LoginMgr is null!"));
  // The host is running, so the activity is found and just the login manager is missing. This
  // separates the case from the one below, where all the handles are absent.
  EXPECT_THAT(Lines(), ::testing::Not(::testing::Contains("mActivity is null!")));
}

TEST_F(IntranetLoginTest, WithoutAHostEveryMissingHandleIsLogged) {
  VXK7LoginAPI api;
  EXPECT_EQ(api.VXK7Login("alice", "pw"), -1);
  // A superset match, so other log lines may appear around these four and their order is free.
  EXPECT_THAT(Lines(), ::testing::IsSupersetOf({"mVessaPlayerClass is null!", "mActivity is null!",
                                                "mVxK7LoginClass is null!", "mVxK7LoginMgr is null!"}));
}

}  // namespace
