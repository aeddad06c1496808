// StoredSettings: the app's string/int/float key-value store, kept as one JSON file in the persistent
// data folder and written atomically (temporary file in the same folder, then rename), so a failed
// write leaves the previous file as it was. The temporary file of a save killed before its rename is
// removed when the settings are next read (TemporaryFiles). Any thread (guarded).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace platform::engine {

class EngineLog;

class StoredSettings {
 public:
  static constexpr const char* kFileName = "StoredSettings.json";

  // Stages of Save, for tests that make a write fail.
  enum class WriteStage { CreateTemporary, WriteContents, Flush, Rename };
  // Returning false makes Save fail at that stage (as the file system would).
  using WriteFault = std::function<bool(WriteStage)>;

  // Keeps values in memory only until a folder is given. Problems (a failed save, an unreadable file)
  // are logged to `log` (EngineLog::Global() when null).
  StoredSettings() = default;
  // Waits for a background save under way.
  ~StoredSettings();
  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;
  explicit StoredSettings(std::filesystem::path folder, EngineLog* log = nullptr);
  // The folder is asked for on first use (e.g. the engine's persistent data folder, set late by --data).
  explicit StoredSettings(std::function<std::filesystem::path()> folderProvider, EngineLog* log = nullptr);

  // Switches folder: unsaved changes are dropped and the file in the new folder is read.
  void SetFolder(std::filesystem::path folder);
  std::filesystem::path filePath() const;  // empty without a folder

  void SetString(std::string_view key, std::string value);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  // A missing key, or one holding another type, gives the default.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every value to the file. False (logged as an error) when there is no folder or the write
  // failed; the previous file is then untouched and the values stay in memory to retry.
  bool Save();
  // The same write of the values as they are now, when they changed, on a thread of the settings' own, so
  // that the caller (a frame) does not wait for the disk: the file is the old one or the new one, never a
  // part. A failure is logged and the values count as changed again (unless changed and saved since).
  // Later saves of either kind are never overwritten by an earlier one.
  void SaveInBackground();
  // Waits until a background save asked for is written (or has failed).
  void Flush();
  bool dirty() const;  // changed since the last load or successful save (or background save started)

  void SetWriteFaultForTest(WriteFault fault);

 private:
  using Value = std::variant<std::string, int, float>;
  // The file's text for the values; the write of a text into a folder ("" or the failure's reason).
  std::string TextLocked() const;
  static std::string WriteFile(const std::filesystem::path& folder, const std::string& text,
                               const WriteFault& fault);
  void WriterLoop();
  void EnsureLoadedLocked() const;
  void LoadLocked() const;

  EngineLog& Log() const;
  // The lock; what was noted while it was held is logged after it is released, since a log subscriber
  // may read these settings (or write its files next to them).
  class Locked;
  struct Note {
    bool error;
    std::string message;
  };
  void NoteLocked(bool error, std::string message) const {
    notes_.push_back(Note{error, std::move(message)});
  }

  EngineLog* log_ = nullptr;
  mutable std::mutex mutex_;
  std::function<std::filesystem::path()> provider_;
  mutable std::filesystem::path folder_;
  mutable bool loaded_ = false;
  mutable std::map<std::string, Value, std::less<>> values_;
  mutable bool dirty_ = false;
  WriteFault fault_;
  mutable std::vector<Note> notes_;

  // Saves are numbered (under mutex_); the file holds the one numbered written_ (under writeMutex_, held
  // for each write of the file).
  std::uint64_t saves_ = 0;
  std::mutex writeMutex_;
  std::uint64_t written_ = 0;
  // The background save: the latest values asked for, and the writer thread (under queueMutex_).
  struct Pending {
    std::filesystem::path folder;
    std::string text;
    WriteFault fault;
    std::uint64_t save = 0;
  };
  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::optional<Pending> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace platform::engine
