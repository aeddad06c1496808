#include "platform/io/HttpOperation.h"

namespace platform::io {
namespace {
const HttpResult kNoResult{};
const std::string kNoUrl;
}  // namespace

void HttpOperation::Abort() const {
  if (state_) state_->RequestAbort();
}

float HttpOperation::downloadProgress() const {
  return state_ ? state_->progress() : 0.0f;
}

bool HttpOperation::isDone() const {
  return state_ && state_->delivered();
}

const HttpResult& HttpOperation::result() const {
  // The worker writes the result before it posts the delivery; until the delivery has run here the result
  // may still be being written, so it is not read.
  return state_ && state_->delivered() ? state_->result() : kNoResult;
}

const std::string& HttpOperation::url() const {
  return state_ ? state_->request().url : kNoUrl;
}

void HttpOperation::OnDone(std::function<void()> fn) const {
  if (state_) state_->AddWaiter(std::move(fn));
}

}  // namespace platform::io
