// What a scripted handler of the cloud kit answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace standins::cloud::kit {

struct KitResponse {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers, in order
  // Sends the first `pauseAfterBytes` bytes of the body, then waits `pauseSeconds` (real time, cut short
  // when the kit stops) before the rest: a download caught half-way. 0 seconds: the whole body at once.
  double pauseSeconds = 0;
  std::size_t pauseAfterBytes = 0;
  // Sends `body` again and again without end, until the client closes the connection or the kit stops: a
  // peer whose answer never ends. Chunked, unless `announcedLength` (not 0) is sent as its Content-Length.
  bool endless = false;
  std::uint64_t announcedLength = 0;

  static KitResponse Text(std::string body, int status = 200) {
    KitResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
  }
  // An answer of `piece` repeated without end (see `endless`).
  static KitResponse Endless(std::string piece, std::uint64_t announcedLength = 0, int status = 200) {
    KitResponse r = Text(std::move(piece), status);
    r.endless = true;
    r.announcedLength = announcedLength;
    return r;
  }
  static KitResponse Json(std::string body, int status = 200) {
    KitResponse r = Text(std::move(body), status);
    r.contentType = "application/json";
    return r;
  }
};

}  // namespace standins::cloud::kit
