// A proxy: a system object that implements a host interface. The host invokes its methods by name, from the
// host's own threads; the system declares each method with its parameter types, so a call with other types
// fails with HostNoSuchMethodError as it does on the phone. Derive from it (declaring the methods in the
// constructor) or declare methods on a plain instance. invoke() is safe from any thread; handlers run on the
// calling thread, concurrently if the host calls concurrently.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/HostMethodTable.h"

namespace platform::host {

class HostProxy : public std::enable_shared_from_this<HostProxy> {
 public:
  using Method = std::function<HostValue(const HostArgs& args)>;

  explicit HostProxy(std::string interfaceName);
  virtual ~HostProxy() = default;
  HostProxy(const HostProxy&) = delete;
  HostProxy& operator=(const HostProxy&) = delete;

  static std::shared_ptr<HostProxy> Create(std::string interfaceName) {
    return std::make_shared<HostProxy>(std::move(interfaceName));
  }

  // Full interface name ("com.orvane.zoar.VessaAndroidPermissions$IPermissionRequestResult").
  const std::string& interfaceName() const { return interfaceName_; }

  HostProxy& define(std::string method, std::vector<HostType> params, Method fn,
                    HostType result = HostType::Void());
  bool hasMethod(std::string_view method) const { return methods_.has(method); }

  // Called by the host, on any thread.
  virtual HostValue invoke(std::string_view method, const HostArgs& args = {});

 private:
  std::string interfaceName_;
  HostMethodTable<Method> methods_;
};

}  // namespace platform::host
