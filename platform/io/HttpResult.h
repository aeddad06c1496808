// How a request ended: exactly one of a network error (no whole HTTP answer: refused, unreachable,
// time-out, aborted, scheme not allowed, not sent because a header name or value holds CR, LF or NUL, or an
// answer body past the request's limit), an HTTP error (the server answered with status >= 400; the body
// is kept) or success (status below 400 and the body). A value.
#pragma once

#include <string>

#include "platform/io/HttpHeaders.h"

namespace platform::io {

enum class HttpOutcome { NetworkError, HttpError, Success };

struct HttpResult {
  HttpOutcome outcome = HttpOutcome::NetworkError;
  // The HTTP status of the answer; 0 when there was none (network errors before an answer, file:// reads).
  // An answer cut off at its body limit keeps the status it began with.
  long status = 0;
  // The response body (bytes as received; text callers take it as UTF-8). Kept for HTTP errors too.
  std::string body;
  // The short description of a failure: for network errors libcurl's text of the error ("Couldn't connect to
  // server", "Timeout was reached") or "Request aborted" / "Request aborted: client shut down"; for HTTP
  // errors the status line ("HTTP/1.1 404 Not Found"); for a refused header "Bad header \"<name>\": ..."
  // (the value is not shown); for a body past the limit "Answer too large: ..." with the limit in bytes
  // (the body is then empty). Empty on success.
  std::string error;
  // Longer detail of a network error when libcurl gave one (addresses, ports); may be empty.
  std::string detail;
  HttpHeaders responseHeaders;

  bool succeeded() const { return outcome == HttpOutcome::Success; }
  bool isNetworkError() const { return outcome == HttpOutcome::NetworkError; }
  bool isHttpError() const { return outcome == HttpOutcome::HttpError; }
};

}  // namespace platform::io
