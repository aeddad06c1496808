// ARSessionStatus: the state of the one AR session; frame queries answer only in RUNNING or PAUSED.
#pragma once

namespace OrvaneARSDK {

enum class ARSessionStatus : int { STOPPED = 0, INIT = 1, RESUMED = 2, RUNNING = 3, PAUSED = 4 };

}  // namespace OrvaneARSDK
