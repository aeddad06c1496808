// One request as the cloud kit received it: request line, headers in the order they came (names as sent)
// and the body (de-chunked when it came chunked). A value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standins::cloud::kit {

struct KitRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // as in the request line: path and query
  std::string path;    // the target without the query
  std::string query;   // after "?", without it; empty when none
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool chunked = false;  // the body came with Transfer-Encoding: chunked

  // The first header of that name (case-insensitive), or none.
  std::optional<std::string> header(std::string_view name) const;
  // Every header name in order, for order checks.
  std::vector<std::string> headerNames() const;
};

}  // namespace standins::cloud::kit
