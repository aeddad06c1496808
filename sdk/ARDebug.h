// ARDebug: the SDK's log helper. Info lines are dropped; warnings and errors go to the engine log as one
// line each, the format's "{0}", "{1}", ... replaced by the arguments' texts. Lines carry no tag. Any thread.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace OrvaneARSDK {

class ARDebug {
 public:
  static constexpr const char* kDefaultTag = "trevane_vessa";

  template <class... A>
  static void LogInfo(std::string_view, std::string_view, const A&...) {}
  template <class... A>
  static void LogInfo(std::string_view, const A&...) {}

  template <class... A>
  static void LogWarning(std::string_view format, const A&... args) {
    WriteWarning(Format(format, {Text(args)...}));
  }
  template <class... A>
  static void LogError(std::string_view format, const A&... args) {
    WriteError(Format(format, {Text(args)...}));
  }

  // "{0}".."{n}" of format replaced by args[n]; an index without an argument stays as written.
  static std::string Format(std::string_view format, const std::vector<std::string>& args);

  // The engine log of the current engine, or the process-wide one when no engine runs.
  static void WriteWarning(const std::string& line);
  static void WriteError(const std::string& line);

  template <class T>
  static std::string Text(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      return value ? "True" : "False";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(value));
    } else {
      std::ostringstream out;
      out << value;
      return out.str();
    }
  }
};

}  // namespace OrvaneARSDK
