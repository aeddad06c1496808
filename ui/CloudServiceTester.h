// The cloud-service test panel of a test scene: shows and edits the business-service client's header
// values and fires five fixed requests (signature, transfer, lottery draw, user awards, participation),
// showing each reply, or the client's failure text, as it comes in "Result". No other component refers to
// it.
//
// The members are set by the scene; one left empty is taken from the panel's child of the same name
// ("appId", "SignatureBtn", "Result", ...). The client reads every header value but "scene" again from the
// host before each request, so an edit of "scene" reaches the next requests and the other edits last only
// until the next request is sent.
//
// Threads: main thread; replies arrive on the main thread, each overwriting "Result" in the order they
// complete.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

class CloudServiceTester : public platform::engine::Component {
 public:
  // Registers the component type "CloudServiceTester" for scenes made from data (idempotent).
  static void RegisterType();

  static constexpr const char* kAwardsPath = "/lens/v1/business/award/user/awards";

  template <class T>
  using Ref = platform::engine::Handle<T>;
  Ref<platform::ui::InputField> DEFAULT_QUOR_URL;
  Ref<platform::ui::InputField> appId, packageName, packageVersion, zelkVersion, romVersion, androidVersion,
      terminalType, scene, lang, homeCountry, requestId, apkUuid;
  Ref<platform::ui::InputField> Authorization;  // not used
  Ref<platform::ui::Button> SignatureBtn, TransferBtn, DrawBtn, awardsButton, invoveBtn;
  Ref<platform::ui::Text> Result;

  // Binds the buttons, shows the base address and binds each header field to its value.
  void Start() override;

  // The five requests.
  void Signature();
  void Transfer();
  void Draw();
  void Awards();
  void Involve();

 private:
  void Send(const std::string& path, bool withTransferKeys, bool withSignatureKeys);
};
