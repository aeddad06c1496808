#include "app/SimTraffic.h"

#include <fmt/format.h>

namespace vessa::app {

namespace {

std::string Head(const std::string& text) {
  return text.size() <= SimTraffic::kKeptBytes ? text : text.substr(0, SimTraffic::kKeptBytes);
}

std::optional<SimExchange::Json> ParseWhole(const std::string& text, std::size_t whole) {
  if (text.size() != whole) return std::nullopt;
  auto parsed = SimExchange::Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace

std::string SimExchange::Path() const {
  std::size_t start = url.find("://");
  start = start == std::string::npos ? 0 : url.find('/', start + 3);
  if (start == std::string::npos) return "/";
  const std::size_t end = url.find_first_of("?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::optional<SimExchange::Json> SimExchange::BodyJson() const {
  return ParseWhole(body, bodyBytes);
}

std::optional<SimExchange::Json> SimExchange::AnswerJson() const {
  return ParseWhole(answer, answerBytes);
}

std::string SimExchange::Service() const {
  // The client writes the body compactly with "requestUrl", "service", ... first.
  static const std::string kKey = "\"service\":\"";
  const std::size_t at = body.find(kKey);
  if (at == std::string::npos) return "";
  const std::size_t from = at + kKey.size();
  const std::size_t to = body.find('"', from);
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
    taken.swap(pending_);
  }
  std::vector<Event> events;
  for (auto& p : taken) {
    if (!p.answer) {
      p.exchange.sentAt = t;
      p.exchange.sentFrame = frame;
      byId_[p.exchange.id] = exchanges_.size();
      exchanges_.push_back(std::move(p.exchange));
      events.push_back({false, exchanges_.size() - 1});
      continue;
    }
    const auto found = byId_.find(p.exchange.id);
    if (found == byId_.end()) continue;  // sent before this visit's tap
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
