// The little-endian fields of the stand-in engine's small binary formats: appending a 32-bit field, and a
// bounds-checked reader over untrusted bytes. Header-only, no dependencies beyond the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace standin::trevane {

inline void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads fields front to back; a read past the end fails and leaves the position where it was.
class LittleEndianReader {
 public:
  LittleEndianReader(const uint8_t* data, size_t size, size_t at) : data_(data), size_(size), at_(at) {}

  bool Read32(uint32_t* v) {
    if (size_ - at_ < 4) return false;
    *v = 0;
    for (size_t i = 0; i < 4; ++i)
      *v |= static_cast<uint32_t>(data_[at_ + i]) << (8 * i);
    at_ += 4;
    return true;
  }

  bool ReadText(uint32_t length, std::string* text) {
    if (size_ - at_ < length) return false;
    text->assign(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return true;
  }

  bool AtEnd() const { return at_ == size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_;
};

}  // namespace standin::trevane
