// The stand-in's render thread: runs the jobs that render events post (frame production), one at a
// time in order, and lets the issuing thread wait until all posted jobs are done. Started with the
// session, stopped (pending jobs still run) and joined by Stop() or the destructor.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace standin::trevane {

class RenderWorker {
 public:
  RenderWorker();
  ~RenderWorker();
  RenderWorker(const RenderWorker&) = delete;
  RenderWorker& operator=(const RenderWorker&) = delete;

  // Any thread. Ignored after Stop().
  void Post(std::function<void()> job);
  // Any thread but the render thread: blocks until every job posted before the call has run.
  void WaitIdle();
  void Stop();
  // True on the render thread itself.
  bool IsRenderThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace standin::trevane
