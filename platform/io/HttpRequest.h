// What to send: method, URL, ordered headers, a raw body or multipart form parts, time-out, and the schemes
// the request may use. A value; HttpClient::Send takes a copy.
#pragma once

#include <string>
#include <vector>

#include "platform/io/HttpFormPart.h"
#include "platform/io/HttpHeaders.h"

namespace platform::io {

enum class HttpMethod { Get, Post };

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  HttpHeaders headers;
  // A POST reaches the server at most once: it goes on a new connection that nothing else uses, since
  // libcurl resends a request on a reused connection that the server closed without answering. A GET may
  // share connections (and be sent again in that case: it changes nothing at the server).
  // POST only. With `parts` empty the body is sent as it is; a POST without a Content-Type header goes out
  // as "application/x-www-form-urlencoded".
  std::string body;
  // POST only. When not empty the body is multipart/form-data built from the parts in order, with a boundary
  // of the client's choosing; the Content-Type header is set to "multipart/form-data; boundary=...".
  std::vector<HttpFormPart> parts;
  // Sends the body with "Transfer-Encoding: chunked" instead of a Content-Length header (default:
  // Content-Length).
  bool chunked = false;
  // Whole-request time-out in seconds (fractions allowed); 0 or less: none, the request waits as long as the
  // server keeps the connection. A time-out ends the request as a network error.
  double timeoutSeconds = 0;
  // http and https are always allowed; file:// only when this is set. Any other scheme is a network error.
  bool allowFileScheme = false;
  // Redirects (3xx with a Location) are followed by default, with every header of the request. Off: the
  // redirect answer is the answer (its status and body), so headers that carry credentials never reach an
  // address the caller did not choose.
  bool followRedirects = true;

  static HttpRequest Get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
  }
  static HttpRequest Post(std::string url, std::string body) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = std::move(url);
    r.body = std::move(body);
    return r;
  }
  static HttpRequest PostForm(std::string url, std::vector<HttpFormPart> parts) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = std::move(url);
    r.parts = std::move(parts);
    return r;
  }
};

}  // namespace platform::io
