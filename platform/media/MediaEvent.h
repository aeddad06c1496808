// MediaEvent: the listener list behind a media player's events (prepared, started, loop point,
// error): the engine's general event type under the media layer's name. Main thread.
#pragma once

#include "platform/engine/EngineEvent.h"

namespace platform::media {

template <class... Args>
using MediaEvent = engine::EngineEvent<Args...>;

}  // namespace platform::media
