// Tap dispatch on content.
#include "world/ClickMethodControl.h"

void ClickMethodControl::OnClick(const std::string& method, const std::string& args,
                                 platform::engine::SceneObject*) {
  lastMethod = method;
  lastArgs = args;
}
