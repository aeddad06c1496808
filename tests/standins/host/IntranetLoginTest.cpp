// The host's intranet login service: present only when the scenario gives accounts; logins need "init" first.
#include <gmock/gmock.h>

#include "tests/standins/host/HostFixture.h"

namespace standins::host::testing {
namespace {

// Starts the host first without and then with intranet accounts, and checks that the login service
// exists only in the second case and answers by its state and the credentials given.
TEST_F(HostAppTest, IntranetLoginManagerOnlyWhenTheScenarioGivesOne) {
  StartHost();
  EXPECT_TRUE(Static(IntranetLogin::kClassName, "mVxK7LoginManager").isNull())
      << "no login service by default";
  app_->Stop();
  app_.reset();
  StartHost(R"({"host": {"intranetLogin": {"users": {"alice": "secret"}}}})");
  const HostValue mgr = Static(IntranetLogin::kClassName, "mVxK7LoginManager");
  ASSERT_FALSE(mgr.isNull());
  // The credentials are right, yet the missing "init" decides the answer.
  EXPECT_EQ(mgr.call("login", {"alice", "secret"}).asInt(), IntranetLogin::kNotInitialised);
  mgr.call("init", {Activity()});
  EXPECT_EQ(mgr.call("login", {"alice", "secret"}).asInt(), IntranetLogin::kOk);
  EXPECT_EQ(mgr.call("login", {"alice", "wrong"}).asInt(), IntranetLogin::kRefused);
  const auto attempts = app_->IntranetLogins();
  // The attempt made before "init" is recorded as well, which makes three.
  ASSERT_EQ(attempts.size(), 3u);
  EXPECT_EQ(attempts[1].user, "alice");
}

}  // namespace
}  // namespace standins::host::testing
