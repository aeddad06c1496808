/*
 * Keeps a typed key-value table in memory and mirrors it to a JSON file. Public calls on the table
 * take mutex_ through Locked and load the file on first need; edits change only memory and set
 * dirty_. A save turns the whole table into text, which WriteFile puts in a temporary file and
 * renames over the old one. Save does this on the calling thread, while SaveInBackground hands a
 * snapshot to one writer thread through pending_. Both draw numbers from saves_, so an older
 * snapshot cannot replace a newer file. Where locks nest, mutex_ is taken first, then writeMutex_
 * or queueMutex_.
 */
#include "platform/engine/StoredSettings.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/engine/EngineLog.h"
#include "platform/engine/JsonDepth.h"
#include "platform/engine/TemporaryFiles.h"

namespace fs = std::filesystem;

namespace platform::engine {
namespace {

// Call it straight after the failing system call: it reads errno, which a later call may change.
std::string ErrnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

StoredSettings::StoredSettings(fs::path folder, EngineLog* log) : log_(log), folder_(std::move(folder)) {}

StoredSettings::StoredSettings(std::function<fs::path()> folderProvider, EngineLog* log)
    : log_(log), provider_(std::move(folderProvider)) {}

EngineLog& StoredSettings::Log() const {
  return log_ ? *log_ : EngineLog::Global();
}

// Holds mutex_ for the length of one call and logs that call's notes at its end. While one is
// alive, the thread must not enter another method that creates one, since std::mutex is not
// recursive.
class StoredSettings::Locked {
 public:
  explicit Locked(const StoredSettings& s) : s_(s), lock_(s.mutex_) {}
  ~Locked() {
    std::vector<Note> notes;
    // Emptied while the mutex is still held, so each note is logged once and other threads can add
    // theirs as soon as it is released.
    notes.swap(s_.notes_);
    lock_.unlock();
    for (const Note& n : notes) {
      if (n.error) {
        s_.Log().LogError(n.message);
      } else {
        s_.Log().LogWarning(n.message);
      }
    }
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  const StoredSettings& s_;
  std::unique_lock<std::mutex> lock_;
};

// Nothing is read here: clearing loaded_ makes the next call that needs the table load it. The
// provider is dropped so that it cannot supply a folder later. A background save already queued
// carries its own folder and still goes to the old one.
void StoredSettings::SetFolder(fs::path folder) {
  Locked lock(*this);
  provider_ = nullptr;
  folder_ = std::move(folder);
  values_.clear();
  dirty_ = false;
  loaded_ = false;
}

fs::path StoredSettings::filePath() const {
  Locked lock(*this);
  EnsureLoadedLocked();
  return folder_.empty() ? fs::path() : folder_ / kFileName;
}

// loaded_ is set before the work, so the load is tried once per folder, even if it finds no file
// or an unreadable one. The provider runs with mutex_ held and must not call back into these
// settings.
void StoredSettings::EnsureLoadedLocked() const {
  if (loaded_) return;
  loaded_ = true;
  if (provider_ && folder_.empty()) folder_ = provider_();
  LoadLocked();
}

void StoredSettings::LoadLocked() const {
  if (folder_.empty()) return;
  // A save killed between writing its temporary file and renaming it leaves that file behind for good.
  for (const auto& [path, refusal] : TemporaryFiles::RemoveLeftovers(folder_, kFileName)) {
    NoteLocked(false, refusal.empty()
                          ? "StoredSettings: removed " + path.string() + ", left by an unfinished save"
                          : "StoredSettings: cannot remove " + path.string() +
                                ", left by an unfinished save: " + refusal);
  }
  const fs::path file = folder_ / kFileName;
  std::error_code ec;
  // No file yet is a normal start: the table stays empty and nothing is noted.
  if (!fs::exists(file, ec)) return;
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Read into the library's sorted object: the values go into a sorted table anyway, and its ordered object
  // would take time in the square of the members to read a large file.
  nlohmann::json doc;
  try {
    // The depth check comes before the parser sees the text. Its refusal is thrown so that it
    // shares the handler for parse errors, which notes the reason and leaves the table empty.
    if (const auto refusal = JsonDepth::Refusal(text)) throw std::runtime_error(*refusal);
    doc = nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    NoteLocked(false, "StoredSettings: ignoring unreadable " + file.string() + ": " + e.what());
    return;
  }
  if (!doc.is_object()) {
    NoteLocked(false, "StoredSettings: ignoring " + file.string() + ": not a JSON object");
    return;
  }
  // The JSON type picks the stored type: 2 loads as an int, 2.0 as a float. Booleans, nulls and
  // arrays match no branch, so their keys read as missing.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const auto& v = it.value();
    // A number its type cannot hold (an int past 32 bits, a float past its range) is left out, as a value of
    // another type is.
    if (v.is_string()) {
      values_[it.key()] = v.get<std::string>();
    } else if (v.is_number_unsigned()) {
      // The parser marks numbers without a minus sign as unsigned, and is_number_integer is true
      // for them too, so this branch must come first. 2147483647 is kept and 2147483648 is left
      // out.
      if (v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max()))
        values_[it.key()] = static_cast<int>(v.get<uint64_t>());
    } else if (v.is_number_integer()) {
      const auto n = v.get<int64_t>();
      if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
        values_[it.key()] = static_cast<int>(n);
    } else if (v.is_number_float()) {
      // The largest float is about 3.4e38, so 1e39 is left out instead of being narrowed out of
      // range.
      if (std::abs(v.get<double>()) <= std::numeric_limits<float>::max())
        values_[it.key()] = static_cast<float>(v.get<double>());
    } else if (v.is_object() && v.contains("float") && v["float"].is_string()) {
      // Non-finite floats (JSON has no literal for them).
      values_[it.key()] = std::strtof(v["float"].get<std::string>().c_str(), nullptr);
    }
  }
}

// The setters load first, because a later load would put the file's value over the new one. The
// new value replaces whatever type the key held, and dirty_ is set even when the value is equal.
void StoredSettings::SetString(std::string_view key, std::string value) {
  Locked lock(*this);
  EnsureLoadedLocked();
  values_[std::string(key)] = std::move(value);
  dirty_ = true;
}

void StoredSettings::SetInt(std::string_view key, int value) {
  Locked lock(*this);
  EnsureLoadedLocked();
  values_[std::string(key)] = value;
  dirty_ = true;
}

void StoredSettings::SetFloat(std::string_view key, float value) {
  Locked lock(*this);
  EnsureLoadedLocked();
  values_[std::string(key)] = value;
  dirty_ = true;
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) const {
  Locked lock(*this);
  EnsureLoadedLocked();
  auto it = values_.find(key);
  // The type is checked first because std::get throws on a mismatch. Nothing is converted: an int
  // 3 read through GetFloat gives the default.
  if (it == values_.end() || !std::holds_alternative<std::string>(it->second))
    return std::string(defaultValue);
  return std::get<std::string>(it->second);
}

int StoredSettings::GetInt(std::string_view key, int defaultValue) const {
  Locked lock(*this);
  EnsureLoadedLocked();
  auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<int>(it->second)) return defaultValue;
  return std::get<int>(it->second);
}

float StoredSettings::GetFloat(std::string_view key, float defaultValue) const {
  Locked lock(*this);
  EnsureLoadedLocked();
  auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<float>(it->second)) return defaultValue;
  return std::get<float>(it->second);
}

bool StoredSettings::HasKey(std::string_view key) const {
  Locked lock(*this);
  EnsureLoadedLocked();
  return values_.find(key) != values_.end();
}

void StoredSettings::DeleteKey(std::string_view key) {
  Locked lock(*this);
  EnsureLoadedLocked();
  auto it = values_.find(key);
  // Deleting a missing key leaves dirty_ alone, so it does not cause a background save.
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void StoredSettings::DeleteAll() {
  Locked lock(*this);
  EnsureLoadedLocked();
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool StoredSettings::dirty() const {
  Locked lock(*this);
  return dirty_;
}

void StoredSettings::SetWriteFaultForTest(WriteFault fault) {
  Locked lock(*this);
  fault_ = std::move(fault);
}

std::string StoredSettings::TextLocked() const {
  // The values are sorted by key, as the library's sorted object keeps them (its ordered object would take
  // time in the square of their number to build).
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    if (const auto* s = std::get_if<std::string>(&value)) {
      doc[key] = *s;
    } else if (const auto* i = std::get_if<int>(&value)) {
      doc[key] = *i;
    } else {
      // Widening to double is exact, so narrowing it again in LoadLocked gives back the same
      // float.
      const float f = std::get<float>(value);
      // NaN has to be tested before the sign: it compares false with 0 and would otherwise be
      // written as "-inf".
      if (std::isfinite(f))
        doc[key] = static_cast<double>(f);
      else
        doc[key] = {{"float", std::isnan(f) ? "nan" : (f > 0 ? "inf" : "-inf")}};
    }
  }
  return doc.dump(2) + "\n";
}

// Works only from its arguments, so the writer thread can run it without mutex_. Callers hold
// writeMutex_, which keeps two writes of the file from overlapping.
std::string StoredSettings::WriteFile(const fs::path& folder, const std::string& text,
                                      const WriteFault& fault) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return "cannot create folder " + folder.string() + ": " + ec.message();
  const fs::path target = folder / kFileName;
  auto allowed = [&](WriteStage stage) { return !fault || fault(stage); };

  // The temporary file sits next to the target so that rename replaces it atomically; its name says which
  // process writes it, so that a later read can tell the leftover of a killed save from a save under way.
  const std::string tmp = TemporaryFiles::NameFor(target).string();
  if (!allowed(WriteStage::CreateTemporary)) return "cannot create a temporary file (injected)";
  // O_EXCL makes the open fail if the name already exists, instead of writing into another file's
  // contents.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return ErrnoText(("cannot create a temporary file in " + folder.string()).c_str());
  // The caller builds the reason before this runs, so close and unlink cannot change the errno it
  // reports.
  auto abandon = [&](const std::string& why) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return why;
  };

  const bool writeAllowed = allowed(WriteStage::WriteContents);
  // A refused write still writes half, as a full disk would, so the temporary file is really partial.
  const std::size_t toWrite = writeAllowed ? text.size() : text.size() / 2;
  std::size_t written = 0;
  // write may take only part of the text: if 60 of 100 bytes go out, the next round sends 40 from
  // offset 60. A call interrupted by a signal before writing anything is repeated.
  while (written < toWrite) {
    const ssize_t n = ::write(fd, text.data() + written, toWrite - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(ErrnoText("write"));
    }
    written += static_cast<std::size_t>(n);
  }
  if (!writeAllowed) return abandon("write failed (injected)");
  if (!allowed(WriteStage::Flush)) return abandon("flush failed (injected)");
  // The contents must reach the disk before the rename, or a power loss could leave the final name
  // on an incomplete file.
  if (::fsync(fd) != 0) return abandon(ErrnoText("fsync"));
  ::fchmod(fd, 0644);
  // The descriptor must not be closed a second time after a failed close, so this path removes the
  // file itself instead of using abandon.
  if (::close(fd) != 0) {
    const std::string why = ErrnoText("close");
    ::unlink(tmp.c_str());
    return why;
  }
  if (!allowed(WriteStage::Rename)) {
    ::unlink(tmp.c_str());
    return "rename failed (injected)";
  }
  if (std::rename(tmp.c_str(), target.c_str()) != 0) {
    const std::string why = ErrnoText("rename");
    ::unlink(tmp.c_str());
    return why;
  }
  // Make the rename itself durable (best effort).
  if (const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

// Writes even when nothing changed, and holds mutex_ throughout, so other calls on the table wait
// for the disk.
bool StoredSettings::Save() {
  Locked lock(*this);
  EnsureLoadedLocked();
  if (folder_.empty()) {
    NoteLocked(true, "StoredSettings: save failed: no data folder");
    return false;
  }
  // The number is taken under mutex_, which stays held during the write, so it is the highest one
  // given out and needs no comparison with written_.
  const std::uint64_t save = ++saves_;
  std::string why;
  {
    std::lock_guard write(writeMutex_);
    why = WriteFile(folder_, TextLocked(), fault_);
    if (why.empty()) written_ = save;
  }
  if (!why.empty()) {
    NoteLocked(true, "StoredSettings: save failed: " + why);
    return false;
  }
  dirty_ = false;
  return true;
}

void StoredSettings::SaveInBackground() {
  Locked lock(*this);
  EnsureLoadedLocked();
  if (!dirty_) return;
  if (folder_.empty()) {
    NoteLocked(true, "StoredSettings: save failed: no data folder");
    return;
  }
  Pending pending{folder_, TextLocked(), fault_, ++saves_};
  // Cleared when the snapshot is taken, not when it is written, so an edit made during the write
  // marks the table as changed again.
  dirty_ = false;
  {
    std::lock_guard queue(queueMutex_);
    // A snapshot still waiting is replaced: if save 3 has not started when save 4 arrives, only 4
    // is written. The thread is started by the first background save.
    pending_ = std::move(pending);
    if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
  }
  queueChanged_.notify_all();
}

void StoredSettings::WriterLoop() {
  std::unique_lock queue(queueMutex_);
  for (;;) {
    queueChanged_.wait(queue, [this] { return pending_.has_value() || stopping_; });
    // A waiting job is taken even when stopping_ is set, so the last snapshot is written before
    // the thread ends.
    if (!pending_) return;  // stopping with nothing left to write
    Pending job = std::move(*pending_);
    pending_.reset();
    // Set in the same locked stretch that empties pending_, so Flush cannot see a moment with
    // neither.
    writing_ = true;
    queue.unlock();
    std::string why;
    {
      // If this job is save 4 and Save has meanwhile written save 5, written_ is 5 and the job is
      // skipped.
      std::lock_guard write(writeMutex_);
      // A later save (either kind) already wrote newer values: this one must not replace them.
      if (job.save > written_) {
        why = WriteFile(job.folder, job.text, job.fault);
        if (why.empty()) written_ = job.save;
      }
    }
    if (!why.empty()) {
      // mutex_ is taken only after writeMutex_ is released; Save takes them in the opposite order,
      // and holding both here could deadlock.
      Locked lock(*this);
      // The values stay to retry, unless they changed and were saved again meanwhile.
      if (saves_ == job.save) dirty_ = true;
      NoteLocked(true, "StoredSettings: save failed: " + why);
    }
    queue.lock();
    // Cleared after a failure has been recorded and logged, so a caller returning from Flush sees
    // the outcome in dirty().
    writing_ = false;
    queueChanged_.notify_all();
  }
}

void StoredSettings::Flush() {
  std::unique_lock queue(queueMutex_);
  queueChanged_.wait(queue, [this] { return !pending_ && !writing_; });
}

// The writer uses this object's members, so it is joined before they are destroyed. Without a
// background save there is no thread to join.
StoredSettings::~StoredSettings() {
  {
    std::lock_guard queue(queueMutex_);
    stopping_ = true;
  }
  queueChanged_.notify_all();
  if (writer_.joinable()) writer_.join();
}

}  // namespace platform::engine
