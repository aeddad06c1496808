/*
 * Collects HTTP requests and answers from whichever thread reports them and joins them into one
 * record per exchange. Sent and Answered append to a queue under the mutex; Take empties that
 * queue on the main thread, stamps time and frame, and returns events that index into exchanges_.
 * An answer finds its request through byId_, so the request must be queued first. The read methods
 * work on the kept text and parse it anew at each call.
 */
#include "app/SimTraffic.h"

#include <fmt/format.h>

#include "platform/io/Json.h"

namespace vessa::app {

namespace {

// Cuts by bytes, so a multi-byte character may be split; callers store the full size beside the
// result, which is how ReadWhole notices the cut.
std::string Head(const std::string& text) {
  return text.size() <= SimTraffic::kKeptBytes ? text : text.substr(0, SimTraffic::kKeptBytes);
}

// The reader's words without its prefixes ("JSON parse error: [json.exception.parse_error.101] "), and
// valid UTF-8: it quotes the bytes it last read, which may be the very byte that is not.
std::string Reason(const std::string& what) {
  std::string reason = what;
  static const std::string kPrefix = "JSON parse error: ";
  if (reason.rfind(kPrefix, 0) == 0) reason.erase(0, kPrefix.size());
  if (reason.rfind("[json.exception.", 0) == 0)
    if (const auto end = reason.find("] "); end != std::string::npos) reason.erase(0, end + 2);
  using Json = SimExchange::Json;
  // The round trip through a JSON string swaps invalid UTF-8 for the replacement character; with
  // the default error handler dump would throw on such a byte.
  return Json::parse(Json(reason).dump(-1, ' ', false, Json::error_handler_t::replace)).get<std::string>();
}

SimJsonRead ReadWhole(const std::string& text, std::size_t whole) {
  SimJsonRead read;
  // A text of exactly kKeptBytes is whole and gets parsed; one byte more and the sizes differ.
  if (text.size() != whole) {
    read.cut = true;
    read.unreadable = fmt::format("{} bytes, longer than the {} kept", whole, SimTraffic::kKeptBytes);
    return read;
  }
  try {
    read.value = platform::io::Json::Parse(text);
  } catch (const platform::io::JsonError& e) {
    read.unreadable = Reason(e.what());
  }
  return read;
}

}  // namespace

std::string SimExchange::Path() const {
  std::size_t start = url.find("://");
  start = start == std::string::npos ? 0 : url.find('/', start + 3);
  if (start == std::string::npos) return "/";
  const std::size_t end = url.find_first_of("?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

SimJsonRead SimExchange::ReadBody() const {
  return ReadWhole(body, bodyBytes);
}

SimJsonRead SimExchange::ReadAnswer() const {
  return ReadWhole(answer, answerBytes);
}

std::optional<SimExchange::Json> SimExchange::BodyJson() const {
  return ReadBody().value;
}

std::optional<SimExchange::Json> SimExchange::AnswerJson() const {
  return ReadAnswer().value;
}

std::string SimExchange::Service() const {
  // The client writes the body compactly with "requestUrl", "service", ... first.
  static const std::string kKey = "\"service\":\"";
  const std::size_t at = body.find(kKey);
  if (at == std::string::npos) return "";
  const std::size_t from = at + kKey.size();
  const std::size_t to = body.find('"', from);
  // A value whose closing quote fell beyond the kept part counts as absent, not as a shortened
  // name.
  return to == std::string::npos ? "" : body.substr(from, to - from);
}

std::string SimExchange::OutcomeText() const {
  if (!answered) return "in flight";
  switch (outcome) {
    case platform::io::HttpOutcome::Success:
      return "success";
    case platform::io::HttpOutcome::HttpError:
      return fmt::format("http error {}", status);
    case platform::io::HttpOutcome::NetworkError:
      break;
  }
  return "network error: " + error;
}

void SimTraffic::Sent(std::uint64_t id, const platform::io::HttpRequest& request) {
  Pending p;
  SimExchange& e = p.exchange;
  e.id = id;
  e.method = request.method == platform::io::HttpMethod::Post ? "POST" : "GET";
  e.url = request.url;
  e.body = Head(request.body);
  e.bodyBytes = request.body.size();
  for (const auto& part : request.parts)
    e.parts.push_back(part.name);
  // The copies are made before locking, so the mutex is held only for the append.
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(p));
}

void SimTraffic::Answered(std::uint64_t id, const platform::io::HttpResult& result) {
  Pending p;
  p.answer = true;
  SimExchange& e = p.exchange;
  e.id = id;
  e.answered = true;
  e.outcome = result.outcome;
  e.status = result.status;
  e.answer = Head(result.body);
  e.answerBytes = result.body.size();
  e.error = result.error;
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(p));
}

std::vector<SimTraffic::Event> SimTraffic::Take(double t, std::int64_t frame) {
  std::vector<Pending> taken;
  {
    std::lock_guard lock(mutex_);
    // The swap keeps the lock short; whatever is queued after it waits for the next Take.
    taken.swap(pending_);
  }
  std::vector<Event> events;
  for (auto& p : taken) {
    if (!p.answer) {
      p.exchange.sentAt = t;
      p.exchange.sentFrame = frame;
      // The size before push_back is the new element's index. Exchanges are only appended, so
      // indexes in byId_ and in earlier events stay valid.
      byId_[p.exchange.id] = exchanges_.size();
      exchanges_.push_back(std::move(p.exchange));
      events.push_back({false, exchanges_.size() - 1});
      continue;
    }
    const auto found = byId_.find(p.exchange.id);
    if (found == byId_.end()) continue;  // sent before this visit's tap
    // Only the outcome fields are merged, leaving the request's own fields and send stamps intact.
    SimExchange& e = exchanges_[found->second];
    e.answered = true;
    e.outcome = p.exchange.outcome;
    e.status = p.exchange.status;
    e.answer = std::move(p.exchange.answer);
    e.answerBytes = p.exchange.answerBytes;
    e.error = std::move(p.exchange.error);
    e.answeredAt = t;
    e.answeredFrame = frame;
    events.push_back({true, found->second});
  }
  return events;
}

}  // namespace vessa::app
