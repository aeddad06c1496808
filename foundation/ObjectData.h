// A per-object data holder: one field that carries any value a component wants to keep on a scene object.
// It has no behaviour of its own. Main thread.
#pragma once

#include <any>

#include "platform/engine/Component.h"

class ObjectData : public platform::engine::Component {
 public:
  std::any data;
};
