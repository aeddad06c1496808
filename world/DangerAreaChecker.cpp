// The danger-area reporter; all of its state is the class-wide callback in the header.
#include "world/DangerAreaChecker.h"
