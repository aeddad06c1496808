// The permission class: checks, and requests answered later on the host's answer thread.
#include <gmock/gmock.h>

#include "platform/host/HostArray.h"
#include "platform/host/HostError.h"
#include "tests/standins/host/HostFixture.h"

namespace standins::host::testing {
namespace {

using platform::host::HostArray;
using platform::host::HostNoSuchMethodError;

// Exercises the permission object by calling its methods by name while the test moves the clock by
// hand. SetUp starts the host with a scripted permission state, creates the object from its class
// name and prepares a recording callback. A test passes that callback with a request, advances the
// clock past the scripted delay, and then reads both the callback's calls and the app's own
// request records. The clock stands still between steps, so the test decides when an answer falls
// due.
class PermissionRequestTest : public HostAppTest {
 protected:
  // The three permissions used here differ on purpose: CAMERA is granted from the start,
  // RECORD_AUDIO is scripted to be refused, and ACCESS_FINE_LOCATION is in neither list, so its
  // answer comes from the default, which grants it.
  void SetUp() override {
    StartHost(R"({"host": {"permissions": {
        "granted": ["android.permission.CAMERA"],
        "answers": {"android.permission.RECORD_AUDIO": false},
        "answerDelay": 0.5}}})");
    permissions = HostRegistry::Instance().findClass(PermissionService::kClassName)->newInstance();
    result = std::make_shared<RecordingCallback>(PermissionService::kResultInterface);
    // The callback takes only methods declared to it. Without this line the answer would be
    // refused, as the test with the wrong proxy shows.
    result->accept("OnRequestPermissionsResult", {HostType::Text()});
  }
  HostValue Names(std::vector<HostValue> names) const {
    return HostArray::Of(HostType::Text(), std::move(names));
  }

  std::shared_ptr<platform::host::HostObject> permissions;
  std::shared_ptr<RecordingCallback> result;
};

TEST_F(PermissionRequestTest, CheckAnswersTheGrantedState) {
  EXPECT_TRUE(permissions->call("IsPermissionGranted", {Activity(), "android.permission.CAMERA"}).asBool());
  EXPECT_FALSE(
      permissions->call("IsPermissionGranted", {Activity(), "android.permission.ACCESS_FINE_LOCATION"})
          .asBool());
  // Leaving out the activity gives an argument list that matches no method, so the call fails
  // instead of answering false.
  EXPECT_THROW(permissions->call("IsPermissionGranted", {"android.permission.CAMERA"}),
               HostNoSuchMethodError);
}

TEST_F(PermissionRequestTest, RequestIsAnsweredLaterOnTheAnswerThread) {
  AdvanceTo(1.0);
  permissions->call(
      "RequestPermissionAsync",
      {Activity(), Names({"android.permission.ACCESS_FINE_LOCATION", "android.permission.RECORD_AUDIO"}),
       result});
  EXPECT_TRUE(result->calls().empty()) << "the answer never arrives inside the request";
  // Asked at 1.0 with a delay of 0.5, the answer is due at 1.5; 1.4 is just short of that.
  AdvanceTo(1.4);
  EXPECT_TRUE(result->calls().empty()) << "the answer waits for the scripted delay";
  AdvanceTo(1.5);
  const auto calls = result->calls();
  ASSERT_EQ(calls.size(), 1u) << "one answer per request";
  EXPECT_EQ(calls[0].method, "OnRequestPermissionsResult");
  // The answer is a single text holding a JSON array in the order of the request, with 1 after a
  // granted name and 0 after a refused one.
  EXPECT_EQ(calls[0].args[0].asText(),
            R"(["android.permission.ACCESS_FINE_LOCATION:1","android.permission.RECORD_AUDIO:0"])");
  EXPECT_EQ(calls[0].thread, app_->AnswerThread()) << "answers come from the host's answer thread";
  EXPECT_NE(calls[0].thread, std::this_thread::get_id());
  EXPECT_TRUE(
      permissions->call("IsPermissionGranted", {Activity(), "android.permission.ACCESS_FINE_LOCATION"})
          .asBool())
      << "a granted answer is remembered";
  EXPECT_FALSE(
      permissions->call("IsPermissionGranted", {Activity(), "android.permission.RECORD_AUDIO"}).asBool());

  const auto records = app_->PermissionRequests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].requestedAt, 1.0);
  EXPECT_EQ(records[0].answeredAt, 1.5);
  EXPECT_TRUE(records[0].error.empty());
}

TEST_F(PermissionRequestTest, ScriptedAnswerChangesAndListenerHearsFirst) {
  std::vector<std::pair<std::string, bool>> heard;
  // Guards the list because the listener may run on another thread than the test.
  std::mutex m;
  app_->SetPermissionListener([&](const std::string& name, bool granted) {
    std::lock_guard lock(m);
    heard.emplace_back(name, granted);
  });
  // Without this override the location permission would be granted by default, so the 0 in the
  // answer proves that the change took effect.
  app_->permissions().setAnswer("android.permission.ACCESS_FINE_LOCATION", false);
  permissions->call("RequestPermissionAsync",
                    {Activity(), Names({"android.permission.ACCESS_FINE_LOCATION"}), result});
  AdvanceTo(0.5);
  ASSERT_EQ(result->calls().size(), 1u);
  EXPECT_EQ(result->calls()[0].args[0].asText(), R"(["android.permission.ACCESS_FINE_LOCATION:0"])");
  std::lock_guard lock(m);
  EXPECT_EQ(heard,
            (std::vector<std::pair<std::string, bool>>{{"android.permission.ACCESS_FINE_LOCATION", false}}));
}

TEST_F(PermissionRequestTest, AnswerToAProxyThatRefusesItIsRecordedAsAnError) {
  auto wrong =
      std::make_shared<RecordingCallback>(PermissionService::kResultInterface);  // declares no method
  // The request itself goes through; the refusal shows up only on delivery and ends in this
  // request's record.
  permissions->call("RequestPermissionAsync", {Activity(), Names({"android.permission.CAMERA"}), wrong});
  AdvanceTo(1);
  const auto records = app_->PermissionRequests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_THAT(records[0].error, ::testing::HasSubstr("OnRequestPermissionsResult"));
  EXPECT_TRUE(app_->HostThreadErrors().empty()) << "the answer thread survives a refusing proxy";
}

TEST_F(PermissionRequestTest, StopDropsUnansweredRequestsCleanly) {
  permissions->call("RequestPermissionAsync", {Activity(), Names({"android.permission.CAMERA"}), result});
  app_->Stop();
  // The answer was due at 0.5, so at 10 its absence can only come from the stop.
  AdvanceTo(10);
  EXPECT_TRUE(result->calls().empty()) << "no answer after the host app stopped";
}

}  // namespace
}  // namespace standins::host::testing
