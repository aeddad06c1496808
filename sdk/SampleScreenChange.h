// SampleScreenChange: the sample controllers' way to the app's screen-change notifier (width, height), which
// lives above the SDK. The app wires it once (subscribe and unsubscribe); until then a subscription is
// refused with id 0 and the display geometry stays where the session set it. Subscribing is safe from any
// thread when the wired notifier's is; wiring happens before the first scene runs.
#pragma once

#include <functional>

namespace Common {

class SampleScreenChange {
 public:
  using Handler = std::function<void(int width, int height)>;
  using SubscribeFn = std::function<int(Handler)>;
  using UnsubscribeFn = std::function<void(int)>;

  // Points the samples at the app's notifier; empty functions unwire it.
  static void Wire(SubscribeFn subscribe, UnsubscribeFn unsubscribe);
  static bool IsWired();
  // An id for Unsubscribe (0: nothing is wired, the handler is not kept).
  static int Subscribe(Handler handler);
  static void Unsubscribe(int id);
};

}  // namespace Common
