/*
 * Installs three process-wide callbacks that lead to the debug overlay, the message box and the
 * click dispatcher, then obtains the lobby and has the resource hub load materials before
 * configuration. The callbacks come first, so a message sent during loading already has a
 * receiver.
 */
#include "ui/WorldTest.h"

#include <string>

#include "foundation/StaticEventCall.h"
#include "platform/engine/ComponentRegistry.h"
#include "ui/UIDebug.h"
#include "ui/UILobby.h"
#include "ui/UIMessageBox.h"
#include "world/ClickMethodControl.h"
#include "world/ResourceManager.h"

void WorldTest::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("WorldTest")) registry.Register<WorldTest>("WorldTest");
}

void WorldTest::Start() {
  // The overlay is looked up at each call, so text logged while none exists is dropped.
  StaticEventCall::UIDebugLogCall = [](const std::string& text) {
    if (UIDebug* overlay = UIDebug::Instance()) overlay->Log(text);
  };
  StaticEventCall::UIMessageBoxCall = [](const std::string& text) {
    if (UIMessageBox* box = UIMessageBox::Instance())
      box->ShowMessageBox(UIMessageBox::Type::Normal, text, {});
  };
  StaticEventCall::OnClickCall = [](const std::string& method, const std::string& args,
                                    platform::engine::SceneObject* clicked) {
    ClickMethodControl::OnClick(method, args, clicked);
  };
  UILobby::Instance();
  if (ResourceManager* hub = ResourceManager::Instance()) {
    hub->LoadMaterials();
    hub->LoadConfig();
  }
}
