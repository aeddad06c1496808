// Where HTTP completions are delivered: a function that takes a job and runs it later on the main thread
// (the engine's main-thread queue, drained during the frame). Called from the HTTP worker thread.
#pragma once

#include <functional>

namespace platform::io {

using HttpPoster = std::function<void(std::function<void()>)>;

}  // namespace platform::io
