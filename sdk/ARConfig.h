// ARConfig: the default configuration, world tracking with its defaults.
#pragma once

#include "sdk/ARWorldTrackingConfig.h"

namespace OrvaneARSDK {

class ARConfig : public ARWorldTrackingConfig {};

}  // namespace OrvaneARSDK
