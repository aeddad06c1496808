// The texts of the scan results that cloud localisation reports to the user, in a test table and a
// normal table keyed by the result code's name. Main thread (the tables are filled on first use, under a
// static initialiser, so reading from another thread is safe too).
#pragma once

#include <map>
#include <string>

class MessageCode {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { IS_TEST_VERSION = kInitialIsTestVersion; }
  enum class MsgCode { Success = 0, Fail = 1, ACCTooLarge = 2 };

  // Chooses the test table (true) or the normal table.
  static constexpr bool kInitialIsTestVersion = true;
  static inline bool IS_TEST_VERSION = kInitialIsTestVersion;

  // The code's name, as the tables are keyed ("Success", "Fail", "ACCTooLarge").
  static std::string NameOf(MsgCode code);

  // The text of `code` in the table in force. A missing or empty text posts "msg code msg is null: "
  // + the code's name to the debug-log relay and answers "".
  static std::string getMsg(MsgCode code);

  static const std::map<std::string, std::string>& msgTestDic();
  static const std::map<std::string, std::string>& msgDic();
};
