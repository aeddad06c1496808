/*
 * Lets the host call system code by method name: an invocation is recorded, matched to a declared
 * overload and run through RunHandler, as class methods are.
 */
#include "platform/host/HostProxy.h"

#include "platform/host/HostDispatch.h"
#include "platform/host/HostRegistry.h"

namespace platform::host {

HostProxy::HostProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}

HostProxy& HostProxy::define(std::string method, std::vector<HostType> params, Method fn, HostType result) {
  methods_.define(HostSignature(std::move(method), std::move(params), std::move(result)), std::move(fn));
  return *this;
}

HostValue HostProxy::invoke(std::string_view method, const HostArgs& args) {
  HostRegistry::Instance().record(HostCallKind::Proxy, interfaceName_, method, args);
  // The "proxy " prefix only marks the owner in lookup errors; records carry the bare interface
  // name.
  auto entry = methods_.find("proxy " + interfaceName_, method, args);
  return detail::RunHandler(interfaceName_, entry->signature, [&] { return entry->handler(args); });
}

}  // namespace platform::host
