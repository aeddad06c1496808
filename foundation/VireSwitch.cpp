#include "foundation/VireSwitch.h"

#include "platform/io/Json.h"

std::unique_ptr<VireSwitch::SwitchData> VireSwitch::_switchData;

VireSwitch::SwitchData& VireSwitch::switchData() {
  if (!_switchData) Init();
  return *_switchData;
}

void VireSwitch::Init() {
  // Every default, zeros included, comes from the record's initialisers: one place holds the shipping set.
  _switchData = std::make_unique<SwitchData>();
}

std::string VireSwitch::SetJsonItem(std::string_view key, const nlohmann::ordered_json& json) {
  return platform::io::Json::MemberText(json, key).value_or("");
}
