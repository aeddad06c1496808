// A process-wide witness of the HTTP the process sends: each request as its caller handed it to a client,
// and how it ended as the caller received it. A simulator or a network log installs one to report what an
// app asked of its peers and what it was told, whichever peer answered; nothing else relies on it, and a
// tap never changes a request or its outcome.
//
// Threads: Install and Current from any thread. Sent runs on the thread that calls HttpClient::Send
// (normally the main thread), Answered where the request's completion runs (the main thread, during a
// frame, just before the caller's completion), exactly once a request, also for an abort or a client shut
// down.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/io/HttpRequest.h"
#include "platform/io/HttpResult.h"

namespace platform::io {

class HttpTap {
 public:
  virtual ~HttpTap() = default;

  // `id` is unique in the process and names the request again in Answered.
  virtual void Sent(std::uint64_t id, const HttpRequest& request) = 0;
  virtual void Answered(std::uint64_t id, const HttpResult& result) = 0;

  // Installs the tap for requests sent from now on (nullptr removes it); a request sent before keeps the
  // tap it was sent under until it is answered.
  static void Install(std::shared_ptr<HttpTap> tap);
  static std::shared_ptr<HttpTap> Current();
  // A new request id.
  static std::uint64_t NextId();
};

}  // namespace platform::io
