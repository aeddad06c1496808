// The debug tools' frame-rate label; its fields are in the header.
#include "ui/FPSCounter.h"
