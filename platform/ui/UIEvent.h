// UIEvent: the listener list behind a UI element's events (a button's click, a field's change,
// a toggle's value): the engine's general event type under the UI layer's name. Main thread.
#pragma once

#include "platform/engine/EngineEvent.h"

namespace platform::ui {

template <class... Args>
using UIEvent = engine::EngineEvent<Args...>;

}  // namespace platform::ui
