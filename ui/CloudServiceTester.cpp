/*
 * Connects a panel's buttons and text fields to the static header values and requests of
 * CloudServiceApi. Start resolves the controls and binds them from two local tables, one pairing
 * buttons with request methods, the other pairing fields with header strings. Typing writes
 * straight into the shared string, while a button runs its method, which calls Send with a path
 * and a choice of arguments. Send passes them to the client, and the reply callback writes the
 * text into Result.
 */
#include "ui/CloudServiceTester.h"

#include <functional>

#include "foundation/CloudServiceApi.h"
#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

using platform::engine::Handle;
using platform::engine::Transform;
using platform::ui::Button;
using platform::ui::InputField;
using platform::ui::Text;

namespace {

// A member left empty by the scene comes from the child of its name.
template <class T>
void Resolve(Handle<T>& member, Transform& panel, const char* name) {
  // A control set by the scene is kept. If the lookup fails, the handle stays empty after the log
  // line, and its users test for that.
  if (member) return;
  Transform* child = panel.Find(name);
  T* found = child ? child->gameObject().template GetComponentInChildren<T>(true) : nullptr;
  if (!found) {
    VireLog::LogError(std::string("CloudServiceTester Start: the panel has no \"") + name + "\"");
    return;
  }
  member = Handle<T>(found);
}

}  // namespace

void CloudServiceTester::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("CloudServiceTester")) registry.Register<CloudServiceTester>("CloudServiceTester");
}

void CloudServiceTester::Start() {
  const struct {
    Handle<Button>& button;
    const char* name;
    void (CloudServiceTester::*request)();
  } buttons[] = {{SignatureBtn, "SignatureBtn", &CloudServiceTester::Signature},
                 {TransferBtn, "TransferBtn", &CloudServiceTester::Transfer},
                 {DrawBtn, "DrawBtn", &CloudServiceTester::Draw},
                 {awardsButton, "awardsButton", &CloudServiceTester::Awards},
                 {invoveBtn, "invoveBtn", &CloudServiceTester::Involve}};
  for (const auto& b : buttons) {
    Resolve(b.button, transform(), b.name);
    if (Button* button = b.button.get())
      button->onClick().AddListener([self = Handle<CloudServiceTester>(this), request = b.request] {
        if (CloudServiceTester* panel = self.get()) (panel->*request)();
      });
  }
  Resolve(Result, transform(), "Result");
  // This field is only resolved: no text is set and no listener added, though a missing child is
  // still logged.
  Resolve(Authorization, transform(), "Authorization");

  // The base address is shown only: edits of the field are not read.
  Resolve(DEFAULT_QUOR_URL, transform(), "DEFAULT_QUOR_URL");
  if (InputField* field = DEFAULT_QUOR_URL.get()) field->SetText(CloudServiceApi::DEFAULT_QUOR_URL());

  const struct {
    Handle<InputField>& field;
    const char* name;
    std::string& value;
  } headers[] = {{appId, "appId", CloudServiceApi::appId},
                 {packageName, "packageName", CloudServiceApi::packageName},
                 {packageVersion, "packageVersion", CloudServiceApi::packageVersion},
                 {zelkVersion, "zelkVersion", CloudServiceApi::zelkVersion},
                 {romVersion, "romVersion", CloudServiceApi::romVersion},
                 {androidVersion, "androidVersion", CloudServiceApi::androidVersion},
                 {terminalType, "terminalType", CloudServiceApi::terminalType},
                 {scene, "scene", CloudServiceApi::scene},
                 {lang, "lang", CloudServiceApi::lang},
                 {homeCountry, "homeCountry", CloudServiceApi::homeCountry},
                 {requestId, "requestId", CloudServiceApi::requestId},
                 {apkUuid, "apkUuid", CloudServiceApi::apkUuid}};
  for (const auto& h : headers) {
    Resolve(h.field, transform(), h.name);
    InputField* field = h.field.get();
    if (!field) continue;
    // The text is set before the listener is added, so this first fill does not pass through it.
    field->SetText(h.value);
    // The pointer leads to the static string itself, not to the table entry, so it stays valid
    // after Start returns.
    std::string* value = &h.value;
    field->onValueChanged().AddListener([value](const std::string& text) { *value = text; });
  }
}

void CloudServiceTester::Send(const std::string& path, bool withTransferKeys, bool withSignatureKeys) {
  CloudServiceApi::Args args;
  // The second flag counts only together with the first. Signature sends three arguments,
  // Transfer, Draw and Awards send five, and Involve sends none.
  if (withTransferKeys) {
    args = {{"requestUrl", std::string("QUOR")},
            {"service", std::string("QUOR")},
            {"serviceVersion", std::string("v1.0.0")}};
    if (withSignatureKeys) {
      args.emplace_back("signature", std::string());
      args.emplace_back("payload", std::string());
    }
  }
  CloudServiceApi* api = CloudServiceApi::Instance();
  // Without a client nothing is sent and Result keeps its earlier text.
  if (!api) return;
  api->Get(
      path,
      [self = Handle<CloudServiceTester>(this)](bool /*ok*/, const std::string& text) {
        CloudServiceTester* panel = self.get();
        if (Text* result = panel ? panel->Result.get() : nullptr) result->SetText(text);
      },
      args, "", "", true);
}

void CloudServiceTester::Signature() {
  Send(CloudServiceApi::kSignaturePath, true, false);
}
void CloudServiceTester::Transfer() {
  Send(CloudServiceApi::kTransferPath, true, true);
}
void CloudServiceTester::Draw() {
  Send(CloudServiceApi::kLotteryDrawPath, true, true);
}
void CloudServiceTester::Awards() {
  Send(kAwardsPath, true, true);
}
void CloudServiceTester::Involve() {
  Send(CloudServiceApi::kActivityInvolvePath, false, false);
}
