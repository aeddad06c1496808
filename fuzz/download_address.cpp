// A download address, as the resource hub checks it before anything is fetched: addresses come from world
// descriptions, the resource list and the point-of-interest pages. The first byte sets the local test mode
// (files of the test folder may be read) and whether the address starts with the test folder's prefix; the
// rest is the address (or its part after the prefix). The test folder holds a file, a folder and a link
// that points out of it.
//
// What must hold: http and https addresses are allowed and are no files; a refusal says why; files are
// allowed only in the test mode; and a file address is allowed only when the path libcurl itself would read
// (its URL parser, escapes decoded), with ".", ".." and links resolved, lies inside the test folder.
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/io/Files.h"
#include "world/ResourceManager.h"

namespace fs = std::filesystem;

namespace {

const fs::path& DataFolder() {
  static const fs::path folder = [] {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "vessa-fuzz-address-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path root(pattern);
    fs::create_directories(root / "vobj" / "bundles", ec);
    fs::create_directories(root / "outside", ec);
    platform::io::Files::WriteAtomically(root / "vobj" / "bundles" / "a.bundle", std::string_view("bundle"));
    platform::io::Files::WriteAtomically(root / "outside" / "secret", std::string_view("secret"));
    fs::create_directory_symlink(root / "outside", root / "vobj" / "out", ec);
    return root;
  }();
  // Registered once the folder exists, so it runs before the folder's name goes.
  static const bool removedAtExit = [] {
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(folder, ec);
    });
    return true;
  }();
  (void)removedAtExit;
  return folder;
}

// The file path libcurl reads for a file:// address (its URL parser with the flags its transfers use, escapes
// decoded); none when the parser refuses the address, whose transfer then fails before reading anything.
std::optional<std::string> CurlFilePath(const std::string& url) {
  CURLU* parsed = curl_url();
  std::optional<std::string> path;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) ==
      CURLUE_OK) {
    char* text = nullptr;
    if (curl_url_get(parsed, CURLUPART_PATH, &text, CURLU_URLDECODE) == CURLUE_OK && text) path = text;
    curl_free(text);
  }
  curl_url_cleanup(parsed);
  return path;
}

bool Inside(const fs::path& folder, const fs::path& target) {
  const auto [f, t] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
  return f == folder.end() && t != target.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  vessa::fuzz::FreshApp app(true);
  app.engine().resources().SetPersistentDataPath(DataFolder());
  ResourceManager::m_TestResourcesDownload = (data[0] & 1) != 0;
  const std::string rest = vessa::fuzz::Text(data + 1, size - 1);
  const std::string url = (data[0] & 2) != 0 ? ResourceManager::TestResourcesUrl() + rest : rest;

  bool allowFile = true;
  std::string why;
  const bool allowed = ResourceManager::IsAllowedDownloadUrl(url, &allowFile, &why);
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.starts_with("http://") || lower.starts_with("https://")) {
    FUZZ_REQUIRE(allowed && !allowFile, "http and https addresses are allowed, as no files");
    return 0;
  }
  if (!allowed) {
    FUZZ_REQUIRE(!allowFile, "a refused address is no file");
    FUZZ_REQUIRE(!why.empty(), "a refusal says why");
    return 0;
  }
  FUZZ_REQUIRE(allowFile, "an allowed address that is not http(s) is a file of the test folder");
  FUZZ_REQUIRE(ResourceManager::m_TestResourcesDownload, "files are allowed only in the local test mode");
  const auto path = CurlFilePath(url);
  if (!path) return 0;  // libcurl refuses the address: nothing is read
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(DataFolder() / "vobj", ec);
  const fs::path target = fs::weakly_canonical(fs::path(*path), ec);
  FUZZ_REQUIRE(!ec && Inside(folder, target),
               "an allowed file lies inside the test folder: " + url + " reads " + *path);
  return 0;
}
