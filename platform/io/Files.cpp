/*
 * Reads whole files, removes trees, and writes by filling a temporary file, flushing it and
 * renaming it over the target. Background writes use the same routine on one worker thread, which
 * counts unfinished writes per path. Reads and removals wait for those counts first, so they act
 * on the outcome of writes queued earlier. WriteAtomically() itself must not wait, because the
 * worker calls it while its own path is still counted.
 */
#include "platform/io/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/engine/TemporaryFiles.h"

namespace platform::io {
namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string Reason(const std::string& what, const std::filesystem::path& path, int code) {
  return what + " " + path.string() + ": " + std::strerror(code);
}

// The background writer: writes in the order asked, on one thread started with the first. The paths with
// writes queued or under way are counted, so that readers of them can wait. It lives as long as the
// process and finishes what was asked before the process ends.
class BackgroundWriter {
 public:
  static BackgroundWriter& Instance() {
    // Process-wide: the process's one writer thread; each write it takes is its caller's.
    static BackgroundWriter writer;
    return writer;
  }
  // The flag is set under the lock so that the worker cannot miss it between testing its condition
  // and going to sleep. The join lasts until the queue is drained.
  ~BackgroundWriter() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Add(std::filesystem::path path, std::vector<std::uint8_t> bytes,
           std::function<void(const std::string&)> done) {
    {
      std::lock_guard lock(mutex_);
      // A count, because one path can be queued several times: after two adds it is free only when
      // both are written. The normal form makes a/./b and a/b one key. This must come before the
      // path is moved into the job.
      ++pending_[path.lexically_normal()];
      jobs_.push_back({std::move(path), std::move(bytes), std::move(done)});
      // The new thread blocks on the mutex in Run() until this scope ends, and then finds the job
      // queued.
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    // The worker and the waiting readers share one condition variable, so waking a single thread
    // could pick a reader and leave the job unnoticed.
    changed_.notify_all();
  }

  // Waits while writes to `path` (or, with `below`, to a path inside it) are queued or under way.
  void WaitFor(const std::filesystem::path& path, bool below) {
    std::unique_lock lock(mutex_);
    if (pending_.empty()) return;
    const std::filesystem::path key = path.lexically_normal();
    changed_.wait(lock, [&] {
      if (!below) return pending_.find(key) == pending_.end();
      for (const auto& [p, n] : pending_) {
        // The path lies at or below key when the comparison uses up all of key. It goes by path
        // component, so /a/b covers /a/b/c and /a/b itself, but not /a/bc.
        const auto [k, _] = std::mismatch(key.begin(), key.end(), p.begin(), p.end());
        if (k == key.end()) return false;
      }
      return true;
    });
  }

  void WaitForAll() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return pending_.empty(); });
  }

 private:
  struct Job {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
    std::function<void(const std::string&)> done;
  };

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
      // Reached with an empty queue only when stopping, so jobs queued before the shutdown are
      // still written.
      if (jobs_.empty()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      // The file work and the callback run unlocked, so that Add() and waiters on other paths are
      // not held up by a slow flush.
      lock.unlock();
      std::string error;
      Files::WriteAtomically(job.path, job.bytes, &error);
      // The path still counts as pending here, so waiters return only after the callback is done.
      // The callback must therefore not read or remove this path or call FinishBackgroundWrites():
      // it would wait for itself.
      if (job.done) job.done(error);
      lock.lock();
      const auto it = pending_.find(job.path.lexically_normal());
      if (it != pending_.end() && --it->second == 0) pending_.erase(it);
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::map<std::filesystem::path, int> pending_;
  bool stopping_ = false;
  std::thread thread_;
};

template <class Container>
std::optional<Container> ReadAll(const std::filesystem::path& path) {
  // This check also waits for background writes to the path. A missing file or a directory gives
  // none, whereas an empty file gives an empty container.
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
  const std::filesystem::path temp = platform::engine::TemporaryFiles::NameFor(path);
  // O_EXCL fails on an existing file, so two writers cannot fill the same temporary file.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, Reason("cannot create", temp, errno));
    return false;
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    // write() may take fewer bytes than offered, so the loop advances by what was taken; an
    // interrupted call is simply repeated.
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, because close() and unlink() may overwrite errno.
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
  // The rename replaces the target in one step: a reader opens either the old content or the
  // complete new one.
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

// The callback runs on the worker thread, with an empty text on success and the reason on failure.
void Files::WriteAtomicallyInBackground(std::filesystem::path path, std::vector<std::uint8_t> bytes,
                                        std::function<void(const std::string& error)> done) {
  BackgroundWriter::Instance().Add(std::move(path), std::move(bytes), std::move(done));
}

void Files::FinishBackgroundWrites() {
  // Writes queued by other threads during the wait are waited for as well.
  BackgroundWriter::Instance().WaitForAll();
}

std::optional<std::vector<std::uint8_t>> Files::ReadBytes(const std::filesystem::path& path) {
  return ReadAll<std::vector<std::uint8_t>>(path);
}

std::optional<std::string> Files::ReadText(const std::filesystem::path& path) {
  return ReadAll<std::string>(path);
}

std::optional<std::uintmax_t> Files::RemoveAll(const std::filesystem::path& path) {
  BackgroundWriter::Instance().WaitFor(path, true);  // a queued write must not bring a file back after this
  std::error_code ec;
  // The count includes directories, and a path that does not exist gives 0, not none.
  std::uintmax_t count = std::filesystem::remove_all(path, ec);
  if (ec) return std::nullopt;
  return count;
}

bool Files::IsTemporaryName(std::string_view name) {
  return platform::engine::TemporaryFiles::IsTemporaryName(name);
}

bool Files::IsRegularFile(const std::filesystem::path& path) {
  BackgroundWriter::Instance().WaitFor(path, false);
  std::error_code ec;
  // An error, such as a directory that cannot be searched, counts as not being a regular file.
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace platform::io
