// A handle on one HTTP request in flight (copies share it). The request ends in exactly one completion,
// delivered on the main thread through the client's poster; isDone() turns true when it has run.
// Threads: Abort and downloadProgress from any thread; isDone, result, OnDone on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/io/HttpOperationState.h"
#include "platform/io/HttpResult.h"

namespace platform::io {

class HttpOperation {
 public:
  HttpOperation() = default;
  explicit HttpOperation(std::shared_ptr<HttpOperationState> state) : state_(std::move(state)) {}

  explicit operator bool() const { return state_ != nullptr; }

  // Ends the request as a network error "Request aborted" unless its outcome is decided already; the
  // completion still runs once, on the main thread.
  void Abort() const;
  // 0..1; 0 while the size of the answer is unknown, 1 once an answer (success or HTTP error) is complete.
  float downloadProgress() const;
  // The completion has run.
  bool isDone() const;
  // The outcome once isDone(); before that an empty network-error result.
  const HttpResult& result() const;
  const std::string& url() const;
  // Runs `fn` on the main thread after the completion (at once when isDone()).
  void OnDone(std::function<void()> fn) const;

  const std::shared_ptr<HttpOperationState>& state() const { return state_; }

 private:
  std::shared_ptr<HttpOperationState> state_;
};

}  // namespace platform::io
