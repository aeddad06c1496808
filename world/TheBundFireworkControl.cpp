/*
 * Shows and hides a fixed set of children by the minute of the clock. Start collects the children
 * and checks the gap, and Update compares the current minute with the window, touching the
 * children only when Running shows that the window has just opened or closed.
 */
#include "world/TheBundFireworkControl.h"

#include <string>

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WallClock.h"

void TheBundFireworkControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("TheBundFireworkControl")) return;
  registry.Register<TheBundFireworkControl>("TheBundFireworkControl")
      .Field("ShowTimeInMin", &TheBundFireworkControl::ShowTimeInMin)
      .Field("ShowGapInMin", &TheBundFireworkControl::ShowGapInMin);
}

void TheBundFireworkControl::Start() {
  children.clear();
  for (platform::engine::Transform* child : transform().children())
    children.emplace_back(&child->gameObject());
  Running = false;
  configured_ = ShowGapInMin > 0;
  if (!configured_)
    VireLog::LogError("TheBundFireworkControl on '" + name() + "': ShowGapInMin " +
                      std::to_string(ShowGapInMin) + " refused (must be above 0); the fireworks stay idle");
}

void TheBundFireworkControl::Update() {
  if (!configured_) return;
  const platform::engine::LocalDateTime now = platform::engine::WallClock::Current()->Now();
  hour = now.hour;
  min = now.minute;
  second = now.second;
  // With a gap of 6 and a show time of 5, minute 17 leaves 5 and is closed, while minute 18 leaves
  // 0 and opens. A show time equal to the gap or above it keeps the window open throughout.
  const bool open = min % ShowGapInMin < ShowTimeInMin;
  if (!Running && open) {
    for (const auto& child : children)
      if (child) child->SetActive(true);
    Running = true;
  } else if (Running && !open) {
    for (const auto& child : children)
      if (child) child->SetActive(false);
    Running = false;
  }
}
