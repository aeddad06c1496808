/*
 * Serves connections with httplib while keeping the raw bytes of each request.
 * process_and_close_socket puts a recording stream under httplib and publishes it in the
 * thread-local `current`; httplib parses the request and calls Handle on the same thread, which
 * rebuilds a KitRequest from those bytes and asks CloudKit::Serve for the answer. Handle then
 * sends the body whole, paused part-way or without end. The streamed forms run after Handle has
 * returned, so they share ownership of the body.
 */
#include "standins/cloud/kit/KitServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "standins/cloud/kit/CloudKit.h"
#include "standins/cloud/kit/KitSocketStream.h"

namespace standins::cloud::kit {
namespace {

// The connection being served on this server thread (httplib calls the handler on the thread that reads).
// Process-wide: each server thread's connection, set and put back around the handler call.
thread_local KitSocketStream* current = nullptr;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Decodes a chunked body; stops at the last chunk (trailers are ignored).
std::string Dechunk(std::string_view raw) {
  // For "4\r\nabcd\r\n0\r\n\r\n" the first round reads size 4, appends "abcd" and drops 4 + 2
  // characters; size 0 then ends the loop. An unreadable size also ends it, keeping what was
  // decoded so far.
  std::string out;
  while (!raw.empty()) {
    auto lineEnd = raw.find("\r\n");
    if (lineEnd == std::string_view::npos) break;
    std::string_view sizeText = raw.substr(0, lineEnd);
    sizeText = sizeText.substr(0, sizeText.find(';'));
    std::size_t size = 0;
    auto [ptr, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size, 16);
    if (ec != std::errc() || size == 0) break;
    raw.remove_prefix(lineEnd + 2);
    // substr stops at the end of the input, so a chunk cut short adds just the bytes that came.
    out.append(raw.substr(0, size));
    raw.remove_prefix(std::min(raw.size(), size + 2));
  }
  return out;
}

// Works from the raw bytes because httplib's parsed header map does not keep the arrival order.
// The parsed request supplies the method, and stands in for a target or body the raw text does not
// yield.
KitRequest FromRaw(std::string_view raw, const httplib::Request& parsed) {
  KitRequest request;
  request.method = parsed.method;
  auto headerEnd = raw.find("\r\n\r\n");
  std::string_view head = raw.substr(0, headerEnd);
  auto firstLineEnd = head.find("\r\n");
  std::string_view requestLine = head.substr(0, firstLineEnd);
  // "METHOD target HTTP/1.1"
  auto firstSpace = requestLine.find(' ');
  auto lastSpace = requestLine.rfind(' ');
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
  // 4, "/a?b=1", later split into "/a" and "b=1". With fewer than two spaces the parsed target is
  // used.
  if (firstSpace != std::string_view::npos && lastSpace > firstSpace) {
    request.target = std::string(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1));
  } else {
    request.target = parsed.target;
  }
  auto question = request.target.find('?');
  request.path = request.target.substr(0, question);
  if (question != std::string::npos) request.query = request.target.substr(question + 1);

  std::string_view lines = firstLineEnd == std::string_view::npos ? "" : head.substr(firstLineEnd + 2);
  while (!lines.empty()) {
    auto end = lines.find("\r\n");
    std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 2);
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    request.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                 std::string(Trim(line.substr(colon + 1))));
  }

  std::string_view body = headerEnd == std::string_view::npos ? "" : raw.substr(headerEnd + 4);
  auto encoding = request.header("Transfer-Encoding");
  // Chunked is tested first, so it takes precedence when a Content-Length is present too.
  if (encoding && Lower(*encoding).find("chunked") != std::string::npos) {
    request.chunked = true;
    request.body = Dechunk(body);
  } else if (auto length = request.header("Content-Length")) {
    // Stays 0 when the length is not a number, which leaves the body empty.
    std::size_t size = 0;
    std::from_chars(length->data(), length->data() + length->size(), size);
    request.body = std::string(body.substr(0, size));
  } else {
    request.body = parsed.body;
  }
  return request;
}

}  // namespace

KitServer::KitServer(CloudKit& kit) : kit_(kit) {
  auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    Handle(request, response);
  };
  // Every path goes to Handle; choosing by path is left to the kit's own handler table.
  Get(".*", handler);
  Post(".*", handler);
  Put(".*", handler);
  Delete(".*", handler);
  Patch(".*", handler);
  Options(".*", handler);
}

bool KitServer::process_and_close_socket(::socket_t socket) {
  KitSocketStream stream(socket, 10000);
  current = &stream;
  bool ok = true;
  for (bool more = true; more;) {
    stream.BeginRequest();
    // Read once per round, so that what httplib is told about closing and the wait below follow
    // the same setting even if KeepConnections is called meanwhile.
    const bool keep = kit_.keepsConnections();
    bool closed = false;
    ok = process_request(stream, !keep, closed, [](httplib::Request&) {});
    // An idle kept-alive connection waits for the client's next request in short steps, so that stopping
    // the kit never waits out the idle time.
    more = false;
    for (int waited = 0; ok && keep && !closed && !stream.dropped() && kit_.running() && !more &&
                         waited < CloudKit::kKeepAliveIdleMilliseconds;
         waited += 50)
      more = stream.WaitForMore(50);
  }
  // The stream is about to go out of scope, and this thread may serve another connection later.
  current = nullptr;
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
  return ok;
}

void KitServer::Handle(const httplib::Request& parsed, httplib::Response& response) {
  KitSocketStream* stream = current;
  KitRequest request = stream ? FromRaw(stream->received(), parsed) : KitRequest{};
  KitResponse answer;
  if (!kit_.Serve(request, answer)) {
    // A dropped stream also ends the keep-alive loop of this connection.
    if (stream) stream->Drop();
    return;
  }
  response.status = answer.status;
  for (const auto& [name, value] : answer.headers)
    response.set_header(name, value);
  // An endless answer with an empty piece is sent as an ordinary one, since repeating nothing
  // would make no progress.
  if (answer.endless && !answer.body.empty()) {
    auto piece = std::make_shared<const std::string>(std::move(answer.body));
    CloudKit* kit = &kit_;
    // Each call sends one piece; the answer ends only when a write fails (the client went away) or the kit
    // stops.
    auto more = [kit, piece](std::size_t, httplib::DataSink& sink) {
      return kit->running() && sink.write(piece->data(), piece->size());
    };
    if (answer.announcedLength > 0) {
      response.set_content_provider(
          static_cast<std::size_t>(answer.announcedLength), answer.contentType,
          [more](std::size_t offset, std::size_t, httplib::DataSink& sink) { return more(offset, sink); });
    } else {
      response.set_chunked_content_provider(answer.contentType, more);
    }
    return;
  }
  // No pause is possible when the whole body fits before the pause point.
  if (answer.pauseSeconds <= 0 || answer.pauseAfterBytes >= answer.body.size()) {
    response.set_content(answer.body, answer.contentType);
    return;
  }
  auto body = std::make_shared<const std::string>(std::move(answer.body));
  auto paused = std::make_shared<bool>(false);
  const std::size_t pauseAt = answer.pauseAfterBytes;
  const double seconds = answer.pauseSeconds;
  CloudKit* kit = &kit_;
  response.set_content_provider(
      body->size(), answer.contentType,
      [kit, body, paused, pauseAt, seconds](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // httplib calls this again with a higher offset until the whole length is written. With 10
        // bytes and pauseAt 4, the first call writes 0 to 3; the second starts at 4, waits once
        // and writes the other 6. The shared flag keeps later calls from waiting again.
        if (offset >= pauseAt && !*paused) {
          *paused = true;
          // False means the kit is stopping: the transfer is abandoned and the rest is not sent.
          if (!kit->Delay(seconds)) return false;
        }
        std::size_t end = offset < pauseAt ? std::min(pauseAt, offset + length) : offset + length;
        end = std::min(end, body->size());
        return sink.write(body->data() + offset, end - offset);
      });
}

}  // namespace standins::cloud::kit
