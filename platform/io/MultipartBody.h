// Builds a multipart/form-data body (RFC 7578) from parts in order. Each part has a Content-Disposition line
// with its name (and filename when given), a Content-Type line when the part has one, a blank line and its
// bytes. Thread-safe.
#pragma once

#include <span>
#include <string>

#include "platform/io/HttpFormPart.h"

namespace platform::io {

class MultipartBody {
 public:
  // A fresh random boundary ("vessa-" and 32 hex digits): a collision with the data is out of reach.
  static std::string RandomBoundary();
  static std::string Build(std::span<const HttpFormPart> parts, const std::string& boundary);
  // The Content-Type header value for a body built with `boundary`.
  static std::string ContentType(const std::string& boundary);
};

}  // namespace platform::io
