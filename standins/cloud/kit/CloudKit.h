// The harness every cloud stand-in is built on: an HTTP server on 127.0.0.1 (ephemeral port, cpp-httplib)
// that records every request (method, target, headers in order, body), answers from scripted handlers and
// injects failures (status, delay, dropped connection, empty body), also from inside a handler (KitFault).
// One request per connection ("Connection: close"), so each connection's bytes belong to exactly one
// request, unless connections are kept alive (KeepConnections), as an outside service keeps them.
// Threads: configure and read from any thread; handlers run on the server's threads.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "standins/cloud/kit/KitFailure.h"
#include "standins/cloud/kit/KitRequest.h"
#include "standins/cloud/kit/KitResponse.h"

namespace standins::cloud::kit {

class KitServer;

class CloudKit {
 public:
  using Handler = std::function<KitResponse(const KitRequest&)>;

  CloudKit();
  ~CloudKit();
  CloudKit(const CloudKit&) = delete;
  CloudKit& operator=(const CloudKit&) = delete;

  // Binds 127.0.0.1 on `port` (0: a free one) and starts serving; throws std::runtime_error when it cannot
  // bind. After Stop it may start again (on a new free port unless one is given). Owner's thread, like Stop.
  void Start(int port = 0);
  // Stops serving and wakes delayed answers and handlers waiting in WaitInHandler (they give up), so it
  // returns without waiting out a scripted delay. Idempotent; the destructor stops too. Recorded
  // requests, handlers and the last port stay.
  void Stop();
  // Any thread.
  bool running() const;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;
  // baseUrl() + path (path starts with "/").
  std::string Url(const std::string& path) const;

  // Serves further requests on a connection after answering one (HTTP/1.1 keep-alive), until the client
  // closes it or it stays idle for kKeepAliveIdleMilliseconds. Off by default. Any thread; it applies from
  // the next request on.
  void KeepConnections(bool keep) { keepConnections_.store(keep); }
  bool keepsConnections() const { return keepConnections_.load(); }
  static constexpr int kKeepAliveIdleMilliseconds = 5000;

  // Scripted answers by method and exact path (query not part of the match). Later calls replace earlier
  // ones. Without a matching handler the answer is 404 "no handler".
  void On(const std::string& method, const std::string& path, Handler handler);
  void Respond(const std::string& method, const std::string& path, KitResponse response);
  // Answers requests no other handler takes.
  void OnUnmatched(Handler handler);

  // Applies `failure` to the next `failure.times` requests whose path is `path` ("" for any path).
  // Failures are used in the order injected.
  void InjectFailure(const std::string& path, KitFailure failure);
  void ClearFailures();

  // Every request received so far, in arrival order (also those failed on purpose); the bodies of all but the
  // most recent ones are cut when long (RecordBound).
  std::vector<KitRequest> requests() const;
  std::size_t requestCount() const;
  std::optional<KitRequest> lastRequest() const;
  void ClearRequests();
  // Blocks until at least `count` requests arrived or `timeout` passed; answers whether they did.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

  // For handlers that take their time (a scripted latency): waits up to `seconds` of real time, cut short
  // when the kit serving the calling handler stops, so stopping a stand-in never waits for a scripted
  // delay. Answers false when the wait was cut short. Called outside a handler it just sleeps.
  // Handler threads.
  static bool WaitInHandler(double seconds);

 private:
  friend class KitServer;

  struct Failure {
    std::string path;
    KitFailure failure;
  };

  // Server thread: records the request, applies failures and handlers. Answers false to drop the connection.
  bool Serve(const KitRequest& request, KitResponse& response);
  std::optional<KitFailure> TakeFailure(const std::string& path);
  // Waits up to `seconds`, cut short by Stop; answers false when stopped.
  bool Delay(double seconds);

  std::unique_ptr<KitServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<bool> keepConnections_{false};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::map<std::pair<std::string, std::string>, Handler> handlers_;
  Handler unmatched_;
  std::vector<Failure> failures_;
  std::vector<KitRequest> requests_;
};

}  // namespace standins::cloud::kit
