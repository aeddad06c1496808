/*
 * Serves content by relative path from three layers: removed paths hide everything, files in
 * memory come next, and the folder is last. Every request goes through Serve, since no fixed
 * routes are registered; Serve looks the path up with Read and falls back to a generated manifest
 * for the manifest path. ManifestXml walks the same layers through ListLocked. Read and ListLocked
 * expect the caller to hold mutex_.
 */
#include "standins/cloud/content/ContentServer.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "platform/io/Files.h"
#include "platform/io/Md5.h"
#include "platform/io/XmlDocument.h"

namespace standins::cloud::content {
namespace fs = std::filesystem;

namespace {

bool SafeRelative(const std::string& relative) {
  // A leading slash has to be refused because joining root_ with an absolute path would drop
  // root_. Below, whole segments are compared: "a/..b" passes, "a/../b" does not.
  if (relative.empty() || relative.front() == '/') return false;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string segment = relative.substr(start, end - start);
    if (segment == ".." || segment == ".") return false;
    start = end + 1;
  }
  return true;
}

// Percent-decodes a request path ("%20" -> " ").
std::string Decode(const std::string& path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Two characters must follow the sign: in "a%20b" the digits "20" become a blank and the loop
    // goes on at "b". A "%" too near the end is copied as it is.
    if (path[i] == '%' && i + 2 < path.size()) {
      out += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += path[i];
    }
  }
  return out;
}

}  // namespace

ContentServer::ContentServer(fs::path root) : root_(std::move(root)) {
  kit_.OnUnmatched([this](const kit::KitRequest& request) { return Serve(request); });
}

ContentServer::~ContentServer() {
  Stop();
}

void ContentServer::Start(int port) {
  kit_.Start(port);
}

void ContentServer::Stop() {
  kit_.Stop();
}

void ContentServer::Put(const std::string& relative, std::string bytes) {
  std::lock_guard lock(mutex_);
  memory_[relative] = std::move(bytes);
  // Undoes an earlier Remove, which would otherwise keep hiding the new bytes. Repeated removals
  // leave duplicates in the list, and this erases all of them.
  removed_.erase(std::remove(removed_.begin(), removed_.end(), relative), removed_.end());
}

void ContentServer::Remove(const std::string& relative) {
  std::lock_guard lock(mutex_);
  memory_.erase(relative);
  removed_.push_back(relative);
}

void ContentServer::SetTimestamp(const std::string& relative, std::string timestamp) {
  std::lock_guard lock(mutex_);
  timestamps_[relative] = std::move(timestamp);
}

std::size_t ContentServer::RequestCount(const std::string& relative) const {
  std::size_t n = 0;
  for (const auto& request : kit_.requests()) {
    // Decoded as in Serve, so a request for "/a%20b.png" counts for "a b.png".
    if (Decode(request.path) == "/" + relative) ++n;
  }
  return n;
}

std::string ContentServer::ContentType(const std::string& relative) {
  const auto dot = relative.find_last_of('.');
  const std::string ext = dot == std::string::npos ? "" : relative.substr(dot + 1);
  if (ext == "json") return "application/json";
  if (ext == "xml") return "application/xml";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "mp3") return "audio/mpeg";
  if (ext == "wav") return "audio/wav";
  if (ext == "mp4") return "video/mp4";
  if (ext == "txt") return "text/plain";
  return "application/octet-stream";
}

std::optional<std::string> ContentServer::Read(const std::string& relative) const {
  if (!SafeRelative(relative)) return std::nullopt;
  if (std::find(removed_.begin(), removed_.end(), relative) != removed_.end()) return std::nullopt;
  if (auto it = memory_.find(relative); it != memory_.end()) return it->second;
  if (root_.empty()) return std::nullopt;
  const fs::path file = root_ / relative;
  if (!platform::io::Files::IsRegularFile(file)) return std::nullopt;
  return platform::io::Files::ReadText(file);
}

std::vector<std::string> ContentServer::ListLocked() const {
  // The set merges a path present both in memory and in the folder, and its sorting gives the
  // manifest a stable order.
  std::set<std::string> paths;
  std::error_code ec;
  if (!root_.empty() && fs::is_directory(root_, ec)) {
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file()) paths.insert(fs::relative(it->path(), root_).generic_string());
    }
  }
  for (const auto& [path, bytes] : memory_)
    paths.insert(path);
  for (const auto& path : removed_)
    paths.erase(path);
  // The manifest must not list itself, even when the folder holds one.
  paths.erase(kManifestPath);
  return {paths.begin(), paths.end()};
}

std::string ContentServer::ManifestXml() const {
  std::lock_guard lock(mutex_);
  platform::io::XmlDocument document;
  pugi::xml_node data = document.document().append_child("data");
  for (const auto& path : ListLocked()) {
    std::string timestamp;
    if (auto it = timestamps_.find(path); it != timestamps_.end()) {
      timestamp = it->second;
    } else if (auto bytes = Read(path)) {
      // Eight digest bytes give 16 hex digits, so the timestamp follows the content: putting
      // different bytes changes it without a call of SetTimestamp.
      timestamp = platform::io::Md5::Hex(platform::io::Md5::Of(*bytes), 0, 8);
    }
    pugi::xml_node item = data.append_child("item");
    item.append_attribute("path") = path.c_str();
    item.append_attribute("timestamp") = timestamp.c_str();
  }
  return document.ToString();
}

kit::KitResponse ContentServer::Serve(const kit::KitRequest& request) const {
  if (request.method != "GET") return kit::KitResponse::Text("method not allowed", 405);
  const std::string relative = Decode(request.path.empty() ? "" : request.path.substr(1));
  std::optional<std::string> bytes;
  {
    std::lock_guard lock(mutex_);
    bytes = Read(relative);
  }
  // Has to stay outside the block above, because ManifestXml locks mutex_ itself and would
  // deadlock if it were still held. Read was tried first, so a manifest from memory or the folder
  // wins over the generated one.
  if (!bytes && relative == kManifestPath) bytes = ManifestXml();
  if (!bytes) return kit::KitResponse::Text("not found: " + relative, 404);
  kit::KitResponse response;
  response.body = std::move(*bytes);
  response.contentType = ContentType(relative);
  return response;
}

}  // namespace standins::cloud::content
