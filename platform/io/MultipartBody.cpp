/*
 * Builds the text of a multipart form upload in memory and the header value that announces it. A
 * caller draws one boundary and passes the same string to Build and ContentType, because the
 * receiver splits the body by the boundary named in the header. The methods share no state, and
 * Build takes the boundary as given without searching the data for it.
 */
#include "platform/io/MultipartBody.h"

#include <random>

namespace platform::io {
namespace {

// Quotes and line breaks would break the header line; they are escaped as browsers do.
std::string QuotedParameter(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string MultipartBody::RandomBoundary() {
  // Process-wide: each thread's source of boundaries, which only need to differ from the body.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string boundary = "vessa-";
  for (int i = 0; i < 32; ++i)
    boundary.push_back(kDigits[generator() & 15]);
  return boundary;
}

std::string MultipartBody::Build(std::span<const HttpFormPart> parts, const std::string& boundary) {
  // Only a reservation to avoid regrowth: file names are not counted, and the string still grows
  // if the estimate is short.
  std::size_t size = boundary.size() + 8;
  for (const auto& part : parts)
    size += part.data.size() + part.name.size() + part.contentType.size() + 128;
  std::string body;
  body.reserve(size);
  for (const auto& part : parts) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + QuotedParameter(part.name) + "\"";
    if (!part.fileName.empty()) body += "; filename=\"" + QuotedParameter(part.fileName) + "\"";
    body += "\r\n";
    if (!part.contentType.empty()) body += "Content-Type: " + part.contentType + "\r\n";
    body += "\r\n";
    body += part.data;
    body += "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return body;
}

std::string MultipartBody::ContentType(const std::string& boundary) {
  return "multipart/form-data; boundary=" + boundary;
}

}  // namespace platform::io
