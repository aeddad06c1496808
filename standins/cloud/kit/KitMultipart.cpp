/*
 * Splits a multipart/form-data body into its parts. ParseRequest takes the boundary from the
 * Content-Type and hands it to Parse, which walks from delimiter to delimiter and copies out each
 * part's names, type and data. The result is all or nothing: a malformed spot gives none, even
 * when earlier parts were read.
 */
#include "standins/cloud/kit/KitMultipart.h"

#include <algorithm>

namespace standins::cloud::kit {
namespace {

// Changes ASCII letters only and keeps the length, so an offset found in the result also fits the
// original text.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// Value of `key="..."` (or unquoted) in a header parameter list.
std::string Parameter(std::string_view header, std::string_view key) {
  // The search runs on the lowered copy, but the value is cut from the original, which keeps the
  // case of boundaries and file names. The leading ";" in the needle stops "name=" from matching
  // inside "filename=". `key` must be given in lower case.
  std::string lower = Lower(header);
  std::string needle = "; " + std::string(key) + "=";
  auto at = lower.find(needle);
  if (at == std::string::npos) {
    needle = ";" + std::string(key) + "=";
    at = lower.find(needle);
    if (at == std::string::npos) return "";
  }
  std::string_view rest = header.substr(at + needle.size());
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find('"')));
  }
  return std::string(Trim(rest.substr(0, rest.find(';'))));
}

}  // namespace

std::optional<std::string> KitMultipart::Boundary(std::string_view contentType) {
  if (!Lower(contentType).starts_with("multipart/form-data")) return std::nullopt;
  std::string boundary = Parameter(contentType, "boundary");
  if (boundary.empty()) return std::nullopt;
  return boundary;
}

std::optional<std::vector<KitFormPart>> KitMultipart::Parse(std::string_view body,
                                                            std::string_view boundary) {
  const std::string delimiter = "--" + std::string(boundary);
  // The body has to open with the delimiter; text ahead of the first one is not skipped.
  if (!body.starts_with(delimiter)) return std::nullopt;
  std::vector<KitFormPart> parts;
  std::size_t at = delimiter.size();
  for (;;) {
    // `at` stands just behind a delimiter: "--" ends the form, a line break starts another part,
    // and a body cut off here gives none.
    if (body.substr(at, 2) == "--") return parts;  // closing delimiter
    if (body.substr(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    auto headersEnd = body.find("\r\n\r\n", at);
    if (headersEnd == std::string_view::npos) return std::nullopt;
    KitFormPart part;
    std::string_view headers = body.substr(at, headersEnd - at);
    while (!headers.empty()) {
      auto lineEnd = headers.find("\r\n");
      std::string_view line = headers.substr(0, lineEnd);
      headers = lineEnd == std::string_view::npos ? std::string_view{} : headers.substr(lineEnd + 2);
      auto colon = line.find(':');
      if (colon == std::string_view::npos) return std::nullopt;
      std::string name = Lower(Trim(line.substr(0, colon)));
      std::string_view value = Trim(line.substr(colon + 1));
      if (name == "content-disposition") {
        part.name = Parameter(value, "name");
        part.fileName = Parameter(value, "filename");
      } else if (name == "content-type") {
        part.contentType = std::string(value);
      }
    }
    std::size_t dataStart = headersEnd + 4;
    // The line break before a delimiter belongs to the delimiter, not to the data. With boundary
    // "B" and data starting at 49, "hi" fills 49 and 50, `next` is 51 and `at` becomes 51 + 2 + 3
    // = 56.
    auto next = body.find("\r\n" + delimiter, dataStart);
    if (next == std::string_view::npos) return std::nullopt;
    part.data = std::string(body.substr(dataStart, next - dataStart));
    parts.push_back(std::move(part));
    at = next + 2 + delimiter.size();
  }
}

std::optional<std::vector<KitFormPart>> KitMultipart::ParseRequest(std::string_view contentType,
                                                                   std::string_view body) {
  auto boundary = Boundary(contentType);
  if (!boundary) return std::nullopt;
  return Parse(body, *boundary);
}

}  // namespace standins::cloud::kit
