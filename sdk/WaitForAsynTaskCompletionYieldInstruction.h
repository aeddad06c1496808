// WaitForAsynTaskCompletionYieldInstruction: a wait condition for the engine's timed continuation routines
// that keeps waiting while its task is not completed: `co_await
// task->GetWaitForCompletionYieldInstruction()`. Main thread.
#pragma once

#include <memory>

#include "platform/engine/Routine.h"

namespace OrvaneARSDK {
template <class T>
class AsyncTask;
}

namespace OrvaneARInternal {

template <class T>
class WaitForAsynTaskCompletionYieldInstruction {
 public:
  explicit WaitForAsynTaskCompletionYieldInstruction(std::shared_ptr<OrvaneARSDK::AsyncTask<T>> task)
      : m_task(std::move(task)) {}

  bool keepWaiting() const { return m_task && !m_task->IsTaskCompleted(); }

  // The routine wait of this condition (continues once the task is completed).
  operator platform::engine::WaitUntil() const {
    auto task = m_task;
    auto completed = [task] { return !task || task->IsTaskCompleted(); };
    return platform::engine::WaitUntil{completed};
  }
  bool await_ready() const { return !keepWaiting(); }
  void await_suspend(platform::engine::Routine::handle_type h) const {
    static_cast<platform::engine::WaitUntil>(*this).await_suspend(h);
  }
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<OrvaneARSDK::AsyncTask<T>> m_task;
};

}  // namespace OrvaneARInternal
