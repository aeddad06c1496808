/*
 * Looks up headers in a recorded request by scanning them in arrival order, so the first of
 * several equal names wins.
 */
#include "standins/cloud/kit/KitRequest.h"

#include <algorithm>

namespace standins::cloud::kit {
namespace {
bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  // The sizes are compared first because std::equal takes its length from `a` alone and would read
  // past a shorter `b`.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}
}  // namespace

std::optional<std::string> KitRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> KitRequest::headerNames() const {
  std::vector<std::string> names;
  for (const auto& entry : headers)
    names.push_back(entry.first);
  return names;
}

}  // namespace standins::cloud::kit
