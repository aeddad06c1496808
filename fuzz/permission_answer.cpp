// The host's answer to a runtime permission request, as the SDK receives it: the request goes to the host's
// permission class (here the harness plays the host), and the host calls the result proxy with its answer
// text from a thread of its own, here twice (a host that answers again).
//
// What must hold: the request completes exactly once, its continuation runs once on the main thread; the
// result is "not granted" without entries or one entry a piece of the text; no request stays pending; and
// entries written back in the answer format read back to the same entries.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "platform/host/HostClass.h"
#include "platform/host/HostProxy.h"
#include "platform/host/HostRegistry.h"
#include "sdk/AndroidPermissionsRequest.h"
#include "sdk/AsyncTask.h"

using OrvaneARSDK::AndroidPermissionsRequest;
using OrvaneARSDK::AndroidPermissionsRequestResult;
using platform::host::HostArgs;
using platform::host::HostClass;
using platform::host::HostRegistry;
using platform::host::HostType;
using platform::host::HostValue;

namespace {

// The host's side: the permission class keeps the result proxy it is given.
std::shared_ptr<platform::host::HostProxy>& GivenProxy() {
  static std::shared_ptr<platform::host::HostProxy> proxy;
  return proxy;
}

void RegisterHost() {
  static const bool registered = [] {
    auto activity = HostClass::Create("com.orvane.vessaandroid.MainActivity", {"android.app.Activity"});
    HostRegistry::Instance().registerClass(activity);
    auto player = HostClass::Create(HostRegistry::kPlayerClassName);
    player->defineStaticField(HostRegistry::kPlayerActivityField, HostType::Object("android.app.Activity"),
                              HostValue(activity->newInstance()));
    HostRegistry::Instance().registerClass(player);
    auto permissions = HostClass::Create(AndroidPermissionsRequest::kPermissionClassName);
    permissions->defineMethod("RequestPermissionAsync",
                              {HostType::Object("android.app.Activity"), HostType::ArrayOf(HostType::Text()),
                               HostType::Proxy(AndroidPermissionsRequest::kResultInterfaceName)},
                              HostType::Void(), [](platform::host::HostObject&, const HostArgs& args) {
                                GivenProxy() = args[2].asProxy();
                                return HostValue();
                              });
    HostRegistry::Instance().registerClass(permissions);
    return true;
  }();
  (void)registered;
}

std::string Written(const std::vector<AndroidPermissionsRequestResult::PermissionResult>& entries) {
  std::string text = "[";
  for (std::size_t i = 0; i < entries.size(); ++i)
    text += (i ? ",\"" : "\"") + entries[i].permissionName + ":" + std::to_string(entries[i].granted) + "\"";
  return text + "]";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer = vessa::fuzz::Text(data, size);
  RegisterHost();
  AndroidPermissionsRequest::Reset();
  GivenProxy().reset();

  auto task = AndroidPermissionsRequest::RequestPermission({"android.permission.CAMERA"});
  FUZZ_REQUIRE(task != nullptr && GivenProxy() != nullptr, "the request reaches the host");
  int continuations = 0;
  task->ThenAction([&](const AndroidPermissionsRequestResult&) { ++continuations; });
  for (int i = 0; i < 2; ++i) {
    std::thread host([&] { GivenProxy()->invoke("OnRequestPermissionsResult", {HostValue(answer)}); });
    host.join();
  }
  OrvaneARSDK::AsyncTask<>::Update();
  OrvaneARSDK::AsyncTask<>::Update();

  FUZZ_REQUIRE(task->IsTaskCompleted(), "an answer completes the request");
  FUZZ_REQUIRE(continuations == 1, "the request's continuation runs exactly once");
  FUZZ_REQUIRE(!AndroidPermissionsRequest::HasPendingRequest(), "no request stays pending");
  const auto& result = task->TaskResult();
  const auto parsed = AndroidPermissionsRequest::ParseResults(answer);
  FUZZ_REQUIRE(result.Results.has_value() == parsed.has_value(),
               "a readable answer gives entries, else none");
  if (!result.Results) {
    FUZZ_REQUIRE(!result.IsAllGranted(), "an unreadable answer is not granted");
    return 0;
  }
  const auto again = AndroidPermissionsRequest::ParseResults(Written(*result.Results));
  FUZZ_REQUIRE(again.has_value() && again->size() == result.Results->size(), "written entries read back");
  for (std::size_t i = 0; i < again->size(); ++i)
    FUZZ_REQUIRE((*again)[i].permissionName == (*result.Results)[i].permissionName &&
                     (*again)[i].granted == (*result.Results)[i].granted,
                 "written entries read back, in order");
  return 0;
}
