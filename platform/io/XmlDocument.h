// An XML document over pugixml. Parsing never reads a DTD and never expands entities other than the five
// predefined ones and character references: a DOCTYPE (with any internal subset) is skipped, and other entity
// references stay in the text as written, so a document cannot pull in files or blow up in size.
// Not thread-safe: one owner at a time.
#pragma once

#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io/XmlError.h"

namespace platform::io {

class XmlDocument {
 public:
  XmlDocument() = default;
  XmlDocument(XmlDocument&&) noexcept = default;
  XmlDocument& operator=(XmlDocument&&) noexcept = default;

  // Throws XmlError when the text is not well-formed.
  static XmlDocument Parse(std::string_view text);
  static std::optional<XmlDocument> TryParse(std::string_view text);

  // The document element (empty node when there is none).
  pugi::xml_node root() const { return document_.document_element(); }
  pugi::xml_document& document() { return document_; }
  const pugi::xml_document& document() const { return document_; }

  // The document as text with an XML declaration, indented by `indent` (pugixml's formatting).
  std::string ToString(std::string_view indent = "  ") const;
  // Writes the text atomically (temporary file + rename); false on failure.
  bool Save(const std::filesystem::path& path) const;

 private:
  pugi::xml_document document_;
};

}  // namespace platform::io
