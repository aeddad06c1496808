/*
 * Connects the panel's input fields and buttons to VxApiProvider. Start looks the children up
 * once, keeps the fields as handles and binds the buttons to StartLimit and StopLimit.
 * StartLimitCpu takes no arguments, so StartLimit has to store the limits in the provider before
 * calling it.
 */
#include "ui/LimitCpu.h"

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/VireLog.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/NumberText.h"

using platform::engine::Handle;
using platform::engine::Transform;
using platform::ui::Button;
using platform::ui::InputField;
using Virelia::VxApi::VxApiProvider;

namespace {

// Null, with the name logged, both when the child is missing and when no T is found under it.
// Start then carries on, so one missing child doesn't keep the others from being bound.
template <class T>
T* UnderChild(Transform& panel, const char* name) {
  Transform* child = panel.Find(name);
  T* found = child ? child->gameObject().GetComponentInChildren<T>(true) : nullptr;
  if (!found) VireLog::LogError(std::string("LimitCpu Start: the panel has no \"") + name + "\"");
  return found;
}

}  // namespace

void LimitCpu::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("LimitCpu")) registry.Register<LimitCpu>("LimitCpu");
}

void LimitCpu::Start() {
  m_MiddleLow = Handle<InputField>(UnderChild<InputField>(transform(), "Middle_Low"));
  m_MiddleHigh = Handle<InputField>(UnderChild<InputField>(transform(), "Middle_High"));
  m_BigLow = Handle<InputField>(UnderChild<InputField>(transform(), "Big_Low"));
  m_BigHigh = Handle<InputField>(UnderChild<InputField>(transform(), "Big_High"));
  // The listener holds a handle and tests it at the click, so the button may outlive the panel.
  if (Button* start = UnderChild<Button>(transform(), "Start"))
    start->onClick().AddListener([self = Handle<LimitCpu>(this)] {
      if (LimitCpu* panel = self.get()) panel->StartLimit();
    });
  if (Button* stop = UnderChild<Button>(transform(), "Stop"))
    stop->onClick().AddListener([self = Handle<LimitCpu>(this)] {
      if (LimitCpu* panel = self.get()) panel->StopLimit();
    });
}

void LimitCpu::StartLimit() {
  VxApiProvider* provider = VxApiProvider::Instance();
  if (!provider) return;
  // The rows hold references, so writing `f.limit` changes the provider itself. The const on the
  // rows does not reach through a reference.
  const struct {
    Handle<InputField>& field;
    std::int32_t& limit;
    const char* name;
  } fields[] = {{m_MiddleLow, provider->middle_low, "Middle_Low"},
                {m_MiddleHigh, provider->middle_hight, "Middle_High"},
                {m_BigLow, provider->big_low, "Big_Low"},
                {m_BigHigh, provider->big_high, "Big_High"}};
  for (const auto& f : fields) {
    const InputField* input = f.field.get();
    const std::optional<int> value =
        input ? platform::io::NumberText::ParseInt(input->text()) : std::optional<int>();
    // A missing field ends here too, logged with an empty text. With "300" and "x" in the first
    // two fields, 300 is already stored when the method returns.
    if (!value) {
      VireLog::LogError(std::string("LimitCpu Start error: \"") + f.name + "\" is not a whole number: \"" +
                        (input ? input->text() : std::string()) + "\"");
      return;
    }
    f.limit = *value;
  }
  try {
    // Without the service a click ends as a log line; exceptions of other types pass through.
    provider->StartLimitCpu();
  } catch (const VxApiProvider::NoServiceError& e) {
    VireLog::LogError(std::string("LimitCpu Start error: ") + e.what());
  }
}

void LimitCpu::StopLimit() {
  VxApiProvider* provider = VxApiProvider::Instance();
  if (!provider) return;
  try {
    provider->StopLimitCpu();
  } catch (const VxApiProvider::NoServiceError& e) {
    VireLog::LogError(std::string("LimitCpu Stop error: ") + e.what());
  }
}
