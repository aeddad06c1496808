// The HTTP the system exchanged with its peers during a visit, as the system saw it: every request as it
// was sent and how it ended as the system received it, whichever peer answered (an embedded stand-in or an
// outside service given by --cloud-url). SimTraffic is the process's HTTP tap while a visit runs; the
// runner takes what happened after each frame and hands it to the observers, stamped with the frame in
// which the system sent the request or took its answer.
//
// Bodies are kept up to kKeptBytes (a localisation's picture or a content bundle is not needed to tell what
// was asked and answered); their whole sizes are kept.
//
// Threads: the tap's Sent and Answered from any thread (normally the main thread, inside a frame); Take and
// the exchanges on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/io/HttpResult.h"
#include "platform/io/HttpTap.h"

namespace vessa::app {

// A body or an answer read as the system reads its peers' JSON (platform::io::Json: the whole text, at most
// 256 levels deep, its strings valid UTF-8): the value, or why it could not be read.
struct SimJsonRead {
  std::optional<nlohmann::ordered_json> value;
  // Why it could not be read, as the reader says it (valid UTF-8, a bad byte it quotes replaced); "" when
  // read.
  std::string unreadable;
  // Longer than the kept part: not read here at all (unreadable says so).
  bool cut = false;
};

struct SimExchange {
  using Json = nlohmann::ordered_json;
  std::uint64_t id = 0;
  std::string method;              // "GET" or "POST"
  std::string url;                 // as sent
  std::string body;                // the request body, its first kKeptBytes (a form: empty)
  std::size_t bodyBytes = 0;       // the whole body's size
  std::vector<std::string> parts;  // the names of a form's parts
  double sentAt = 0;               // scenario seconds of the frame in which the system sent it
  std::int64_t sentFrame = 0;
  bool answered = false;  // the system took its outcome
  platform::io::HttpOutcome outcome = platform::io::HttpOutcome::NetworkError;
  long status = 0;     // the HTTP status (0: none)
  std::string answer;  // the answer's body, its first kKeptBytes
  std::size_t answerBytes = 0;
  std::string error;      // a failure's short text
  double answeredAt = 0;  // scenario seconds of the frame in which the system took the outcome
  std::int64_t answeredFrame = 0;

  // The URL's path ("/lens/v1/business/virelia/service/transfer"), without query.
  std::string Path() const;
  // The body and the answer read as JSON (SimJsonRead).
  SimJsonRead ReadBody() const;
  SimJsonRead ReadAnswer() const;
  // Their values; none when cut or unreadable.
  std::optional<Json> BodyJson() const;
  std::optional<Json> AnswerJson() const;
  // The "service" a signature or transfer body names ("QUOR", "NAVI"); read from the body's start, so a
  // cut body still names it. "" when none.
  std::string Service() const;
  // "success", "http error 404", "network error: <text>"; "in flight" while not answered.
  std::string OutcomeText() const;
};

class SimTraffic : public platform::io::HttpTap {
 public:
  static constexpr std::size_t kKeptBytes = 64 * 1024;

  struct Event {
    bool answer = false;    // false: the request was sent
    std::size_t index = 0;  // into exchanges()
  };

  // HttpTap.
  void Sent(std::uint64_t id, const platform::io::HttpRequest& request) override;
  void Answered(std::uint64_t id, const platform::io::HttpResult& result) override;

  // What happened since the last call, in order, each exchange stamped with `t` and `frame` (the frame just
  // run). Main thread.
  std::vector<Event> Take(double t, std::int64_t frame);
  const std::deque<SimExchange>& exchanges() const { return exchanges_; }

 private:
  struct Pending {
    bool answer = false;
    SimExchange exchange;  // a sent request whole; of an answer only id and outcome
  };
  std::mutex mutex_;
  std::vector<Pending> pending_;
  std::deque<SimExchange> exchanges_;  // main thread
  std::unordered_map<std::uint64_t, std::size_t> byId_;
};

}  // namespace vessa::app
