// The declared shape of a host method, constructor or proxy method: its name, parameter types and result
// type.
#pragma once

#include <string>
#include <vector>

#include "platform/host/HostType.h"
#include "platform/host/HostValue.h"

namespace platform::host {

class HostSignature {
 public:
  HostSignature() = default;
  HostSignature(std::string name, std::vector<HostType> params, HostType result = HostType::Void())
      : name_(std::move(name)), params_(std::move(params)), result_(std::move(result)) {}

  const std::string& name() const { return name_; }
  const std::vector<HostType>& params() const { return params_; }
  const HostType& result() const { return result_; }

  // True when the arguments match the parameters one by one (same count, each value matches its type).
  bool accepts(const HostArgs& args) const;
  // "int getGpsLocation(com.orvane.vxsniffer.VxGPSLocation[], int, long)".
  std::string toString() const;

 private:
  std::string name_;
  std::vector<HostType> params_;
  HostType result_;
};

}  // namespace platform::host
