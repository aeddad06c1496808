/*
 * Encodes values into a byte vector and decodes them back, with the mode fixed at construction
 * deciding which half works until Close ends both. Writers append at the end of stream_ once
 * RequireWriting has passed, integers and length counts going through PutLittle. Readers get their
 * bytes from Take, which checks mode and bounds and moves position_ forward. No type tags are
 * stored, so items must be read in the order and with the widths they were written.
 */
#include "foundation/ByteBuffer.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace Net {

ByteBuffer::ByteBuffer() : mode_(Mode::Writing) {}

// An array that is present but empty still selects reading mode, and the first read of a number
// then throws.
ByteBuffer::ByteBuffer(std::optional<std::vector<std::uint8_t>> data)
    : mode_(data ? Mode::Reading : Mode::Writing),
      stream_(data ? std::move(*data) : std::vector<std::uint8_t>{}) {}

void ByteBuffer::RequireWriting() const {
  if (mode_ != Mode::Writing)
    throw std::logic_error("ByteBuffer: no writer (the buffer is not in writing mode)");
}

// The pointer looks into stream_ itself, so callers decode or copy from it before the buffer is
// closed.
const std::uint8_t* ByteBuffer::Take(std::size_t count) {
  if (mode_ != Mode::Reading)
    throw std::logic_error("ByteBuffer: no reader (the buffer is not in reading mode)");
  // position_ never exceeds the size, so this subtraction cannot wrap, whereas position_ + count
  // could for a huge count.
  if (stream_.size() - position_ < count) throw std::out_of_range("ByteBuffer: read past the end");
  const std::uint8_t* p = stream_.data() + position_;
  position_ += count;
  return p;
}

void ByteBuffer::PutLittle(std::uint64_t value, int bytes) {
  RequireWriting();
  for (int i = 0; i < bytes; ++i)
    stream_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t ByteBuffer::GetLittle(int bytes) {
  const std::uint8_t* p = Take(static_cast<std::size_t>(bytes));
  std::uint64_t value = 0;
  // Each byte is widened before the shift, since shifting a promoted int by 32 or more is
  // undefined.
  for (int i = 0; i < bytes; ++i)
    value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return value;
}

void ByteBuffer::WriteByte(std::uint8_t v) {
  PutLittle(v, 1);
}
void ByteBuffer::WriteShort(std::uint16_t v) {
  PutLittle(v, 2);
}
void ByteBuffer::WriteInt(std::int32_t v) {
  PutLittle(static_cast<std::uint32_t>(v), 4);
}
void ByteBuffer::WriteLong(std::int64_t v) {
  PutLittle(static_cast<std::uint64_t>(v), 8);
}

// Floating-point numbers travel big-endian: the little-endian bytes in reverse order.
void ByteBuffer::WriteFloat(float v) {
  RequireWriting();
  auto bits = std::bit_cast<std::uint32_t>(v);
  // Highest byte first: 1.0f has the bits 0x3F800000 and is stored as 3F 80 00 00.
  for (int i = 3; i >= 0; --i)
    stream_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void ByteBuffer::WriteDouble(double v) {
  RequireWriting();
  auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 7; i >= 0; --i)
    stream_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void ByteBuffer::WriteString(std::string_view utf8) {
  RequireWriting();
  // Checked before anything is appended, so an oversized text leaves the stream unchanged.
  if (utf8.size() > 0xFFFF)
    throw std::length_error("ByteBuffer: a text of more than 65535 bytes does not fit");
  PutLittle(utf8.size(), 2);
  stream_.insert(stream_.end(), utf8.begin(), utf8.end());
}

void ByteBuffer::WriteBytes(const std::vector<std::uint8_t>& bytes) {
  RequireWriting();
  // The limit is the largest count ReadBytes accepts, as it reads the count as a signed int.
  if (bytes.size() > 0x7FFFFFFF)
    throw std::length_error("ByteBuffer: a byte block of more than 2^31-1 bytes");
  PutLittle(bytes.size(), 4);
  stream_.insert(stream_.end(), bytes.begin(), bytes.end());
}

std::uint8_t ByteBuffer::ReadByte() {
  return static_cast<std::uint8_t>(GetLittle(1));
}
std::uint16_t ByteBuffer::ReadShort() {
  return static_cast<std::uint16_t>(GetLittle(2));
}
std::int32_t ByteBuffer::ReadInt() {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLittle(4)));
}
std::int64_t ByteBuffer::ReadLong() {
  return static_cast<std::int64_t>(GetLittle(8));
}

float ByteBuffer::ReadFloat() {
  const std::uint8_t* p = Take(4);
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits = (bits << 8) | p[i];
  return std::bit_cast<float>(bits);
}

double ByteBuffer::ReadDouble() {
  const std::uint8_t* p = Take(8);
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits = (bits << 8) | p[i];
  return std::bit_cast<double>(bits);
}

std::string ByteBuffer::ReadString() {
  auto count = static_cast<std::size_t>(GetLittle(2));
  // The count is already consumed here, so a cut-off text throws with position_ two bytes further
  // on.
  const std::uint8_t* p = Take(count);
  return std::string(reinterpret_cast<const char*>(p), count);
}

std::vector<std::uint8_t> ByteBuffer::ReadBytes() {
  std::int32_t count = ReadInt();
  if (count < 0) throw std::out_of_range("ByteBuffer: negative byte count");
  // Take checks the count against the remaining bytes before the vector is allocated.
  const std::uint8_t* p = Take(static_cast<std::size_t>(count));
  return std::vector<std::uint8_t>(p, p + count);
}

// In reading mode this returns the whole input, however much has been read.
std::vector<std::uint8_t> ByteBuffer::ToBytes() const {
  if (mode_ == Mode::Closed) throw std::logic_error("ByteBuffer: closed");
  return stream_;
}

void ByteBuffer::Close() {
  mode_ = Mode::Closed;
  stream_.clear();
  stream_.shrink_to_fit();
  position_ = 0;
}

}  // namespace Net
