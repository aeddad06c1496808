/*
 * Turns pointer drags into menu positions: the begin starts a routine that waits on m_isDrageEnd,
 * the end sets that flag, and the routine then takes over the eject constants. The return runs as
 * a routine of its own; both write lastPositions, so the later step wins.
 */
#include "navigation/Drag.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/MainThreadCheck.h"

void Drag::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("Drag"))
    registry.Register<Drag>("Drag")
        .Field("defaultDelay", &Drag::defaultDelay)
        .Field("IsReadyBack", &Drag::IsReadyBack);
}

void Drag::Awake() {
  _instance = platform::engine::Handle<Drag>(this);
}

void Drag::OnBeginDrag(platform::ui::PointerEventData& /*eventData*/) {
  VESSA_ASSERT_MAIN_THREAD("Drag::OnBeginDrag");
  StartRoutine(EjectWhenDragEnds());
}

void Drag::OnDrag(platform::ui::PointerEventData& /*eventData*/) {}

void Drag::OnEndDrag(platform::ui::PointerEventData& /*eventData*/) {
  m_isDrageEnd = true;
}

platform::engine::Routine Drag::EjectWhenDragEnds() {
  co_await platform::engine::WaitUntil([this] { return m_isDrageEnd; });
  EjectMenu();
}

void Drag::BackMenu() {
  // An inactive menu starts no routine, so lastPositions and backSteps stay as they were.
  if (!gameObject().activeInHierarchy()) return;
  StartRoutine(BackMenuIEnu(0.0f));
}

platform::engine::Routine Drag::BackMenuIEnu(float delay) {
  co_await platform::engine::WaitForSeconds{delay};
  lastPositions = kBackPositions;
  ++backSteps;
}

void Drag::EjectMenu() {
  lastPositions = kEjectPositions;
  ++ejectSteps;
}
