// Toast: shows a short message on a panel for 1.5 s. The component sits on the panel, whose children "Image"
// and "Text" (a UI text) it shows and hides with it; a new message restarts the 1.5 s. Main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace Common {

class Toast : public platform::engine::Component {
 public:
  static constexpr float kShowSeconds = 1.5f;

  void Awake() override;
  void Start() override;
  // Shows the panel with `message` until 1.5 s from now.
  void ShowToast(const std::string& message);

 private:
  void _Hide();
  void SetShown(bool shown);

  platform::engine::Handle<platform::engine::SceneObject> m_Image;
  platform::engine::Handle<platform::engine::SceneObject> m_Text;
};

}  // namespace Common
