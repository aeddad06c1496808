// Shared state of one request between its HttpOperation handles (main thread), the HTTP worker thread and the
// posted completion. The worker decides the outcome exactly once (Finish); the completion then runs once on
// the main thread (Deliver). Internal to the HTTP client.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/io/HttpPoster.h"
#include "platform/io/HttpRequest.h"
#include "platform/io/HttpResult.h"

namespace platform::io {

class HttpWorker;

class HttpOperationState : public std::enable_shared_from_this<HttpOperationState> {
 public:
  HttpOperationState(HttpRequest request, std::function<void(const HttpResult&)> onComplete,
                     HttpPoster poster)
      : request_(std::move(request)), onComplete_(std::move(onComplete)), poster_(std::move(poster)) {}

  const HttpRequest& request() const { return request_; }

  // Any thread. Asks the worker to end the request as a network error "Request aborted"; nothing happens
  // when the outcome is already decided.
  void RequestAbort();
  bool abortRequested() const { return abortRequested_.load(); }

  // Worker thread: download progress 0..1 (0 while the size is unknown).
  void SetProgress(float value) { progress_.store(value); }
  float progress() const { return progress_.load(); }

  // Worker (or the sending thread for requests refused at once): decides the outcome and posts the delivery.
  // Answers false, doing nothing, when the outcome was decided before.
  bool Finish(HttpResult result);

  // Main thread: true once the completion has run.
  bool delivered() const { return delivered_.load(); }
  // Main thread, valid once delivered().
  const HttpResult& result() const { return result_; }
  // Main thread: runs `fn` after the completion (at once when it already ran).
  void AddWaiter(std::function<void()> fn);

  void SetWorker(std::weak_ptr<HttpWorker> worker) { worker_ = std::move(worker); }

 private:
  void Deliver();

  const HttpRequest request_;
  std::function<void(const HttpResult&)> onComplete_;
  HttpPoster poster_;
  std::weak_ptr<HttpWorker> worker_;
  std::atomic<bool> abortRequested_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> delivered_{false};
  std::atomic<float> progress_{0.0f};
  HttpResult result_;
  std::vector<std::function<void()>> waiters_;
};

}  // namespace platform::io
