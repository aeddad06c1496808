/*
 * Turns each request into a shared state, hands it to the one worker thread, and returns a handle
 * on that state. Get and SendAsync both go through Send, so the tap and the refusal after shutdown
 * apply to them too. The outcome comes back through the poster, which each state copies from the
 * client.
 */
#include "platform/io/HttpClient.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>

#include "platform/io/HttpTap.h"
#include "platform/io/HttpWorker.h"

#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"

namespace platform::io {
namespace {

void GlobalInit() {
  static std::once_flag once;
  // When the lambda throws, the flag stays unset, so the next client constructed tries the start
  // again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("libcurl could not start");
  });
}

}  // namespace

HttpPoster HttpClient::MainThreadPoster() {
  // The queue is looked up once, here; the poster keeps a bare pointer, so the queue must outlive
  // every copy of it.
  auto* queue = &platform::engine::Engine::Current().mainThread();
  return [queue](std::function<void()> job) { queue->Post(std::move(job)); };
}

HttpClient::HttpClient() : HttpClient(MainThreadPoster()) {}

HttpClient::HttpClient(HttpPoster poster) : poster_(std::move(poster)) {
  if (!poster_) throw std::invalid_argument("HttpClient needs a poster");
  // Must come before the worker is made, since its constructor already creates libcurl handles.
  GlobalInit();
  worker_ = std::make_shared<HttpWorker>();
  worker_->Start();
}

HttpClient::~HttpClient() {
  Shutdown();
}

HttpOperation HttpClient::Send(HttpRequest request, std::function<void(const HttpResult&)> onComplete) {
  // A tap sees the request as it goes and its outcome just before the caller does.
  if (auto tap = HttpTap::Current()) {
    const std::uint64_t id = HttpTap::NextId();
    tap->Sent(id, request);
    // The wrapper owns the tap, so a later Install cannot take it away before this request is
    // answered.
    onComplete = [tap = std::move(tap), id, inner = std::move(onComplete)](const HttpResult& result) {
      tap->Answered(id, result);
      if (inner) inner(result);
    };
  }
  auto state = std::make_shared<HttpOperationState>(std::move(request), std::move(onComplete), poster_);
  // Submit refuses once the worker is stopping; finishing the state here still gives the caller
  // its one completion.
  if (!worker_->Submit(state)) {
    HttpResult result;
    result.error = "Request aborted: client shut down";
    state->Finish(std::move(result));
  }
  return HttpOperation(std::move(state));
}

HttpOperation HttpClient::Get(std::string url, std::function<void(const HttpResult&)> onComplete) {
  return Send(HttpRequest::Get(std::move(url)), std::move(onComplete));
}

std::shared_ptr<HttpRequestOperation> HttpClient::SendAsync(
    HttpRequest request, std::function<void(const HttpResult&)> onComplete) {
  auto operation = std::make_shared<HttpRequestOperation>();
  // The completion refers to the operation weakly (the operation owns the request's state, which owns the
  // completion): whoever awaits the operation keeps it alive.
  std::weak_ptr<HttpRequestOperation> weak = operation;
  operation->operation_ =
      Send(std::move(request), [weak, onComplete = std::move(onComplete)](const HttpResult& result) {
        auto operation = weak.lock();
        if (onComplete) {
          try {
            onComplete(result);
          } catch (...) {
            // Completes before rethrowing, or a routine awaiting the operation would never resume.
            if (operation) operation->Complete();
            throw;
          }
        }
        if (operation) operation->Complete();
      });
  return operation;
}

void HttpClient::Shutdown() {
  worker_->Stop();
}

std::size_t HttpClient::PendingInProcess() {
  return HttpWorker::PendingInProcess();
}

std::size_t HttpClient::pending() const {
  return worker_->pending();
}

}  // namespace platform::io
