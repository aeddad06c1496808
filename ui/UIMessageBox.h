// The one service through which components tell the user something: message boxes with a text and an OK
// button, and a one-line notice that disappears after a few seconds. Every text goes to the log; boxes
// and notices are drawn only while the build switch `vireMessageBoxLog` is not 0 (0 by default).
// One instance for the app, made from the built-in template "Prefabs/UI/UIMessageBox" on first use and
// kept across scene changes; the hide timer of the notice runs on the engine clock.
//
// Threads: main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Text.h"

class UIMessageBox : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    _instance = {};
    Told = nullptr;
  }
  static constexpr const char* kTemplatePath = "Prefabs/UI/UIMessageBox";

  enum class Type { Normal = 0 };

  // What the service was given to tell the user.
  enum class Said { Notice, Box };
  // Told of every text the service takes, as it logs it: after a notice equal to the one on the line was
  // dropped, and whether or not the build draws it (`drawn`: the message-box switch is on). For
  // diagnostics (the run summary); the service never reads it back. Main thread.
  static inline std::function<void(Said said, const std::string& text, bool drawn)> Told;

  // The service; on first use copies the template, names the copy "UIMessageBox", runs Init and keeps
  // it across scene changes. Without a template the service still logs every text but draws nothing.
  static UIMessageBox* Instance();
  // Registers the component type "UIMessageBox" for templates made from data (idempotent).
  static void RegisterType();

  // Publishes the instance, takes the template's box "NormalClone" (hidden) as pool entry 0 and binds
  // the lines "NoticeTip" and "ErrorTip" (emptied and shown).
  void Init();

  // For Normal: the first hidden box of the pool, or a new copy of entry 0 (shown, under entry 0's
  // parent, at anchored position (0, 0), appended to the pool). nullptr for any other type.
  platform::engine::SceneObject* GetBox(Type type);

  // Logs `content`; when boxes are drawn, shows a free box with the text. Its OK button runs
  // `callback(true)` (when given) and hides the box again.
  void ShowMessageBox(Type type, const std::string& content, std::function<void(bool)> callback);

  // Shows `content` on the notice line for `duration` seconds (scaled engine time). A text equal to the
  // one on the line is dropped (no log, the timer is not restarted); a different one replaces it and
  // restarts the timer.
  void ShowNotice(const std::string& content, float duration);
  // Empties the notice line (the timer "HideNotice").
  void HideNotice();
  // Empties the error line.
  void HideErrorTip();

  std::vector<platform::engine::Handle<platform::engine::SceneObject>> m_NormalBoxPool;
  platform::engine::Handle<platform::ui::Text> m_NoticeTip;
  platform::engine::Handle<platform::ui::Text> m_ErrorTip;

  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<UIMessageBox> _instance;
};
