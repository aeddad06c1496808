#include "standins/cloud/kit/CloudKit.h"

#include "standins/cloud/kit/RecordBound.h"

#include <stdexcept>
#include <utility>

#include "standins/cloud/kit/KitServer.h"

namespace standins::cloud::kit {

namespace {

// The kit whose handler runs on this thread (set around the handler call).
// Process-wide: each server thread's kit, set and put back around the handler call.
thread_local CloudKit* t_serving = nullptr;

}  // namespace

CloudKit::CloudKit() = default;

CloudKit::~CloudKit() {
  Stop();
}

void CloudKit::Start(int port) {
  if (server_) return;
  {
    // Clears the flag a previous Stop left set; otherwise Delay would give up at once after a
    // restart.
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  server_ = std::make_unique<KitServer>(*this);
  // Both branches yield the bound port, or a value not above 0 on failure: when 8080 is taken,
  // Start(8080) gets -1 and the test below throws.
  port_ = port > 0 ? (server_->bind_to_port("127.0.0.1", port) ? port : -1)
                   : server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    // Without this reset a later Start would take the unbound server for a running one and return
    // early.
    server_.reset();
    throw std::runtime_error(port > 0 ? "cloud kit: cannot bind 127.0.0.1:" + std::to_string(port)
                                      : std::string("cloud kit: cannot bind 127.0.0.1"));
  }
  // The socket listens already (bind_to_any_port); connections made before the thread runs wait in the
  // backlog.
  thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
  // httplib's stop() only works once the accept loop runs, so Start returns when it does.
  while (!server_->is_running())
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  running_.store(true);
}

void CloudKit::Stop() {
  running_.store(false);
  {
    // Set under the mutex so that a Delay between testing stopping_ and going to sleep cannot miss
    // the notification.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  // The accept loop has ended and httplib has joined its connection threads: no handler runs any more.
  server_.reset();
}

bool CloudKit::running() const {
  return running_.load();
}

std::string CloudKit::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::string CloudKit::Url(const std::string& path) const {
  return baseUrl() + path;
}

void CloudKit::On(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[{method, path}] = std::move(handler);
}

void CloudKit::Respond(const std::string& method, const std::string& path, KitResponse response) {
  On(method, path, [response = std::move(response)](const KitRequest&) { return response; });
}

void CloudKit::OnUnmatched(Handler handler) {
  std::lock_guard lock(mutex_);
  unmatched_ = std::move(handler);
}

void CloudKit::InjectFailure(const std::string& path, KitFailure failure) {
  std::lock_guard lock(mutex_);
  failures_.push_back(Failure{path, std::move(failure)});
}

void CloudKit::ClearFailures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

std::vector<KitRequest> CloudKit::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t CloudKit::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::optional<KitRequest> CloudKit::lastRequest() const {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) return std::nullopt;
  return requests_.back();
}

void CloudKit::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

bool CloudKit::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

// Scans in injection order, an empty path matching any request. The failure is copied out first
// because erase destroys the entry: with times 2 the first take leaves 1, the second reaches 0 and
// removes it. A negative count is not lowered, so that entry stays until ClearFailures.
std::optional<KitFailure> CloudKit::TakeFailure(const std::string& path) {
  std::lock_guard lock(mutex_);
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    if (!it->path.empty() && it->path != path) continue;
    KitFailure failure = it->failure;
    if (it->failure.times > 0 && --it->failure.times == 0) failures_.erase(it);
    return failure;
  }
  return std::nullopt;
}

bool CloudKit::Delay(double seconds) {
  std::unique_lock lock(mutex_);
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Each recorded request notifies changed_ too; the predicate sends such wake-ups back to sleep
  // until the deadline or Stop.
  changed_.wait_until(lock, until, [&] { return stopping_; });
  return !stopping_;
}

bool CloudKit::WaitInHandler(double seconds) {
  // Written as a negation so that NaN returns at once, like zero and negative values.
  if (!(seconds > 0)) return true;
  if (t_serving == nullptr) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return true;
  }
  return t_serving->Delay(seconds);
}

bool CloudKit::Serve(const KitRequest& request, KitResponse& response) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (const std::size_t old = RecordBound::Leaving(requests_.size()); old != RecordBound::npos)
      RecordBound::Cut(requests_[old].body);
  }
  changed_.notify_all();

  std::optional<KitFailure> failure = TakeFailure(request.path);
  if (failure) {
    if (failure->delaySeconds > 0 && !Delay(failure->delaySeconds)) return false;
    if (failure->dropConnection) return false;
    // Status 0 goes on to the handler, after any delay; emptyBody then takes effect at the end.
    if (failure->status != 0) {
      response = KitResponse::Text(failure->emptyBody ? "" : failure->body, failure->status);
      return true;
    }
  }
  Handler handler;
  {
    // The handler is copied out and called without the lock, so it may itself call On or
    // requests(), and replacing it meanwhile does not destroy the running copy.
    std::lock_guard lock(mutex_);
    auto it = handlers_.find({request.method, request.path});
    handler = it != handlers_.end() ? it->second : unmatched_;
  }
  if (!handler) {
    response = KitResponse::Text("no handler", 404);
  } else {
    CloudKit* const outer = std::exchange(t_serving, this);
    try {
      response = handler(request);
    } catch (const KitFault& fault) {
      // This path returns early and skips the restore below, so the thread's previous kit is put
      // back here.
      t_serving = outer;
      if (fault.failure.dropConnection) return false;
      response = KitResponse::Text(fault.failure.emptyBody ? "" : fault.failure.body,
                                   fault.failure.status != 0 ? fault.failure.status : 500);
      return true;
    } catch (const std::exception& e) {
      response = KitResponse::Text(std::string("handler failed: ") + e.what(), 500);
    }
    t_serving = outer;
  }
  if (failure && failure->emptyBody) response.body.clear();
  return true;
}

}  // namespace standins::cloud::kit
