#include "platform/io/HttpTap.h"

#include <atomic>
#include <mutex>

namespace platform::io {
namespace {

std::mutex g_mutex;
// Process-wide: the process's HTTP tap, which whoever installs it (the main job, around a visit) takes out
// again, and request ids unique over the process.
std::shared_ptr<HttpTap> g_tap;
std::atomic<std::uint64_t> g_nextId{1};

}  // namespace

void HttpTap::Install(std::shared_ptr<HttpTap> tap) {
  std::lock_guard lock(g_mutex);
  g_tap = std::move(tap);
}

std::shared_ptr<HttpTap> HttpTap::Current() {
  std::lock_guard lock(g_mutex);
  return g_tap;
}

std::uint64_t HttpTap::NextId() {
  return g_nextId.fetch_add(1);
}

}  // namespace platform::io
