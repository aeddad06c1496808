/*
 * Keeps a queue of result codes per endpoint and hands them out one at a time, falling back to
 * kOk, while logging what was handed out. A single mutex guards queues, log and draw count, so
 * Script may run between two answers.
 */
#include "standins/cloud/business/ActivityScript.h"

#include <utility>

namespace standins::cloud::business {

void ActivityScript::Script(Endpoint endpoint, std::vector<std::string> codes) {
  std::lock_guard lock(mutex_);
  auto& queue = codes_[static_cast<int>(endpoint)];
  queue.assign(std::make_move_iterator(codes.begin()), std::make_move_iterator(codes.end()));
}

std::string ActivityScript::Next(Endpoint endpoint) {
  std::lock_guard lock(mutex_);
  auto& queue = codes_[static_cast<int>(endpoint)];
  std::string code = kOk;
  if (!queue.empty()) {
    code = std::move(queue.front());
    queue.pop_front();
  }
  // Counts whatever the code is: after Script(Draw, {"20220003"}), two calls give "20220003" and
  // "0", and draws() is 2.
  if (endpoint == Endpoint::Draw) ++draws_;
  answered_.push_back({endpoint, code});
  return code;
}

int ActivityScript::draws() const {
  std::lock_guard lock(mutex_);
  return draws_;
}

std::vector<ActivityScript::Answered> ActivityScript::answered() const {
  std::lock_guard lock(mutex_);
  return answered_;
}

const char* ActivityScript::Name(Endpoint endpoint) {
  switch (endpoint) {
    case Endpoint::Config:
      return "config";
    case Endpoint::Involve:
      return "involve";
    case Endpoint::Draw:
      return "draw";
  }
  return "?";
}

}  // namespace standins::cloud::business
