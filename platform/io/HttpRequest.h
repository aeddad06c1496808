// What to send: method, URL, ordered headers, a raw body or multipart form parts, time-out, and the schemes
// the request may use. A value; HttpClient::Send takes a copy.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/io/HttpFormPart.h"
#include "platform/io/HttpHeaders.h"

namespace platform::io {

enum class HttpMethod { Get, Post };

struct HttpRequest {
  // The most body bytes a service's answer brings: JSON and XML answers of a few kilobytes, a resource list
  // or a point-of-interest list of a few hundred, with room to spare.
  static constexpr std::size_t kAnswerBodyLimit = std::size_t{8} << 20;
  // The most body bytes a downloaded file brings: content bundles with their textures and meshes, pictures,
  // audio, model and recognition files. It is kept in memory whole before it is checked and stored.
  static constexpr std::size_t kDownloadBodyLimit = std::size_t{256} << 20;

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
  // An answer whose body passes this many bytes (announced by its Content-Length or as it arrives) ends
  // the request as the network error "Answer too large: ...", and what arrived is dropped: a peer that
  // sends a body without end cannot take the app's memory.
  std::size_t maxBodyBytes = kAnswerBodyLimit;

  static HttpRequest Get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
  }
  // A GET of a file to keep (content, a picture, a model): the download limit instead of an answer's.
  static HttpRequest Download(std::string url) {
    HttpRequest r = Get(std::move(url));
    r.maxBodyBytes = kDownloadBodyLimit;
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
