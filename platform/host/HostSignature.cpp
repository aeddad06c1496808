/*
 * Checks call arguments against a declared parameter list, count first and then position by
 * position, and spells the signature as result type, name and parenthesised parameter types.
 */
#include "platform/host/HostSignature.h"

namespace platform::host {

bool HostSignature::accepts(const HostArgs& args) const {
  if (args.size() != params_.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!args[i].matches(params_[i])) return false;
  }
  return true;
}

std::string HostSignature::toString() const {
  std::string s = result_.name() + " " + name_ + "(";
  for (std::size_t i = 0; i < params_.size(); ++i) {
    if (i) s += ", ";
    s += params_[i].name();
  }
  return s + ")";
}

}  // namespace platform::host
