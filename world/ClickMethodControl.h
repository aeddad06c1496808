// The single dispatcher of taps on digital content: maps the action name a tapped object carries
// (DigitalOnClickInfo) to the panel, viewer, player or site behaviour that acts on it. Content only knows
// names; the relay StaticEventCall::OnClickCall leads here.
//
// Action names are compared exactly (case-sensitive). A name outside the table, an empty name, or an
// action whose target is absent (no main screen, no site behaviour, no red-envelope component, no
// template for the video player or the web-view holder) does nothing and logs nothing.
//
// Threads: main thread only; every action runs synchronously inside OnClick.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"

class ClickMethodControl {
 public:
  // Runs the action `onClickMethod` with its argument text for the tapped object `handle` (may be null).
  static void OnClick(const std::string& onClickMethod, const std::string& onClickArgs,
                      platform::engine::SceneObject* handle);

  // The size argument of "picturewindow": a decimal whole number (optional sign, white space around it
  // allowed, within 32 bits); 1 for anything else.
  static int PictureWindowSize(const std::string& args);

  // The operation an action name leads to ("UILobby.ShowPictureWindow", ...), whether or not its target
  // exists now; "" for a name outside the table and for the names that have no action.
  static std::string HandlerName(const std::string& onClickMethod);

  // Every action name the dispatcher knows, in table order (those without an action included).
  static std::vector<std::string> ActionNames();

  // What the last call did, for diagnostics (the run summary, tests); the dispatch never reads it back.
  // lastHandler names the operation reached ("UILobby.ShowDestinationInfo", ...), "" when nothing ran.
  static inline std::string lastMethod;
  static inline std::string lastArgs;
  static inline std::string lastHandler;
  // Told of every call after its action ran: (method, args, the operation reached or ""). Main thread.
  static inline std::function<void(const std::string& method, const std::string& args,
                                   const std::string& handler)>
      Dispatched;

  // Forgets the diagnostics record and the observer (a new app run, as each test is).
  static void ResetStatics();
};
