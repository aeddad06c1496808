// StoredSettings: the app's string/int/float key-value store, kept as one JSON file in the persistent
// data folder and written atomically (temporary file in the same folder, then rename), so a failed
// write leaves the previous file as it was. Any thread (guarded).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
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
  bool dirty() const;  // changed since the last load or successful save

  void SetWriteFaultForTest(WriteFault fault);

 private:
  using Value = std::variant<std::string, int, float>;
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
};

}  // namespace platform::engine
