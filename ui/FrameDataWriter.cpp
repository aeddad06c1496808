/*
 * Builds compact JSON by appending tokens to one string. Whatever starts an element calls Separate
 * first, which reads the innermost open container's flag to decide whether a comma is due. Key
 * sets a second flag, so the value after it gets no comma. The caller has to pair Begin and End
 * calls and to put a key before a member's value, because the nesting is not checked here.
 */
#include "ui/FrameDataWriter.h"

#include <charconv>

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendEscape(std::string& out, std::uint32_t unit) {
  const char escape[6] = {'\\',
                          'u',
                          kHex[(unit >> 12) & 0xF],
                          kHex[(unit >> 8) & 0xF],
                          kHex[(unit >> 4) & 0xF],
                          kHex[unit & 0xF]};
  out.append(escape, 6);
}

// The code point of the UTF-8 sequence at `text[i]`, with its length in `length`; 0xFFFD with length 1
// for a byte that starts no valid sequence (overlong forms and surrogates included).
std::uint32_t Decode(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  length = 1;
  std::size_t need = 0;
  std::uint32_t cp = 0;
  std::uint32_t min = 0;
  // 0xC0 and 0xC1 could start nothing but overlong forms, and a lead above 0xF4 would pass
  // 0x10FFFF, so they fall through to 0xFFFD.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    return 0xFFFD;
  }
  if (i + need >= text.size()) return 0xFFFD;  // cut off at the end
  for (std::size_t k = 1; k <= need; ++k) {
    const unsigned char c = byte(i + k);
    if ((c & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (c & 0x3F);
  }
  // `min` is the smallest code point that needs this many bytes: E0 80 80 decodes to 0, below
  // 0x800, and is refused. `length` is still 1 here, so the caller goes on with the very next
  // byte.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  length = need + 1;
  return cp;
}

}  // namespace

void FrameDataWriter::AppendString(std::string& out, std::string_view value) {
  out.push_back('"');
  std::size_t run = 0;  // start of the pending run of bytes written as they are
  for (std::size_t i = 0; i < value.size();) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c >= 32 && c <= 126 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    // The plain bytes gathered so far must go out before the escape; `run` then restarts behind
    // the escaped character.
    out.append(value.data() + run, i - run);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
      ++i;
    } else if (c < 0x80) {
      AppendEscape(out, c);  // control characters and DEL
      ++i;
    } else {
      std::size_t length = 1;
      const std::uint32_t cp = Decode(value, i, length);
      if (cp >= 0x10000) {
        const std::uint32_t v = cp - 0x10000;
        AppendEscape(out, 0xD800 + (v >> 10));
        AppendEscape(out, 0xDC00 + (v & 0x3FF));
      } else {
        AppendEscape(out, cp);
      }
      i += length;
    }
    run = i;
  }
  out.append(value.data() + run, value.size() - run);
  out.push_back('"');
}

void FrameDataWriter::Separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // An empty stack means a top-level value, which takes no comma.
  if (first_.empty()) return;
  if (first_.back())
    first_.back() = false;
  else
    out_.push_back(',');
}

void FrameDataWriter::BeginObject() {
  Separate();
  out_.push_back('{');
  // Pushed after Separate, which has to work on the enclosing container's flag and not on the new
  // one.
  first_.push_back(true);
}

void FrameDataWriter::EndObject() {
  out_.push_back('}');
  first_.pop_back();
}

void FrameDataWriter::BeginArray() {
  Separate();
  out_.push_back('[');
  first_.push_back(true);
}

void FrameDataWriter::EndArray() {
  out_.push_back(']');
  first_.pop_back();
}

void FrameDataWriter::Key(std::string_view name) {
  Separate();
  AppendString(out_, name);
  out_.push_back(':');
  afterKey_ = true;
}

void FrameDataWriter::String(std::string_view value) {
  Separate();
  AppendString(out_, value);
}

void FrameDataWriter::Number(std::int64_t value) {
  Separate();
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;  // 24 characters hold every 64-bit value
  out_.append(digits, end);
}

void FrameDataWriter::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
}
