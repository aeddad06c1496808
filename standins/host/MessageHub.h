// The host's message hub: takes every system-to-host message (declared with its host argument types, so a
// message with other types fails as it would on the phone) from the main thread and from host threads, and
// records each with its typed arguments, scenario time and calling thread, in arrival order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/host/HostClass.h"
#include "platform/host/HostSignature.h"
#include "standins/host/HostContext.h"

namespace standins::host {

struct HostMessage {
  std::uint64_t sequence = 0;  // arrival order, from 0
  double time = 0;             // scenario seconds
  std::string method;
  platform::host::HostArgs args;
  std::thread::id thread;
  std::string threadName;  // "driver", "answer" for host threads; "" otherwise
  // "12.300 fireErrors(9 (int))".
  std::string toString() const;
};

class MessageHub : public std::enable_shared_from_this<MessageHub> {
 public:
  static constexpr const char* kClassName = "com.orvane.ostaro.ui.main.vessa.AndroidVessaMessageHub";
  using Listener = std::function<void(const HostMessage&)>;

  // Own it through a std::shared_ptr (host objects refer back to it weakly).
  explicit MessageHub(std::shared_ptr<HostContext> context);

  // The hub's class (built once) and its one object.
  std::shared_ptr<platform::host::HostClass> hostClass();
  std::shared_ptr<platform::host::HostObject> object();

  std::vector<HostMessage> messages() const;
  std::vector<HostMessage> messagesOf(std::string_view method) const;
  std::size_t count(std::string_view method) const;
  void clear();
  // Called on the sending thread after the message is recorded.
  void addListener(Listener listener);

  // The messages the hub accepts, with their host argument types.
  static const std::vector<platform::host::HostSignature>& Messages();

 private:
  void record(const std::string& method, const platform::host::HostArgs& args);

  std::shared_ptr<HostContext> context_;
  std::shared_ptr<platform::host::HostClass> class_;
  std::shared_ptr<platform::host::HostObject> object_;
  mutable std::mutex mutex_;
  std::vector<HostMessage> messages_;
  std::uint64_t nextSequence_ = 0;
  std::vector<Listener> listeners_;
};

}  // namespace standins::host
