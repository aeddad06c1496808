// A byte buffer that writes and reads numbers and texts in a fixed layout: integers little-endian,
// floating-point numbers big-endian, texts as a 16-bit byte count then UTF-8, byte blocks as a 32-bit
// count then the bytes. Built empty it writes; built over bytes it reads. Not thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Net {

class ByteBuffer {
 public:
  // Writing mode.
  ByteBuffer();
  // Reading mode over a copy of `data`; a missing array (nullopt) gives writing mode.
  explicit ByteBuffer(std::optional<std::vector<std::uint8_t>> data);

  // Each appends one item; in reading mode (or after Close) they raise std::logic_error.
  void WriteByte(std::uint8_t v);
  void WriteShort(std::uint16_t v);
  void WriteInt(std::int32_t v);
  void WriteLong(std::int64_t v);
  void WriteFloat(float v);
  void WriteDouble(double v);
  // A text whose UTF-8 form exceeds 65535 bytes does not fit the count and raises std::length_error.
  void WriteString(std::string_view utf8);
  void WriteBytes(const std::vector<std::uint8_t>& bytes);

  // Each reads one item at the current position; in writing mode they raise std::logic_error, past the
  // end std::out_of_range.
  std::uint8_t ReadByte();
  std::uint16_t ReadShort();
  std::int32_t ReadInt();
  std::int64_t ReadLong();
  float ReadFloat();
  double ReadDouble();
  std::string ReadString();
  std::vector<std::uint8_t> ReadBytes();

  void Flush() {}
  // Everything written so far.
  std::vector<std::uint8_t> ToBytes() const;
  // Forgets the stream; later reads and writes fail.
  void Close();

 private:
  enum class Mode { Writing, Reading, Closed };
  void RequireWriting() const;
  const std::uint8_t* Take(std::size_t count);
  void PutLittle(std::uint64_t value, int bytes);
  std::uint64_t GetLittle(int bytes);

  Mode mode_;
  std::vector<std::uint8_t> stream_;
  std::size_t position_ = 0;
};

}  // namespace Net
