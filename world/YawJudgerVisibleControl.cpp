// The yaw-check marker; all of its state is the class-wide callback in the header.
#include "world/YawJudgerVisibleControl.h"
