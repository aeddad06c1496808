// The side menu of the navigation search panel: it receives the begin, move and end of a pointer drag. A
// drag's begin waits for the first drag end ever seen and then ejects the menu; the return and eject
// steps compute the menu parts' positions, which nothing applies (the menu's movement is not defined).
// Publishes itself when created. Lives as long as the scene that holds it.
//
// Threads: main thread.
#pragma once

#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/PointerHandlers.h"

namespace platform::ui {
class RectTransform;
}

class Drag : public platform::engine::Component,
             public platform::ui::IBeginDragHandler,
             public platform::ui::IDragHandler,
             public platform::ui::IEndDragHandler {
 public:
  using Vector3 = platform::engine::Vector3;
  // Positions of LeftPanel, RightPanel and LogoImage (canvas units).
  using MenuPositions = std::array<Vector3, 3>;
  static constexpr MenuPositions kEjectPositions = {Vector3{-122.5f, 0, 0}, Vector3{1210, 0, 0},
                                                    Vector3{172, 93, 0}};
  static constexpr MenuPositions kBackPositions = {Vector3{122.5f, 0, 0}, Vector3{949, 0, 0},
                                                   Vector3{390, 93, 0}};

  // Registers the component type "Drag" (idempotent).
  static void RegisterType();
  // The last Drag created (none when it is gone).
  static Drag* Instance() { return _instance.get(); }
  static void ResetStatics() { _instance = {}; }

  bool m_isDrageEnd = false;  // set by a drag end, never cleared
  float defaultDelay = 3.0f;  // not used
  platform::engine::Handle<platform::ui::RectTransform> LeftPanel, RightPanel, LogoImage;
  bool IsReadyBack = false;  // not used

  // Computes the return positions after no delay (a routine).
  void BackMenu();
  platform::engine::Routine BackMenuIEnu(float delay);
  // Computes the eject positions.
  void EjectMenu();
  // The positions the last return or eject step computed, and how many steps of each ran.
  MenuPositions lastPositions{};
  int backSteps = 0;
  int ejectSteps = 0;

  void OnBeginDrag(platform::ui::PointerEventData& eventData) override;
  void OnDrag(platform::ui::PointerEventData& eventData) override;
  void OnEndDrag(platform::ui::PointerEventData& eventData) override;
  void Awake() override;

 private:
  platform::engine::Routine EjectWhenDragEnds();
  static inline platform::engine::Handle<Drag> _instance;
};
