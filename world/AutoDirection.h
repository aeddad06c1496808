// Keeps a label on the viewer-facing face its `AutoLook` found: every frame the label moves to the computed
// place and points its forward axis along the face's normal. Without an `AutoLook` it turns its forward axis
// horizontally towards `m_Viewer`.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "world/ContentRef.h"

class AutoDirection : public platform::engine::Component {
 public:
  // Registers the component type "AutoDirection" with its content fields (idempotent).
  static void RegisterType();

  ContentRef m_AutoLookCom;  // the object whose AutoLook the label follows (may be absent)
  ContentRef m_Viewer;

  void Start() override;
  void Update() override;
};
