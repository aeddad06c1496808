// The debug switch page of the settings page ("BatteryTest" tab), for battery tests: switches 2D and 3D
// recognition, GPS and indoor location, loading of real-world and digital content, shadows and RGB
// occlusion on and off at run time, edits the occlusion action and removes named digital objects. Each
// switch button has a child "Select" that shows whether its feature is on. The switches live in the build
// switches and preferences; the page keeps no state of its own.
//
// The eight button members are set by the page's template; one left empty is taken from the child of the
// same name without the "m_" ("Detect2dBtn", ...). The children "rmdigital" (an input field and the button
// "rmdigital/Button"), "rgboccbtn" (a button with "Select") and "rgbaction" (an input field) are found by
// name. The settings page runs Init once, last, when it builds itself.
//
// Switching content loading off empties and deactivates that content root instead of destroying it: the
// world check and the loaders keep finding their root, and switching loading on again loads the content
// again.
//
// Threads: main thread.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Button.h"

class BatteryTest : public platform::engine::Component {
 public:
  platform::engine::Handle<platform::ui::Button> m_Detect2dBtn;
  platform::engine::Handle<platform::ui::Button> m_Detect2dTestBtn;
  platform::engine::Handle<platform::ui::Button> m_Detect3dBtn;
  platform::engine::Handle<platform::ui::Button> m_Detect3dTestBtn;
  platform::engine::Handle<platform::ui::Button> m_LbsGpsBtn;
  platform::engine::Handle<platform::ui::Button> m_LoadRealWorldBtn;
  platform::engine::Handle<platform::ui::Button> m_LoadDigitalBtn;
  platform::engine::Handle<platform::ui::Button> m_ShowShadowBtn;

  // Registers the component type "BatteryTest" for templates made from data (idempotent).
  static void RegisterType();

  // Binds every control and sets every "Select" mark to the current state.
  void Init();

  // The occlusion action typed into "rgbaction": a whole decimal integer, else 0.
  static int ParseAction(const std::string& text);
  // Empties a content root (its children are destroyed at the end of the frame) and deactivates it.
  static void EmptyRoot(platform::engine::SceneObject* root);
};
