// The JSON writer of the frame-capture file: compact (no white space between tokens), keys in the order
// they are written, and every character of a text outside printable ASCII (32 to 126) written as a "\u"
// escape of four hexadecimal digits — control characters and DEL included, characters beyond the basic
// plane as a pair of surrogates. The quote and the backslash are escaped as \" and \\. Bytes that are not
// valid UTF-8 are written as \ufffd, one for each byte, so the file stays readable.
//
// Threads: any (a plain value).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FrameDataWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The key of the next member of the open object.
  void Key(std::string_view name);
  void String(std::string_view value);
  void Number(std::int64_t value);
  void Bool(bool value);

  const std::string& text() const { return out_; }
  std::string Take() { return std::move(out_); }
  void Reserve(std::size_t bytes) { out_.reserve(bytes); }

  // Appends `value` as a quoted JSON text with the escapes above.
  static void AppendString(std::string& out, std::string_view value);

 private:
  // A comma before every element but the first of the open container; none after a key.
  void Separate();

  std::string out_;
  std::vector<bool> first_;  // per open container: no element written yet
  bool afterKey_ = false;
};
