// HTTP client over libcurl: one worker thread runs every transfer through a multi handle; each request ends
// in exactly one completion, delivered through the poster (by default the engine's main-thread queue, so
// completions run inside a frame). Also on abort and when the client shuts down ("Request aborted: client
// shut down"). Create the client after the engine and destroy it before (its shutdown posts completions).
// Threads: Send and Shutdown from any thread (normally the main thread); completions run where the poster
// runs them.
#pragma once

#include <functional>
#include <memory>

#include "platform/io/HttpOperation.h"
#include "platform/io/HttpPoster.h"
#include "platform/io/HttpRequest.h"
#include "platform/io/HttpRequestOperation.h"

namespace platform::io {

class HttpWorker;

class HttpClient {
 public:
  // Posts completions to the current engine's main-thread queue (Engine::Current() at construction).
  HttpClient();
  // Posts completions through `poster` (tests, tools without an engine).
  explicit HttpClient(HttpPoster poster);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a request. `onComplete` (may be empty) runs once with the outcome, on the main thread.
  HttpOperation Send(HttpRequest request, std::function<void(const HttpResult&)> onComplete = {});
  HttpOperation Get(std::string url, std::function<void(const HttpResult&)> onComplete = {});
  // The same request as an engine operation a routine can co_await; `onComplete` runs first, then the
  // operation completes (its OnCompleted callbacks run and awaiting routines continue in the routine phase).
  std::shared_ptr<HttpRequestOperation> SendAsync(HttpRequest request,
                                                  std::function<void(const HttpResult&)> onComplete = {});

  // Ends every request in flight with a completion ("Request aborted: client shut down") and stops the
  // worker; later requests complete at once with the same error. The destructor does this too.
  void Shutdown();
  // Requests sent and not yet decided (completions not yet posted).
  std::size_t pending() const;
  // The same over every client of the process (a simulator waits for them between frames). Any thread.
  static std::size_t PendingInProcess();

  // The poster that targets the current engine's main-thread queue.
  static HttpPoster MainThreadPoster();

 private:
  HttpPoster poster_;
  std::shared_ptr<HttpWorker> worker_;
};

}  // namespace platform::io
