#include "sdk/SampleScreenChange.h"

#include <utility>

namespace Common {

namespace {

struct Wiring {
  SampleScreenChange::SubscribeFn subscribe;
  SampleScreenChange::UnsubscribeFn unsubscribe;
};

// A function-local object, so wiring from another library's static initialisation finds it constructed.
// Process-wide: the samples' wiring to the app's screen notifier, made once at the program's start; a reset
// would cut them off.
Wiring& TheWiring() {
  static Wiring wiring;
  return wiring;
}

}  // namespace

void SampleScreenChange::Wire(SubscribeFn subscribe, UnsubscribeFn unsubscribe) {
  TheWiring() = Wiring{std::move(subscribe), std::move(unsubscribe)};
}

bool SampleScreenChange::IsWired() {
  return static_cast<bool>(TheWiring().subscribe);
}

int SampleScreenChange::Subscribe(Handler handler) {
  auto& wiring = TheWiring();
  return wiring.subscribe ? wiring.subscribe(std::move(handler)) : 0;
}

void SampleScreenChange::Unsubscribe(int id) {
  auto& wiring = TheWiring();
  if (id != 0 && wiring.unsubscribe) wiring.unsubscribe(id);
}

}  // namespace Common
