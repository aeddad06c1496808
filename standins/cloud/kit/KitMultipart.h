// Reads a multipart/form-data body back into its parts, in order, with their own headers: what the cloud
// stand-ins and tests use to check a form as the client sent it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standins::cloud::kit {

struct KitFormPart {
  std::string name;
  std::string fileName;     // empty when the part has no filename
  std::string contentType;  // empty when the part has no Content-Type line
  std::string data;
};

class KitMultipart {
 public:
  // The boundary from a Content-Type header value ("multipart/form-data; boundary=..."), or none.
  static std::optional<std::string> Boundary(std::string_view contentType);
  // The parts of `body`; none when it is not a well-formed multipart body with that boundary.
  static std::optional<std::vector<KitFormPart>> Parse(std::string_view body, std::string_view boundary);
  // Both steps from a request's Content-Type and body.
  static std::optional<std::vector<KitFormPart>> ParseRequest(std::string_view contentType,
                                                              std::string_view body);
};

}  // namespace standins::cloud::kit
