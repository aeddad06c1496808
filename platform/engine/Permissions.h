// Permissions: runtime permission check and request ("android.permission.CAMERA", ...). A request's
// answer never arrives inside the request: it is delivered on the main thread through the
// MainThreadQueue, either from a scripted answer after a number of frames (drains of the queue), or
// when the host side calls Answer() from any thread. Tests and the host stand-in script the answers.
//
// Answers: Granted marks the permission authorized; Denied leaves it unauthorized; DeniedAndDontAskAgain
// also makes later requests for it answer DeniedAndDontAskAgain at once (next drain) without asking.
// A request for a permission already authorized answers Granted at the next drain. Without a
// scripted answer a request stays pending until Answer() (or SetAuthorized) settles it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::engine {

class MainThreadQueue;

enum class PermissionAnswer { Granted, Denied, DeniedAndDontAskAgain };

// Called on the main thread with the permission name; any may be empty.
struct PermissionCallbacks {
  std::function<void(const std::string&)> PermissionGranted;
  std::function<void(const std::string&)> PermissionDenied;
  std::function<void(const std::string&)> PermissionDeniedAndDontAskAgain;
};

class Permissions {
 public:
  static constexpr const char* Camera = "android.permission.CAMERA";
  static constexpr const char* Microphone = "android.permission.RECORD_AUDIO";
  static constexpr const char* FineLocation = "android.permission.ACCESS_FINE_LOCATION";
  static constexpr const char* CoarseLocation = "android.permission.ACCESS_COARSE_LOCATION";
  static constexpr const char* ExternalStorageRead = "android.permission.READ_EXTERNAL_STORAGE";
  static constexpr const char* ExternalStorageWrite = "android.permission.WRITE_EXTERNAL_STORAGE";

  explicit Permissions(MainThreadQueue& mainThread);
  ~Permissions();  // pending answers not yet delivered are dropped
  Permissions(const Permissions&) = delete;
  Permissions& operator=(const Permissions&) = delete;

  // --- App side -------------------------------------------------------------------------------
  bool HasUserAuthorizedPermission(const std::string& name) const;  // any thread
  // Main thread (any thread works; callbacks always run on the main thread).
  void RequestUserPermission(const std::string& name, PermissionCallbacks callbacks = {});
  std::vector<std::string> pendingRequests() const;  // names with an unanswered request, in request order
  bool IsPending(const std::string& name) const;
  int requestCount(const std::string& name) const;  // requests made for name so far

  // --- Scripting (tests, host stand-in), any thread ------------------------------------------------
  // Sets the state directly; also settles pending requests for name (Granted / Denied).
  void SetAuthorized(const std::string& name, bool authorized);
  // The next requests for name are answered with `answer` at the (delayFrames + 1)-th drain of the main
  // thread queue after the request (0: the next drain). Stays in force until cleared.
  void ScriptAnswer(const std::string& name, PermissionAnswer answer, int delayFrames = 1);
  void ClearScript(const std::string& name);
  // Answers every pending request for name (the host's dialog closed). Callbacks run at the next drain.
  // False when nothing was pending.
  bool Answer(const std::string& name, PermissionAnswer answer);

  struct State;  // implementation detail, shared with queued deliveries

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform::engine
