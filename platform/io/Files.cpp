#include "platform/io/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace platform::io {
namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string Reason(const std::string& what, const std::filesystem::path& path, int code) {
  return what + " " + path.string() + ": " + std::strerror(code);
}

constexpr std::string_view kTemporaryMark = ".tmp-";

// A name no other writer of this process or another one picks: target name, process id and a counter.
std::filesystem::path TemporaryName(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  temp +=
      std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  return temp;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

template <class Container>
std::optional<Container> ReadAll(const std::filesystem::path& path) {
  if (!Files::IsRegularFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Container out;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0) out.resize(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) return std::nullopt;
  return out;
}

}  // namespace

bool Files::WriteAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                            std::string* error) {
  const std::filesystem::path temp = TemporaryName(path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, Reason("cannot create", temp, errno));
    return false;
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int code = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      SetError(error, Reason("cannot write", temp, code));
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename makes it visible, or a crash could leave an empty target.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int code = errno;
    ::unlink(temp.c_str());
    SetError(error, Reason("cannot flush", temp, code));
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int code = errno;
    ::unlink(temp.c_str());
    SetError(error, Reason("cannot rename onto", path, code));
    return false;
  }
  return true;
}

bool Files::WriteAtomically(const std::filesystem::path& path, std::string_view text, std::string* error) {
  return WriteAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                         error);
}

std::optional<std::vector<std::uint8_t>> Files::ReadBytes(const std::filesystem::path& path) {
  return ReadAll<std::vector<std::uint8_t>>(path);
}

std::optional<std::string> Files::ReadText(const std::filesystem::path& path) {
  return ReadAll<std::string>(path);
}

std::optional<std::uintmax_t> Files::RemoveAll(const std::filesystem::path& path) {
  std::error_code ec;
  std::uintmax_t count = std::filesystem::remove_all(path, ec);
  if (ec) return std::nullopt;
  return count;
}

bool Files::IsTemporaryName(std::string_view name) {
  const auto mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return false;
  const std::string_view rest = name.substr(mark + kTemporaryMark.size());
  const auto dash = rest.find('-');
  return dash != std::string_view::npos && AllDigits(rest.substr(0, dash)) &&
         AllDigits(rest.substr(dash + 1));
}

bool Files::IsRegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace platform::io
