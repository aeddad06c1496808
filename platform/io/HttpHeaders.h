// Request or response headers in the order they were set. Names compare case-insensitively; setting a name
// again replaces its value in place (the header keeps its first position). Value type, not thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::io {

class HttpHeaders {
 public:
  using Entry = std::pair<std::string, std::string>;

  // Sets `name` to `value`: replaces the value of an existing header of that name, else appends.
  void Set(std::string name, std::string value);
  // Appends without replacing (responses may repeat a name, e.g. Set-Cookie).
  void Append(std::string name, std::string value);
  // Removes every header of that name; answers whether one was there.
  bool Remove(std::string_view name);
  std::optional<std::string> Get(std::string_view name) const;
  bool Has(std::string_view name) const { return Get(name).has_value(); }

  const std::vector<Entry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

  static bool NameEquals(std::string_view a, std::string_view b);

 private:
  std::vector<Entry> entries_;
};

}  // namespace platform::io
