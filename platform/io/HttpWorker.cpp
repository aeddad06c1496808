#include "platform/io/HttpWorker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "platform/io/MultipartBody.h"

namespace platform::io {

namespace {
// Requests submitted and not decided yet, over every worker of the process.
// Process-wide: requests in flight over every worker of the process; each request counts itself out when it
// is decided.
std::atomic<std::size_t> g_undecided{0};
}  // namespace

std::size_t HttpWorker::PendingInProcess() {
  return g_undecided.load();
}
namespace {

constexpr const char* kAborted = "Request aborted";
constexpr const char* kShutDown = "Request aborted: client shut down";
constexpr const char* kTooLarge = "Answer too large";

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string TrimLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
    line.remove_suffix(1);
  while (!line.empty() && line.front() == ' ')
    line.remove_prefix(1);
  return std::string(line);
}

// CR or LF in a header would end the header line early and let the rest pass as headers of its own (or as
// the body); a NUL would cut the line short where libcurl reads it.
bool BreaksHeaderLine(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The header name as it can be shown in a failure text: CR, LF and NUL written as escapes.
std::string ShownName(std::string_view name) {
  std::string shown;
  for (char c : name) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\0') {
      shown += "\\0";
    } else {
      shown += c;
    }
  }
  return shown;
}

HttpResult NetworkError(std::string error, std::string detail = {}) {
  HttpResult result;
  result.outcome = HttpOutcome::NetworkError;
  result.error = std::move(error);
  result.detail = std::move(detail);
  return result;
}

}  // namespace

struct HttpWorker::Transfer {
  std::shared_ptr<HttpOperationState> state;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string upload;
  std::size_t uploadOffset = 0;
  std::string body;
  std::size_t bodyLimit = 0;
  // Set when the body passed its limit as it arrived; the transfer then ends with a write error.
  bool tooLarge = false;
  std::string statusLine;
  HttpHeaders responseHeaders;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    // A body without end (or one far past what the request expects) would grow until the app is killed:
    // it ends here, before the bytes are kept. Answering less than given makes libcurl stop the transfer.
    const std::size_t n = size * count;
    if (n > self->bodyLimit - self->body.size()) {
      self->tooLarge = true;
      self->body.clear();
      self->body.shrink_to_fit();
      return 0;
    }
    if (self->body.size() + n > self->body.capacity()) self->Grow(n);
    self->body.append(data, n);
    return n;
  }

  // Room for `more` bytes: the announced length at once when it is known (one buffer, never copied), else
  // twice the room so far, and the limit itself once half of it is passed, so that the body is never
  // copied into a buffer barely larger than the last (which would hold two limits' worth for a moment).
  // Grown through a fresh string: reserve on the body itself would double its room past the limit.
  void Grow(std::size_t more) {
    curl_off_t announced = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    const std::size_t needed = body.size() + more;
    std::size_t room = std::max(needed, 2 * body.capacity());
    if (room > bodyLimit / 2) room = bodyLimit;
    if (announced > 0 && static_cast<std::uint64_t>(announced) >= needed &&
        static_cast<std::uint64_t>(announced) <= bodyLimit)
      room = static_cast<std::size_t>(announced);
    std::string grown;
    grown.reserve(room);
    grown.append(body);
    body.swap(grown);
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      // A new answer starts (after a redirect or an interim 100): only the last one counts.
      self->statusLine = TrimLine(line);
      self->responseHeaders.Clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      self->responseHeaders.Append(TrimLine(line.substr(0, colon)), TrimLine(line.substr(colon + 1)));
    }
    return size * count;
  }

  static size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    size_t n = std::min(size * count, self->upload.size() - self->uploadOffset);
    std::memcpy(buffer, self->upload.data() + self->uploadOffset, n);
    self->uploadOffset += n;
    return n;
  }

  static int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t) {
    auto* self = static_cast<Transfer*>(user);
    if (downloadTotal > 0) {
      self->state->SetProgress(
          std::clamp(static_cast<float>(static_cast<double>(downloaded) / static_cast<double>(downloadTotal)),
                     0.0f, 1.0f));
    }
    // A set abort flag stops the transfer at once, even before the loop notices it.
    return self->state->abortRequested() ? 1 : 0;
  }
};

HttpWorker::HttpWorker() {
  multi_ = curl_multi_init();
  if (!multi_) throw std::runtime_error("libcurl multi handle could not be created");
  postConnections_ = curl_share_init();
  if (!postConnections_ ||
      curl_share_setopt(postConnections_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK) {
    curl_share_cleanup(postConnections_);
    curl_multi_cleanup(multi_);
    throw std::runtime_error("libcurl connection cache could not be created");
  }
}

HttpWorker::~HttpWorker() {
  Stop();
  curl_multi_cleanup(multi_);
  // After the multi handle: the last transfers have been cleaned up with it.
  curl_share_cleanup(postConnections_);
}

void HttpWorker::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable() || stopping_) return;
  thread_ = std::thread([this] { Run(); });
}

bool HttpWorker::Submit(std::shared_ptr<HttpOperationState> state) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    state->SetWorker(weak_from_this());
    incoming_.push_back(std::move(state));
    ++g_undecided;
  }
  Wake();
  return true;
}

void HttpWorker::Wake() {
  curl_multi_wakeup(multi_);
}

void HttpWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  Wake();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  // Requests handed over after the thread ended (or when it never started) end here.
  std::vector<std::shared_ptr<HttpOperationState>> left;
  {
    std::lock_guard lock(mutex_);
    left.swap(incoming_);
    g_undecided -= left.size();
  }
  for (auto& state : left)
    state->Finish(NetworkError(kShutDown));
}

std::size_t HttpWorker::pending() const {
  std::lock_guard lock(mutex_);
  return incoming_.size() + active_count_;
}

void HttpWorker::Run() {
  for (;;) {
    std::vector<std::shared_ptr<HttpOperationState>> fresh;
    bool stopping;
    {
      std::lock_guard lock(mutex_);
      fresh.swap(incoming_);
      stopping = stopping_;
      active_count_ += fresh.size();
    }
    if (stopping) {
      for (auto& state : fresh) {
        state->Finish(NetworkError(kShutDown));
        std::lock_guard lock(mutex_);
        --active_count_;
        --g_undecided;
      }
      break;
    }
    for (auto& state : fresh)
      Begin(state);

    std::vector<CURL*> aborted;
    for (auto& [easy, transfer] : transfers_) {
      if (transfer->state->abortRequested()) aborted.push_back(easy);
    }
    for (CURL* easy : aborted)
      Abort(easy, kAborted);

    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg == CURLMSG_DONE) Complete(message->easy_handle, message->data.result);
    }
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
  std::vector<CURL*> left;
  for (auto& [easy, transfer] : transfers_)
    left.push_back(easy);
  for (CURL* easy : left)
    Abort(easy, kShutDown);
}

void HttpWorker::Begin(const std::shared_ptr<HttpOperationState>& state) {
  auto finishNow = [&](HttpResult result) {
    state->Finish(std::move(result));
    std::lock_guard lock(mutex_);
    --active_count_;
    --g_undecided;
  };
  const HttpRequest& request = state->request();
  if (state->abortRequested()) return finishNow(NetworkError(kAborted));

  // The scheme is checked here, before libcurl sees the URL; libcurl's protocol lists below hold the same
  // rule for redirects.
  auto schemeEnd = request.url.find("://");
  std::string scheme = schemeEnd == std::string::npos ? "" : Lower(request.url.substr(0, schemeEnd));
  bool allowed = scheme == "http" || scheme == "https" || (scheme == "file" && request.allowFileScheme);
  if (!allowed) {
    return finishNow(NetworkError(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL),
                                  scheme.empty()
                                      ? "the URL names no scheme"
                                      : "the scheme \"" + scheme + "\" is not allowed for this request"));
  }

  // A header that would break its line is refused, and the request with it: nothing is sent. The value is
  // not shown (it may be a credential).
  for (const auto& [name, value] : request.headers.entries()) {
    if (BreaksHeaderLine(name) || BreaksHeaderLine(value)) {
      return finishNow(NetworkError("Bad header \"" + ShownName(name) +
                                    "\": its name or value holds CR, LF or NUL; the request was not sent"));
    }
  }

  auto transfer = std::make_unique<Transfer>();
  transfer->state = state;
  transfer->easy = curl_easy_init();
  if (!transfer->easy) return finishNow(NetworkError(curl_easy_strerror(CURLE_OUT_OF_MEMORY)));
  CURL* easy = transfer->easy;
  Transfer* t = transfer.get();

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, request.allowFileScheme ? "http,https,file" : "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
  // A Content-Length past the limit is refused before any of the body is read (libcurl stops at the
  // headers); a body without a length, or longer than announced, is cut in OnBody.
  t->bodyLimit = request.maxBodyBytes;
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t);
  // Certificate and host-name checks stay at libcurl's defaults (on); nothing here turns them off.
  if (request.timeoutSeconds > 0) {
    long ms = std::max(1L, static_cast<long>(std::llround(request.timeoutSeconds * 1000.0)));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
  }

  HttpHeaders headers = request.headers;
  if (request.method == HttpMethod::Post) {
    if (!request.parts.empty()) {
      std::string boundary = MultipartBody::RandomBoundary();
      t->upload = MultipartBody::Build(request.parts, boundary);
      headers.Set("Content-Type", MultipartBody::ContentType(boundary));
    } else {
      t->upload = request.body;
    }
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // A POST may change something at the server (a lottery draw, a participation), so it is sent at most
    // once. When a server closes a reused connection after reading a request without answering it, libcurl
    // sends the request again on a new connection, and no option turns that off; a POST therefore goes on
    // a connection of its own, never reused before or after it (in a connection cache apart, so that a
    // redirect it follows cannot take a pooled one either), and a dropped one ends as the network error
    // it is.
    curl_easy_setopt(easy, CURLOPT_SHARE, postConnections_);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    if (request.chunked) {
      headers.Set("Transfer-Encoding", "chunked");
      curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::OnRead);
      curl_easy_setopt(easy, CURLOPT_READDATA, t);
    } else {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->upload.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->upload.data());
    }
    // No "Expect: 100-continue" round trip unless the caller asks for one.
    if (!headers.Has("Expect")) headers.Set("Expect", "");
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  for (const auto& [name, value] : headers.entries()) {
    // libcurl sends "Name;" as a header with an empty value; "Name:" would remove the header instead.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    if (HttpHeaders::NameEquals(name, "Expect") && value.empty()) line = "Expect:";
    t->headers = curl_slist_append(t->headers, line.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);

  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
    return finishNow(NetworkError(curl_easy_strerror(CURLE_FAILED_INIT)));
  }
  transfers_.emplace(easy, std::move(transfer));
}

void HttpWorker::Complete(CURL* easy, CURLcode code) {
  auto it = transfers_.find(easy);
  if (it == transfers_.end()) return;
  std::unique_ptr<Transfer> transfer = std::move(it->second);
  transfers_.erase(it);
  curl_multi_remove_handle(multi_, easy);

  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  HttpResult result;
  result.status = status;
  result.responseHeaders = std::move(transfer->responseHeaders);
  if (transfer->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    // Not a whole answer: nothing of the body is handed on, whatever the status it began with.
    result.outcome = HttpOutcome::NetworkError;
    result.error = std::string(kTooLarge) + ": its body passes the limit of " +
                   std::to_string(transfer->state->request().maxBodyBytes) + " bytes";
    result.detail = transfer->tooLarge ? "cut off as it arrived" : "refused by its announced length";
  } else if (code == CURLE_OK) {
    result.body = std::move(transfer->body);
    if (status >= 400) {
      result.outcome = HttpOutcome::HttpError;
      result.error = transfer->statusLine.empty() ? "HTTP " + std::to_string(status) : transfer->statusLine;
    } else {
      result.outcome = HttpOutcome::Success;
    }
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    result.outcome = HttpOutcome::NetworkError;
    result.error = kAborted;
  } else {
    result.outcome = HttpOutcome::NetworkError;
    result.error = curl_easy_strerror(code);
    result.detail = transfer->errorBuffer;
    result.body = std::move(transfer->body);
  }
  transfer->state->Finish(std::move(result));
  std::lock_guard lock(mutex_);
  --active_count_;
  --g_undecided;
}

void HttpWorker::Abort(CURL* easy, const char* reason) {
  auto it = transfers_.find(easy);
  if (it == transfers_.end()) return;
  std::unique_ptr<Transfer> transfer = std::move(it->second);
  transfers_.erase(it);
  curl_multi_remove_handle(multi_, easy);
  transfer->state->Finish(NetworkError(reason));
  std::lock_guard lock(mutex_);
  --active_count_;
  --g_undecided;
}

}  // namespace platform::io
