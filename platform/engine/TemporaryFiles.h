// The temporary files of atomic writes, shared by every writer of the platform (the stored settings and the
// files helpers): a write puts the new content in "<target>.tmp-<process id>-<n>" beside its target, then
// renames it over the target. A process killed in between leaves that file behind, and nothing else would
// ever remove it: the owner of a folder sweeps such leftovers when it first reads the folder. Any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::engine {

class TemporaryFiles {
 public:
  // A fresh temporary name beside `target` that no other write of this process or another one picks.
  static std::filesystem::path NameFor(const std::filesystem::path& target);
  // True when `name` (a file name without folder) has the form NameFor gives.
  static bool IsTemporaryName(std::string_view name);

  struct Leftover {
    std::filesystem::path path;
    std::string refusal;  // empty when it was removed, else why the removal was refused
  };
  // Removes the regular files directly in `folder` whose name has the temporary form and starts with `of`
  // ("" for any), and answers each, removed or not. Those of this process are kept: one of its writes may
  // be under way (a process leaves a leftover only when it is killed). A missing folder has none.
  static std::vector<Leftover> RemoveLeftovers(const std::filesystem::path& folder, std::string_view of);
};

}  // namespace platform::engine
