// A raw asset of a content bundle (a text file, a data table): its bytes as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::io {

struct BundleBytes {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::string_view text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

}  // namespace platform::io
