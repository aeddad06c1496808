// The frame-capture file, written and read back: the debug overlay writes its texts (the user id, image
// times, localisation answers as the service sent them: any bytes) and numbers with its own JSON writer,
// and whoever studies a capture reads the file with a JSON reader. The input is a list of values, each a
// kind byte (text, number or key) and, for a text or a key, a length byte and its bytes.
//
// What must hold: the file is printable ASCII only; it reads back as JSON; every text and key reads back as
// it was written when it was UTF-8, and otherwise as valid UTF-8 where each byte that starts or continues
// no character became U+FFFD; every number reads back to the same 64-bit value.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "platform/io/Json.h"
#include "ui/FrameDataWriter.h"

namespace {

using platform::io::ordered_json;

// `text` as the writer promises to keep it: valid UTF-8 as it is, each other byte as U+FFFD.
std::string AsKept(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;  // of the character starting here; 0: none starts here
    std::uint32_t cp = 0, least = 0;
    if (lead < 0x80) {
      length = 1, cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, cp = lead & 0x07, least = 0x10000;
    }
    if (i + length > text.size()) length = 0;
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (length > 1 && (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) length = 0;
    if (length > 0) {
      out.append(text, i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The values, as an object "k<i>" -> value, and once more in an array; texts also as keys of an object.
  std::vector<std::pair<int, std::string>> texts;  // (index, text) of texts and keys
  std::vector<std::int64_t> numbers;
  FrameDataWriter w;
  w.BeginObject();
  w.Key("values");
  w.BeginArray();
  std::vector<std::string> keys;
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t kind = data[at++] % 3;
    if (kind == 1) {
      std::int64_t n = 0;
      const std::size_t have = std::min<std::size_t>(8, size - at);
      std::memcpy(&n, data + at, have);
      at += have;
      numbers.push_back(n);
      w.Number(n);
      continue;
    }
    const std::size_t length = at < size ? std::min<std::size_t>(data[at], size - at - 1) : 0;
    const std::string text = at < size ? vessa::fuzz::Text(data + at + 1, length) : std::string();
    at += at < size ? length + 1 : 0;
    if (kind == 0) {
      texts.emplace_back(static_cast<int>(texts.size()), text);
      w.String(text);
    } else {
      keys.push_back(text);
    }
  }
  w.EndArray();
  w.Key("keys");
  w.BeginArray();
  for (const std::string& key : keys) {
    w.BeginObject();
    w.Key(key);
    w.Bool(true);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  const std::string& file = w.text();
  for (const char c : file)
    FUZZ_REQUIRE(c >= 32 && c <= 126, "the file is printable ASCII only");
  const auto read = platform::io::Json::TryParse(file);
  FUZZ_REQUIRE(read.has_value(), "the file reads back as JSON");
  const ordered_json& values = read->at("values");
  std::size_t text = 0, number = 0;
  for (const ordered_json& value : values) {
    if (value.is_string()) {
      FUZZ_REQUIRE(text < texts.size() && value.get<std::string>() == AsKept(texts[text].second),
                   "a text reads back as written (its bytes that are no UTF-8 as U+FFFD)");
      ++text;
    } else {
      FUZZ_REQUIRE(value.is_number_integer() && number < numbers.size() &&
                       value.get<std::int64_t>() == numbers[number],
                   "a number reads back to the same value");
      ++number;
    }
  }
  FUZZ_REQUIRE(text == texts.size() && number == numbers.size(), "every value reads back");
  const ordered_json& readKeys = read->at("keys");
  FUZZ_REQUIRE(readKeys.size() == keys.size(), "every key reads back");
  for (std::size_t i = 0; i < keys.size(); ++i)
    FUZZ_REQUIRE(readKeys[i].begin().key() == AsKept(keys[i]), "a key reads back as written");
  return 0;
}
