/*
 * Copies model files from the app's streaming assets into its persistent storage and loads the
 * segmentation mask model into the AR engine. Both jobs are routines that read through one shared,
 * lazily made HTTP client; a copy hands its disk writes to workers and waits on their handles. A
 * model counts as present when a file of its name exists, so a partial file must not appear under
 * that name. The loader neither starts nor awaits a copy: its file has to be in place already.
 */
#include "foundation/AndroidModelManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "foundation/GlobalStatic.h"
#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/JobHandle.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/WorkerPool.h"
#include "platform/io/HttpClient.h"
#include "platform/io/HttpRequest.h"
#include "platform/io/HttpRequestOperation.h"
#include "sdk/ARSession.h"
#include "session/VireSessionManager.h"

namespace fs = std::filesystem;

namespace {

// Writes `bytes` to `target` + ".part", flushes it to disk and renames it onto `target`. A leftover
// temporary file of an earlier copy is overwritten. Answers "" or the reason of the failure (the
// temporary file is then removed and `target` left as it was).
std::string WriteThenRename(const fs::path& target, const std::string& bytes) {
  // The temporary file lies in the target's own directory, which keeps the rename within one file
  // system, as rename requires.
  fs::path temp = target;
  temp += AndroidModelManager::kPartialSuffix;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + temp.string() + ": " + std::strerror(errno);
  std::size_t written = 0;
  // One write may take fewer bytes than asked: of 10 bytes the first call may take 6, and the next
  // then sends 4 from offset 6. With an empty body the loop is skipped and an empty file results.
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A result of 0 does not set errno, so a full disk is reported for it instead of a stale
      // error.
      std::string reason = "cannot write " + temp.string() + ": " + std::strerror(n < 0 ? errno : ENOSPC);
      ::close(fd);
      ::unlink(temp.c_str());
      return reason;
    }
    written += static_cast<std::size_t>(n);
  }
  // The bytes must be on disk before the rename makes the file visible under the model's name.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string reason = "cannot flush " + temp.string() + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return reason;
  }
  // On POSIX systems rename replaces an existing target in one step, so readers see the old file
  // or the complete new one.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    std::string reason = "cannot rename onto " + target.string() + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return reason;
  }
  return {};
}

}  // namespace

AndroidModelManager::AndroidModelManager() = default;
AndroidModelManager::~AndroidModelManager() = default;

// A new carrier object is made when the handle yields null. The handle is assigned after
// AddComponent, so it is right whether or not Awake has set it by then.
AndroidModelManager* AndroidModelManager::Instance() {
  if (AndroidModelManager* live = instance_.get()) return live;
  auto object = platform::engine::SceneObject::Create("AndroidModelManager");
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  AndroidModelManager& added = object->AddComponent<AndroidModelManager>();
  instance_ = platform::engine::Handle<AndroidModelManager>(&added);
  return &added;
}

// A component that wakes while another one is registered leaves that one in place.
void AndroidModelManager::Awake() {
  if (!instance_) instance_ = platform::engine::Handle<AndroidModelManager>(this);
}

void AndroidModelManager::OnDestroy() {
  client_.reset();
}

platform::io::HttpClient& AndroidModelManager::client() {
  if (!client_) client_ = std::make_unique<platform::io::HttpClient>();
  return *client_;
}

void AndroidModelManager::CopyFileAsyncOnAndroid() {
  StartRoutine(CopyRoutine());
}

platform::engine::Routine AndroidModelManager::CopyRoutine() {
  ++runningCopies_;
  // The destructor lowers the count on every way out, also when the routine is destroyed while it
  // waits.
  struct Running {
    int& count;
    ~Running() { --count; }
  } running{runningCopies_};

  // Every missing model is read at once; as each read is in, its flushed write (tens of milliseconds a
  // model) runs on a worker. The routine then waits for the writes and reports them in list order.
  struct Copy {
    std::string path;
    fs::path target;
    std::shared_ptr<platform::io::HttpRequestOperation> read;
    platform::engine::JobHandle write;
    // Shared with the worker, which may still store its result after the routine and its list are
    // gone.
    std::shared_ptr<std::string> failed;
    bool writing = false;
  };
  std::vector<Copy> copies;
  auto& resources = platform::engine::Engine::Current().resources();
  const std::string from = resources.streamingAssetsUrl() + "/";
  const std::string to = resources.persistentDataPath().string() + "/";
  for (const std::string& path : AndroidModelPath) {
    const fs::path target = to + path;
    std::error_code ec;
    if (fs::exists(target, ec)) continue;  // only complete copies carry the model's name
    VireLog::Log("CopyFileAsyncOnAndroid: copying from " + from + path + " to " + to);
    platform::io::HttpRequest request = platform::io::HttpRequest::Download(from + path);
    request.allowFileScheme = true;
    // Sending all requests before the first co_await lets the reads overlap; the loop below
    // collects them in list order.
    copies.push_back({path, target, client().SendAsync(std::move(request)), {}, nullptr});
  }
  for (Copy& copy : copies) {
    co_await copy.read;
    const platform::io::HttpResult& result = copy.read->result();
    if (!result.succeeded()) {
      VireLog::LogError("CopyFileAsyncOnAndroid: cannot read " + from + copy.path + ": " + result.error);
      continue;  // nothing written: the next copy tries again
    }
    // Another copy routine may have written it while this one read.
    std::error_code ec;
    if (fs::exists(copy.target, ec)) continue;
    fs::create_directories(copy.target.parent_path(), ec);
    if (ec) {
      VireLog::LogError("CopyFileAsyncOnAndroid: cannot create " + copy.target.parent_path().string() + ": " +
                        ec.message());
      continue;
    }
    copy.failed = std::make_shared<std::string>();
    // The job captures copies and no reference to the list entry, so it does not depend on the
    // routine staying alive.
    copy.write = platform::engine::Engine::Current().workers().Schedule(
        [target = copy.target, bytes = result.body, failed = copy.failed] {
          *failed = WriteThenRename(target, bytes);
        });
    copy.writing = true;
  }
  for (const Copy& copy : copies) {
    if (!copy.writing) continue;
    // Capturing the entry by reference holds because the list no longer grows and lives in the
    // routine's frame across the wait.
    auto written = [&copy] { return copy.write.IsCompleted(); };
    co_await platform::engine::WaitUntil{written};
    // A job that did not run leaves the text empty, which would read as success, so the outcome is
    // checked first.
    const std::string failure = copy.write.outcome() == platform::engine::JobHandle::Outcome::Done
                                    ? *copy.failed
                                    : "the write of " + copy.target.string() + " did not run";
    if (!failure.empty()) {
      VireLog::LogError("CopyFileAsyncOnAndroid: " + failure);
      continue;
    }
    VireLog::Log("CopyFileAsyncOnAndroid: file copy done: " + copy.path);
  }
}

std::string AndroidModelManager::TestSegMaskModelPath() {
  return GlobalStatic::StorageRoot() + kTestSegMaskModelInStorage;
}

void AndroidModelManager::LoadSegMaskModel() {
  StartRoutine(LoadSegMaskRoutine());
}

platform::engine::Routine AndroidModelManager::LoadSegMaskRoutine() {
  const std::string path = TestSegMaskModelPath();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    VireLog::LogError(path + " is null");
    co_return;
  }
  platform::io::HttpRequest request =
      platform::io::HttpRequest::Download(platform::engine::Resources::FileUrl(path));
  request.allowFileScheme = true;
  auto read = client().SendAsync(std::move(request));
  co_await read;
  if (!read->result().succeeded()) {
    VireLog::LogError(path + " is null");
    co_return;
  }
  using OrvaneARSDK::ARSession;
  // Called on the engine's notify thread.
  ARSession::SetMaskInfoCallback([](OrvaneARInternal::NDKSegMaskInfo info) {
    {
      // The lock covers just the store of the struct; the log below uses the local argument and
      // needs no lock.
      std::lock_guard lock(VireSessionManager::maskInfoMutex);
      VireSessionManager::maskInfo = info;
    }
    // Raised after the info is stored, so the flag does not first appear before there is data to
    // read.
    VireSessionManager::maskInfoComplete = true;
    VireLog::Log("LoadSegMaskModel maskInfo width: " + std::to_string(info.width) +
                 " height: " + std::to_string(info.height) + " stride: " + std::to_string(info.stride) +
                 " channel: " + std::to_string(info.channel) +
                 " bufferSize: " + std::to_string(info.bufferSize));
  });
  const std::string& body = read->result().body;
  // The body holds chars while the load takes unsigned bytes, so each is converted: a char of -1
  // becomes 255.
  const std::vector<std::uint8_t> bytes(body.begin(), body.end());
  // The callback is registered by now, so a report that follows the load at once finds it in
  // place.
  ARSession::LoadEntityData(&bytes, ARSession::AREntityType::ENTITY_SEG_MASK);
}
