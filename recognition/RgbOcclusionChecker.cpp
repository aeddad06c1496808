// The in-range reporter of occlusion; all of its state is the class-wide callback in the header.
#include "recognition/RgbOcclusionChecker.h"
