/*
 * Loads XML text into a pugixml tree and writes the tree back as text or to a file. Parse and
 * TryParse use the same flags and treat the input as UTF-8, differing only in whether failure
 * throws or returns none.
 */
#include "platform/io/XmlDocument.h"

#include <sstream>

#include "platform/io/Files.h"

namespace platform::io {
namespace {
// Default parsing minus nothing that reads a DTD: parse_doctype is off, so a DOCTYPE is skipped whole.
constexpr unsigned kParseFlags = pugi::parse_default;
}  // namespace

XmlDocument XmlDocument::Parse(std::string_view text) {
  XmlDocument doc;
  // load_buffer works on its own copy, so the text may go away afterwards. Empty text fails too,
  // as it has no document element.
  pugi::xml_parse_result result =
      doc.document_.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
  if (!result) {
    throw XmlError(std::string("XML parse error: ") + result.description() + " at offset " +
                   std::to_string(result.offset));
  }
  return doc;
}

std::optional<XmlDocument> XmlDocument::TryParse(std::string_view text) {
  XmlDocument doc;
  if (!doc.document_.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8)) {
    return std::nullopt;
  }
  return doc;
}

std::string XmlDocument::ToString(std::string_view indent) const {
  std::ostringstream out;
  // The view need not end in a null character, so it is copied into a string first.
  document_.save(out, std::string(indent).c_str(), pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

bool XmlDocument::Save(const std::filesystem::path& path) const {
  return Files::WriteAtomically(path, ToString());
}

}  // namespace platform::io
