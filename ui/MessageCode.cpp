/*
 * Turns a scan result code into the text for the user. getMsg takes the code's name from NameOf
 * and looks it up in the table that IS_TEST_VERSION selects at that moment. Both tables have the
 * same keys, so a new code needs a case in NameOf and an entry in each table.
 */
#include "ui/MessageCode.h"

#include "foundation/StaticEventCall.h"

std::string MessageCode::NameOf(MsgCode code) {
  switch (code) {
    case MsgCode::Success:
      return "Success";
    case MsgCode::Fail:
      return "Fail";
    case MsgCode::ACCTooLarge:
      return "ACCTooLarge";
  }
  // A value outside the enum becomes its number, such as "7". No table has that key, so getMsg
  // reports it and returns an empty text.
  return std::to_string(static_cast<int>(code));
}

const std::map<std::string, std::string>& MessageCode::msgTestDic() {
  static const std::map<std::string, std::string> table = {
      {"Success", "Finished scanning the scene, please enjoy the journey!"},
      {"Fail", "The scene is confusing, please move around and try scanning again!"},
      {"ACCTooLarge", "GPS/LBS ACC太大>20m"},
  };
  return table;
}

const std::map<std::string, std::string>& MessageCode::msgDic() {
  static const std::map<std::string, std::string> table = {
      {"Success", "Finished scanning the scene, please enjoy the journey!"},
      {"Fail", "The scene is confusing, please move around and try scanning again!"},
      {"ACCTooLarge", "Please move to have a better GPS signal"},
  };
  return table;
}

std::string MessageCode::getMsg(MsgCode code) {
  const auto& table = IS_TEST_VERSION ? msgTestDic() : msgDic();
  const std::string name = NameOf(code);
  const auto found = table.find(name);
  if (found == table.end() || found->second.empty()) {
    StaticEventCall::AddUIDebugMsg("msg code msg is null: " + name);
    return {};
  }
  return found->second;
}
