// The HTTP client's worker thread: one libcurl multi handle driving every transfer. Requests are handed over
// with Submit, end with exactly one Finish each (done, failed, aborted or cut by Stop). Internal to
// HttpClient.
#pragma once

#include <curl/curl.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/io/HttpOperationState.h"

namespace platform::io {

class HttpWorker : public std::enable_shared_from_this<HttpWorker> {
 public:
  HttpWorker();
  ~HttpWorker();
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;

  // Starts the thread (once, after construction, so the worker can hand out weak references to itself).
  void Start();
  // Any thread. False when the worker has stopped (the caller then finishes the request itself).
  bool Submit(std::shared_ptr<HttpOperationState> state);
  // Any thread: makes the worker look at new requests and abort flags now.
  void Wake();
  // Any thread but the worker's: ends every request not yet finished as "Request aborted: client shut down"
  // and joins the thread. Idempotent.
  void Stop();
  // Requests submitted and not yet finished.
  std::size_t pending() const;
  // Requests submitted and not decided yet over every worker of the process; a request stops counting
  // just after its completion is posted.
  static std::size_t PendingInProcess();

 private:
  struct Transfer;

  void Run();
  void Begin(const std::shared_ptr<HttpOperationState>& state);
  void Complete(CURL* easy, CURLcode code);
  void Abort(CURL* easy, const char* reason);

  CURLM* multi_ = nullptr;
  // The connection cache of POST requests, apart from the multi handle's that GETs share: a POST never
  // finds a kept-alive connection there (each one is closed after its request), not even when it follows
  // a redirect, which libcurl would otherwise send on a pooled connection.
  CURLSH* postConnections_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<HttpOperationState>> incoming_;  // guarded by mutex_
  bool stopping_ = false;                                      // guarded by mutex_
  std::size_t active_count_ = 0;                               // guarded by mutex_
  std::map<CURL*, std::unique_ptr<Transfer>> transfers_;       // worker thread only
  std::thread thread_;
};

}  // namespace platform::io
