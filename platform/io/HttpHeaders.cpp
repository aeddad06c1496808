/*
 * Keeps headers in a flat list searched from the front, so order and repeated names survive. Set,
 * Remove and Get all match names through NameEquals.
 */
#include "platform/io/HttpHeaders.h"

#include <algorithm>

namespace platform::io {

bool HttpHeaders::NameEquals(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  // The size test comes first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

void HttpHeaders::Set(std::string name, std::string value) {
  for (auto& entry : entries_) {
    // Only the first match changes: after two Appends of one name, Set leaves the second value
    // standing.
    if (NameEquals(entry.first, name)) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::Append(std::string name, std::string value) {
  entries_.emplace_back(std::move(name), std::move(value));
}

bool HttpHeaders::Remove(std::string_view name) {
  auto removed = std::erase_if(entries_, [&](const Entry& e) { return NameEquals(e.first, name); });
  return removed > 0;
}

std::optional<std::string> HttpHeaders::Get(std::string_view name) const {
  for (const auto& entry : entries_) {
    if (NameEquals(entry.first, name)) return entry.second;
  }
  return std::nullopt;
}

}  // namespace platform::io
