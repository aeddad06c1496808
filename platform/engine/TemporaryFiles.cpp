/*
 * Makes the names for atomic writes and sweeps up the files that other processes left under such
 * names. NameFor composes a name from the target, the process id and a count, and WriterOf takes
 * it apart again, so the two must change together. Both the name test and the sweep rest on
 * WriterOf, which keeps their idea of a temporary name the same.
 */
#include "platform/engine/TemporaryFiles.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

namespace platform::engine {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id a temporary name carries (its text), or "" when the name has not the form.
std::string_view WriterOf(std::string_view name) {
  // The last mark counts, so a target that holds the mark itself still parses:
  // "a.tmp-1-2.tmp-30-4" gives "30".
  const auto mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return {};
  const std::string_view rest = name.substr(mark + kTemporaryMark.size());
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos || !AllDigits(rest.substr(0, dash)) || !AllDigits(rest.substr(dash + 1)))
    return {};
  return rest.substr(0, dash);
}

}  // namespace

std::filesystem::path TemporaryFiles::NameFor(const std::filesystem::path& target) {
  // Process-wide: the count keeps temporary names unique over the process.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = target;
  temp +=
      std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  return temp;
}

bool TemporaryFiles::IsTemporaryName(std::string_view name) {
  return !WriterOf(name).empty();
}

std::vector<TemporaryFiles::Leftover> TemporaryFiles::RemoveLeftovers(const std::filesystem::path& folder,
                                                                      std::string_view of) {
  const std::string self = std::to_string(::getpid());
  std::vector<Leftover> found;
  std::error_code ec;
  // A failure to open or step through the folder ends the loop by way of ec, and what was found
  // until then is still returned.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A view into `name`, so valid only while that string lives.
    const std::string_view writer = WriterOf(name);
    if (writer.empty() || writer == self || !name.starts_with(of)) continue;
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    std::error_code removal;
    if (!std::filesystem::remove(it->path(), removal) && !removal) continue;  // gone meanwhile
    found.push_back({it->path(), removal ? removal.message() : std::string()});
  }
  return found;
}

}  // namespace platform::engine
