// One part of a multipart/form-data body: a form field or a file, with its own content type.
#pragma once

#include <string>

namespace platform::io {

struct HttpFormPart {
  std::string name;         // the form field name
  std::string data;         // the part's bytes, sent as they are
  std::string contentType;  // e.g. "text/plain; encoding=utf-8", "image/jpeg"; empty: no Content-Type line
  std::string fileName;     // empty: no filename attribute
};

}  // namespace platform::io
