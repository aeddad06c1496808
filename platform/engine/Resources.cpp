/*
 * Finds data files by extensionless path under a root folder and returns their text, bytes or
 * parsed JSON, caching no contents between calls. Find scans one folder, ranks the files that
 * match the name for the wanted kind and keeps the best; the single-file loaders read that file
 * whole, while LoadAll applies the same ranking across a folder tree. Alongside this it serves
 * templates through a callback, builds file URLs for streaming assets and keeps a persistent data
 * folder, made on first use when none is set. One mutex guards the paths and the callback, and
 * resource files are read outside it.
 */
#include "platform/engine/Resources.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/engine/EngineLog.h"
#include "platform/engine/JsonDepth.h"

namespace fs = std::filesystem;

namespace platform::engine {
namespace {

// List order is priority, so reordering changes which file loads when several share a stem. For
// Text, .txt ranks 1, .json 2 and .bytes last at 10.
constexpr std::array<std::string_view, 10> kTextExt = {".txt", ".json", ".xml", ".csv", ".yaml",
                                                       ".yml", ".html", ".htm", ".fnt", ".bytes"};
constexpr std::array<std::string_view, 2> kJsonExt = {".json", ".txt"};
constexpr std::array<std::string_view, 3> kImageExt = {".png", ".jpg", ".jpeg"};

std::string Lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for the negative values a plain char
  // can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Splits a resource path into segments; false for paths that could leave the root.
bool SplitPath(std::string_view path, bool allowEmpty, std::vector<std::string>& out) {
  out.clear();
  if (path.empty()) return allowEmpty;
  if (path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  // The bound includes the size itself, so "a/" yields a final empty segment, which is refused for
  // a file and accepted for a folder. An empty segment elsewhere, as in "a//b", is refused for
  // both.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view seg = path.substr(start, end - start);
    if (seg.empty()) {
      if (end == path.size() && allowEmpty && !out.empty()) break;  // a trailing '/' on a folder
      return false;
    }
    if (seg == "." || seg == "..") return false;
    out.emplace_back(seg);
    start = end + 1;
  }
  return true;
}

// Rank of an extension (lower case, with dot) for a kind; -1 when the kind does not take it.
// Exact names (no extension) rank first; "other" extensions last in alphabetical order.
int Rank(std::string_view ext, ResourceKind kind) {
  if (ext.empty()) return 0;
  auto indexIn = [&](const auto& list) -> int {
    auto it = std::find(list.begin(), list.end(), ext);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
  };
  switch (kind) {
    case ResourceKind::Text: {
      const int i = indexIn(kTextExt);
      return i < 0 ? -1 : 1 + i;
    }
    case ResourceKind::Json: {
      const int i = indexIn(kJsonExt);
      return i < 0 ? -1 : 1 + i;
    }
    case ResourceKind::Image: {
      const int i = indexIn(kImageExt);
      return i < 0 ? -1 : 1 + i;
    }
    case ResourceKind::Any:
    case ResourceKind::Bytes: {
      // Ranks fall into bands: .bytes is 1, the text list starts at 2, images start at 12 because
      // the text list has ten entries, and the rest share 100. The two lists together must stay
      // short enough to remain below 100.
      if (ext == ".bytes") return 1;
      if (const int i = indexIn(kTextExt); i >= 0) return 2 + i;
      if (const int i = indexIn(kImageExt); i >= 0) return 2 + static_cast<int>(kTextExt.size()) + i;
      return 100;  // any other extension; ties broken by name
    }
  }
  return -1;
}

// Files never taken as resources: hidden files and editor side files.
bool Ignored(const fs::path& file) {
  const std::string name = file.filename().string();
  return name.empty() || name.front() == '.' || Lower(file.extension().string()) == ".meta";
}

struct Candidate {
  int rank = -1;
  fs::path file;
  // A rank of -1 never wins as r, and as the stored rank it marks an empty candidate. Path order
  // settles ties, so "a.bar" beats "a.foo" at rank 100 whatever order the directory lists them in.
  bool Better(int r, const fs::path& f) const {
    return r >= 0 && (rank < 0 || r < rank || (r == rank && f < file));
  }
};

// Candidate rank of `file` for the resource stem `stem` (-1 when it is not that resource).
int RankFor(const fs::path& file, std::string_view stem, ResourceKind kind) {
  const std::string name = file.filename().string();
  // A full name match suits every kind, so a request for "icon.png", extension included, picks
  // that file even beside "icon.png.txt".
  if (name == stem) return 0;
  // For stem "icon" this turns away "icon2.png", where no dot follows the stem, and "icon.", which
  // has nothing after the dot. The stem is compared with case, the extension without.
  if (name.size() <= stem.size() + 1 || name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '.')
    return -1;
  const std::string ext = Lower(name.substr(stem.size()));
  if (ext.find('.', 1) != std::string::npos) return -1;  // "a.b.json" is resource "a.b", not "a"
  return Rank(ext, kind);
}

template <class Container>
std::optional<Container> ReadFile(const fs::path& file) {
  // Binary mode keeps the bytes as stored. An empty file gives an empty container, distinct from
  // the nullopt of a file that cannot be opened.
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  Container data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

}  // namespace

// The log is kept as a pointer, so one passed in must outlive this object.
Resources::Resources(EngineLog* log)
    : log_(log ? log : &EngineLog::Global()), root_(DefaultRoot()), streaming_(DefaultStreamingAssets()) {}

Resources::~Resources() {
  // Only a folder made by persistentDataPath is deleted; one given by the caller stays on disk.
  if (dataIsTemporary_ && !data_.empty()) {
    std::error_code ec;
    fs::remove_all(data_, ec);
  }
}

fs::path Resources::DefaultRoot() {
  return fs::path(VESSA_SOURCE_DIR) / "assets" / "Resources";
}
fs::path Resources::DefaultStreamingAssets() {
  return fs::path(VESSA_SOURCE_DIR) / "assets" / "StreamingAssets";
}

void Resources::SetRoot(fs::path root) {
  std::lock_guard lock(mutex_);
  root_ = std::move(root);
}

fs::path Resources::root() const {
  std::lock_guard lock(mutex_);
  return root_;
}

std::optional<fs::path> Resources::Find(std::string_view path, ResourceKind kind) const {
  fs::path root;
  {
    // Working from a copy keeps the whole search on one root if SetRoot runs meanwhile, and the
    // disk scan does not hold the lock.
    std::lock_guard lock(mutex_);
    root = root_;
  }
  std::vector<std::string> segments;
  if (!SplitPath(path, false, segments)) return std::nullopt;
  fs::path dir = root;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i)
    dir /= segments[i];
  const std::string& stem = segments.back();
  std::error_code ec;
  Candidate best;
  // A missing folder sets ec in the constructor, so the loop is skipped and the caller gets
  // nullopt, not an exception.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || Ignored(it->path())) continue;
    const int rank = RankFor(it->path(), stem, kind);
    if (best.Better(rank, it->path())) best = {rank, it->path()};
  }
  if (best.rank < 0) return std::nullopt;
  return best.file;
}

bool Resources::Exists(std::string_view path, ResourceKind kind) const {
  return Find(path, kind).has_value();
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
  auto file = Find(path, ResourceKind::Text);
  if (!file) return std::nullopt;
  return ReadFile<std::string>(*file);
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view path) const {
  auto file = Find(path, ResourceKind::Bytes);
  if (!file) return std::nullopt;
  return ReadFile<std::vector<uint8_t>>(*file);
}

std::optional<std::vector<uint8_t>> Resources::LoadImageBytes(std::string_view path) const {
  auto file = Find(path, ResourceKind::Image);
  if (!file) return std::nullopt;
  return ReadFile<std::vector<uint8_t>>(*file);
}

std::optional<nlohmann::ordered_json> Resources::LoadJson(std::string_view path) const {
  auto file = Find(path, ResourceKind::Json);
  if (!file) return std::nullopt;
  auto text = ReadFile<std::string>(*file);
  if (!text) return std::nullopt;
  try {
    // The refusal is thrown so that it shares the handler below with parse errors: both are logged
    // and give nullopt. A resource that is not found gives nullopt without a log entry.
    if (const auto refusal = JsonDepth::Refusal(*text)) throw std::runtime_error(*refusal);
    return nlohmann::ordered_json::parse(*text);
  } catch (const std::exception& e) {
    log_->LogError("Resources: cannot parse JSON resource \"" + std::string(path) + "\" (" + file->string() +
                   "): " + e.what());
    return std::nullopt;
  }
}

std::vector<Resources::Item> Resources::LoadAll(std::string_view folder, ResourceKind kind) const {
  fs::path root;
  {
    std::lock_guard lock(mutex_);
    root = root_;
  }
  std::vector<std::string> segments;
  if (!SplitPath(folder, true, segments)) return {};
  fs::path dir = root;
  for (const auto& s : segments)
    dir /= s;

  // Files such as "a.json" and "a.txt" compete for the one key "a", and the map's order returns
  // the items sorted by path.
  std::map<std::string, Candidate> byPath;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || Ignored(it->path())) continue;
    // Taken relative to the root, not to the searched folder, so an item's path has the form Find
    // expects.
    const fs::path rel = it->path().lexically_relative(root);
    const std::string name = rel.filename().string();
    const std::size_t dot = name.rfind('.');
    // Only the last extension is cut, so "a.b.json" becomes "a.b", in step with RankFor.
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string resourcePath = (rel.parent_path() / stem).generic_string();
    const int rank = RankFor(it->path(), stem, kind);
    Candidate& best = byPath[resourcePath];
    if (best.Better(rank, it->path())) best = {rank, it->path()};
  }
  std::vector<Item> items;
  // Files of the wrong kind also created an entry above; theirs still has rank -1 and is dropped
  // here.
  for (auto& [path, best] : byPath)
    if (best.rank >= 0) items.push_back({path, best.file});
  return items;
}

void Resources::SetTemplateLookup(TemplateLookup lookup) {
  std::lock_guard lock(mutex_);
  templates_ = std::move(lookup);
}

SceneObject* Resources::LoadTemplate(std::string_view path) const {
  TemplateLookup lookup;
  {
    std::lock_guard lock(mutex_);
    // The callback is copied so that it runs after the lock is released.
    lookup = templates_;
  }
  return lookup ? lookup(path) : nullptr;
}

void Resources::SetStreamingAssetsPath(fs::path folder) {
  std::lock_guard lock(mutex_);
  streaming_ = std::move(folder);
}

fs::path Resources::streamingAssetsPath() const {
  std::lock_guard lock(mutex_);
  return streaming_;
}

std::string Resources::streamingAssetsUrl() const {
  return FileUrl(streamingAssetsPath());
}

std::string Resources::StreamingAssetUrl(std::string_view relative) const {
  std::string rel(relative);
  // Joining a path that starts with a slash would replace the streaming folder instead of
  // extending it.
  while (!rel.empty() && rel.front() == '/')
    rel.erase(0, 1);
  return FileUrl(streamingAssetsPath() / rel);
}

void Resources::SetPersistentDataPath(fs::path folder) {
  // Kept absolute, as the phone's engine gives it: callers join it into paths and "file://" addresses,
  // where a relative folder would be read from elsewhere or taken for a host name.
  if (!folder.empty()) {
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    if (!ec) folder = std::move(absolute);
    folder = folder.lexically_normal();
    // Without its trailing separator: callers append "/name".
    if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path())
      folder = folder.parent_path();
  }
  std::lock_guard lock(mutex_);
  // Setting any path, even an empty one, discards the temporary folder and its files. After an
  // empty path, the next persistentDataPath call makes a new one.
  if (dataIsTemporary_ && !data_.empty()) {
    std::error_code ec;
    fs::remove_all(data_, ec);
  }
  data_ = std::move(folder);
  dataIsTemporary_ = false;
}

fs::path Resources::persistentDataPath() const {
  fs::path data;
  {
    std::lock_guard lock(mutex_);
    if (data_.empty()) {
      std::error_code ec;
      std::string pattern = (fs::temp_directory_path(ec) / "vessa-data-XXXXXX").string();
      if (ec) pattern = "/tmp/vessa-data-XXXXXX";
      // mkdtemp replaces the X characters in place, so pattern then holds the real folder name. On
      // failure data_ stays empty and the next call tries again.
      if (mkdtemp(pattern.data())) {
        data_ = pattern;
        dataIsTemporary_ = true;
      }
    }
    data = data_;
  }
  // Logged outside the lock: a log subscriber may write its files into this folder.
  if (data.empty()) log_->LogError("Resources: cannot create a temporary persistent data folder");
  return data;
}

std::string Resources::FileUrl(const fs::path& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (ec) abs = path;
  const std::string p = abs.lexically_normal().generic_string();
  std::string url = "file://";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : p) {
    // Other bytes are escaped one at a time as two hex digits: a space, 0x20, becomes "%20".
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  if (url.size() > 8 && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace platform::engine
