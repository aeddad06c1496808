/*
 * Fills numbered placeholders in a log format and passes finished lines to an engine log, which is
 * looked up again for every line.
 */
#include "sdk/ARDebug.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace OrvaneARSDK {

namespace {
platform::engine::EngineLog& Log() {
  if (auto* engine = platform::engine::Engine::CurrentOrNull()) return engine->log();
  return platform::engine::EngineLog::Global();
}
}  // namespace

// Makes one pass and does not rescan inserted text, so an argument containing "{0}" stays literal.
// With the single argument "x", "a{0}{2}{}" gives "ax{2}{}".
std::string ARDebug::Format(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '{') {
      std::size_t end = format.find('}', i + 1);
      if (end != std::string_view::npos && end > i + 1) {
        std::string_view digits = format.substr(i + 1, end - i - 1);
        bool numeric = digits.find_first_not_of("0123456789") == std::string_view::npos;
        if (numeric) {
          std::size_t index = std::stoul(std::string(digits));
          if (index < args.size()) {
            out += args[index];
            // Moves to the closing brace; the loop's increment then steps past it.
            i = end;
            continue;
          }
        }
      }
    }
    out += format[i];
  }
  return out;
}

void ARDebug::WriteWarning(const std::string& line) {
  Log().LogWarning(line);
}
void ARDebug::WriteError(const std::string& line) {
  Log().LogError(line);
}

}  // namespace OrvaneARSDK
