// An HTTP request as an engine asynchronous operation, so a routine can wait for it:
//   auto op = client.SendAsync(HttpRequest::Get(url));
//   co_await op;                       // continues in the routine phase after the completion ran
//   if (op->result().succeeded()) ...
// Completes on the main thread, when the request's completion is delivered. Main thread only, except
// Abort and downloadProgress (any thread).
#pragma once

#include "platform/engine/AsyncOperation.h"
#include "platform/io/HttpOperation.h"
#include "platform/io/HttpResult.h"

namespace platform::io {

class HttpRequestOperation : public platform::engine::AsyncOperation {
 public:
  HttpRequestOperation() = default;

  void Abort() const { operation_.Abort(); }
  float downloadProgress() const { return operation_.downloadProgress(); }
  // The outcome; meaningful once isDone().
  const HttpResult& result() const { return operation_.result(); }
  const std::string& url() const { return operation_.url(); }
  const HttpOperation& operation() const { return operation_; }

 private:
  friend class HttpClient;
  HttpOperation operation_;
};

}  // namespace platform::io
