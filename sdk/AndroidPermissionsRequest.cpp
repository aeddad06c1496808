/*
 * Carries one permission request at a time from the main thread to the host and its answer back.
 * RequestPermission fills the single request slot, then passes the host a proxy whose callback
 * leads to OnRequestPermissionsResult. That method parses the text, empties the slot and completes
 * the task. The slot is a pair of statics, the task and its completion action, set and cleared
 * together under s_mutex. Calls into the host and the completion itself run outside that lock.
 */
#include "sdk/AndroidPermissionsRequest.h"

#include <cctype>
#include <charconv>
#include <exception>

#include "platform/engine/MainThreadCheck.h"
#include "platform/host/HostArray.h"
#include "platform/host/HostClass.h"
#include "platform/host/HostProxy.h"
#include "platform/host/HostRegistry.h"
#include "sdk/ARDebug.h"

namespace OrvaneARSDK {

using platform::host::HostArgs;
using platform::host::HostArray;
using platform::host::HostObject;
using platform::host::HostProxy;
using platform::host::HostRegistry;
using platform::host::HostType;
using platform::host::HostValue;
using Result = AndroidPermissionsRequestResult;

// Guards the four statics below. It is not recursive, so no code may call back into this class
// while holding it.
std::mutex AndroidPermissionsRequest::s_mutex;
std::shared_ptr<HostProxy> AndroidPermissionsRequest::m_instance;
std::shared_ptr<HostObject> AndroidPermissionsRequest::m_permissionRequestInJava;
std::shared_ptr<AsyncTask<Result>> AndroidPermissionsRequest::m_currentRequest;
// Holds the task alive through its capture, so a request whose caller dropped the returned pointer
// can still be completed.
AsyncTask<Result>::CompletionAction AndroidPermissionsRequest::m_onPermissionsRequestFinished;

namespace {

// Both callers use this inside their try blocks, so an exception raised while looking up the
// player class is logged there like any other failed host call.
HostValue CurrentActivity() {
  return HostRegistry::Instance()
      .findClass(HostRegistry::kPlayerClassName)
      ->getStatic(HostRegistry::kPlayerActivityField);
}

std::string_view Trim(std::string_view s) {
  // The cast matters: std::isspace is undefined for negative values, which a plain char can hold
  // for non-ASCII bytes.
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

// A decimal integer with an optional sign and surrounding blanks.
std::optional<int32_t> ParseInt(std::string_view s) {
  s = Trim(s);
  // std::from_chars accepts a leading minus but not a plus, so the plus is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The number must use up the whole text: "1" gives 1, while "1x", an empty text or a value
  // beyond int32_t gives nullopt.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::vector<Result::PermissionResult>> AndroidPermissionsRequest::ParseResults(
    std::string_view text) {
  // The text is a list of quoted "name:flag" items between brackets: drop the outer characters, split at
  // commas, drop each item's outer characters and split it at ':'.
  if (text.size() < 2) return std::nullopt;
  // For ["a:1","b:0"] the body is "a:1","b:0" with its quotes. The loop cuts it into two pieces,
  // strips each to a:1 and b:0, and returns the entries {a, 1} and {b, 0}.
  std::string_view body = text.substr(1, text.size() - 2);
  std::vector<Result::PermissionResult> results;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = body.find(',', start);
    std::string_view piece =
        body.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // One bad piece discards the whole answer. An empty list "[]" also ends here, since its body
    // yields a single empty piece, and so does a trailing comma.
    if (piece.size() < 2) return std::nullopt;
    piece = piece.substr(1, piece.size() - 2);
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view flagText = piece.substr(colon + 1);
    // Text after a second colon is ignored: a:1:x still gives flag 1.
    flagText = flagText.substr(0, flagText.find(':'));
    const auto flag = ParseInt(flagText);
    if (!flag) return std::nullopt;
    results.push_back({std::string(piece.substr(0, colon)), *flag});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return results;
}

// Called with s_mutex held. The proxy is built once and reused by later requests until Reset()
// drops it.
std::shared_ptr<HostProxy> AndroidPermissionsRequest::Proxy() {
  if (!m_instance) {
    m_instance = HostProxy::Create(kResultInterfaceName);
    m_instance->define("OnRequestPermissionsResult", {HostType::Text()}, [](const HostArgs& args) {
      // A missing or null argument becomes an empty text, which ParseResults refuses, so the
      // request still completes, as not granted.
      OnRequestPermissionsResult(args.empty() || args[0].isNull() ? std::string() : args[0].asText());
      return HostValue();
    });
  }
  return m_instance;
}

// Called with s_mutex held, since it may replace the cached object.
std::shared_ptr<HostObject> AndroidPermissionsRequest::PermissionObject() {
  auto cls = HostRegistry::Instance().findClass(kPermissionClassName);
  // A host app that registered its class anew (a restarted host) gets a fresh object.
  if (!m_permissionRequestInJava || m_permissionRequestInJava->hostClass() != cls)
    m_permissionRequestInJava = cls->newInstance();
  return m_permissionRequestInJava;
}

bool AndroidPermissionsRequest::IsPermissionGranted(const std::string& permissionName) {
  VESSA_ASSERT_MAIN_THREAD("AndroidPermissionsRequest::IsPermissionGranted");
  try {
    std::shared_ptr<HostObject> permissions;
    {
      // The lock covers just the cached object; the local shared pointer keeps it alive for the
      // host call made after the lock is released.
      std::lock_guard lock(s_mutex);
      permissions = PermissionObject();
    }
    return permissions->call("IsPermissionGranted", {CurrentActivity(), HostValue(permissionName)}).asBool();
  } catch (const std::exception& e) {
    ARDebug::LogError("IsPermissionGranted {0} failed: {1}", permissionName, e.what());
    return false;
  }
}

std::shared_ptr<AsyncTask<Result>> AndroidPermissionsRequest::RequestPermission(
    const std::vector<std::string>& permissionNames) {
  VESSA_ASSERT_MAIN_THREAD("AndroidPermissionsRequest::RequestPermission");
  std::shared_ptr<AsyncTask<Result>> task;
  std::shared_ptr<HostObject> permissions;
  std::shared_ptr<HostProxy> proxy;
  {
    std::lock_guard lock(s_mutex);
    if (m_currentRequest) {
      ARDebug::LogError("Do not make simultaneous permission requests.");
      return nullptr;
    }
    // The host objects are obtained before the slot is filled, so a failure here leaves no pending
    // request behind.
    try {
      permissions = PermissionObject();
      proxy = Proxy();
    } catch (const std::exception& e) {
      ARDebug::LogError("RequestPermission failed: {0}", e.what());
      throw;
    }
    // Pending writes the completion action into the static, which must happen before the host
    // call, because the answer may arrive before that call returns.
    task = AsyncTask<Result>::Pending(m_onPermissionsRequestFinished);
    m_currentRequest = task;
  }
  // Runs without the lock: if the host answered on this same thread during the call,
  // OnRequestPermissionsResult would otherwise block on a mutex its own thread holds.
  try {
    std::vector<HostValue> names(permissionNames.begin(), permissionNames.end());
    permissions->call(
        "RequestPermissionAsync",
        {CurrentActivity(), HostValue(HostArray::Of(HostType::Text(), std::move(names))), HostValue(proxy)});
  } catch (const std::exception& e) {
    // No answer will come: free the slot so that a later request is accepted.
    {
      std::lock_guard lock(s_mutex);
      // The answer may have emptied the slot before the call threw; the comparison makes sure that
      // only this request's own entry is cleared.
      if (m_currentRequest == task) {
        m_currentRequest.reset();
        m_onPermissionsRequestFinished = nullptr;
      }
    }
    ARDebug::LogError("RequestPermission failed: {0}", e.what());
    throw;
  }
  return task;
}

void AndroidPermissionsRequest::OnRequestPermissionsResult(const std::string& permissionRequestResults) {
  // Parsing touches no shared state, so it is done before the lock is taken.
  auto parsed = ParseResults(permissionRequestResults);
  AsyncTask<Result>::CompletionAction finish;
  {
    std::lock_guard lock(s_mutex);
    if (!m_onPermissionsRequestFinished) {
      ARDebug::LogError("AndroidPermissionsRequest error");
      return;
    }
    finish = std::move(m_onPermissionsRequestFinished);
    // A moved-from std::function has an unspecified state; the explicit null lets the check above
    // recognise a second answer.
    m_onPermissionsRequestFinished = nullptr;
    m_currentRequest.reset();
  }
  if (!parsed) {
    ARDebug::LogError("AndroidPermissionsRequest: unreadable answer \"{0}\", not granted",
                      permissionRequestResults);
    finish(Result());
    return;
  }
  // The slot is already free at this point, so a continuation of this task may start the next
  // request.
  finish(Result(std::move(*parsed)));
}

bool AndroidPermissionsRequest::HasPendingRequest() {
  std::lock_guard lock(s_mutex);
  return m_currentRequest != nullptr;
}

// A task still in the slot loses its completion action here and stays pending for whoever holds
// it, so nobody should be waiting on one when this is called.
void AndroidPermissionsRequest::Reset() {
  std::lock_guard lock(s_mutex);
  m_currentRequest.reset();
  m_onPermissionsRequestFinished = nullptr;
  m_permissionRequestInJava.reset();
  m_instance.reset();
}

}  // namespace OrvaneARSDK
