// What started a cloud localisation request: the host's scan command, the coupling timer or an automatic
// scan. Carried by the request and by its result so that the answer handling can treat each kind apart.
#pragma once

#include <cstdint>

namespace Virelia::QuorModule {

enum class RequestType : std::int32_t {
  MunualClick = 0,  // the host's "startScan" command (main screen)
  Coupling = 1,     // the SLAM-VPS coupling timer
  MunualAuto = 2,   // an automatic scan
};

}  // namespace Virelia::QuorModule
