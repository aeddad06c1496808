// File helpers: atomic write (a temporary file in the same folder, flushed, then renamed over the target, so
// a reader sees the old or the new content, never a part), also on a background writer, whole-file read,
// recursive delete, regular-file test. Thread-safe (two writers of one path race, the last rename wins).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::io {

class Files {
 public:
  // Writes `bytes` to `path` atomically. The folder must exist. On failure the target is unchanged, the
  // temporary file is removed and `error` (when given) gets the reason.
  static bool WriteAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                              std::string* error = nullptr);
  static bool WriteAtomically(const std::filesystem::path& path, std::string_view text,
                              std::string* error = nullptr);
  // The same write on the files' background writer (one thread, writes in the order asked), so that the
  // caller (a frame) does not wait for the disk. Until it is done, ReadBytes, ReadText and IsRegularFile
  // of that path, and RemoveAll of it or of a folder holding it, wait for it: a reader sees what was
  // written last. `done`, when given, gets the outcome on the writer thread ("" or the reason).
  static void WriteAtomicallyInBackground(std::filesystem::path path, std::vector<std::uint8_t> bytes,
                                          std::function<void(const std::string& error)> done = {});
  // Waits until every background write asked for so far is done.
  static void FinishBackgroundWrites();

  // The whole content of a regular file, or none.
  static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path);
  static std::optional<std::string> ReadText(const std::filesystem::path& path);

  // Deletes a file or a folder with everything under it; a missing path is not an error. Answers the number
  // of entries removed, or none when something could not be removed.
  static std::optional<std::uintmax_t> RemoveAll(const std::filesystem::path& path);

  // True when `path` names an existing regular file (a symbolic link counts by its target).
  static bool IsRegularFile(const std::filesystem::path& path);

  // True when `name` (a file name without folder) has the form of the temporary file that WriteAtomically
  // makes beside its target: what a write cut short by a killed process leaves behind
  // (platform::engine::TemporaryFiles, which also sweeps them).
  static bool IsTemporaryName(std::string_view name);
};

}  // namespace platform::io
