// Overloaded methods by name, shared by classes (instance and static methods, constructors) and proxies.
// Lookup picks the overload whose parameter types match the arguments exactly; declarations and lookups may
// happen on any thread. Handlers are handed out as shared pointers so that they run without any lock held.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/HostError.h"
#include "platform/host/HostSignature.h"

namespace platform::host {

template <class Handler>
class HostMethodTable {
 public:
  struct Entry {
    HostSignature signature;
    Handler handler;
  };

  // Adds an overload; an overload with the same parameter types replaces the earlier one.
  void define(HostSignature signature, Handler handler) {
    auto entry = std::make_shared<const Entry>(Entry{std::move(signature), std::move(handler)});
    std::unique_lock lock(mutex_);
    auto& overloads = byName_[entry->signature.name()];
    for (auto& existing : overloads) {
      if (existing->signature.params() == entry->signature.params()) {
        existing = std::move(entry);
        return;
      }
    }
    overloads.push_back(std::move(entry));
  }

  bool has(std::string_view name) const {
    std::shared_lock lock(mutex_);
    return byName_.find(name) != byName_.end();
  }

  // The overload accepting `args`; HostNoSuchMethodError naming the owner, the method, the argument types and
  // the declared overloads otherwise.
  std::shared_ptr<const Entry> find(std::string_view owner, std::string_view name,
                                    const HostArgs& args) const {
    std::shared_lock lock(mutex_);
    auto it = byName_.find(name);
    if (it == byName_.end()) {
      throw HostNoSuchMethodError("no method " + std::string(name) + DescribeArgTypes(args) + " on " +
                                  std::string(owner));
    }
    for (const auto& entry : it->second) {
      if (entry->signature.accepts(args)) return entry;
    }
    std::string declared;
    for (const auto& entry : it->second) {
      if (!declared.empty()) declared += "; ";
      declared += entry->signature.toString();
    }
    throw HostNoSuchMethodError("no method " + std::string(name) + DescribeArgTypes(args) + " on " +
                                std::string(owner) + " (declared: " + declared + ")");
  }

  std::vector<HostSignature> signatures() const {
    std::shared_lock lock(mutex_);
    std::vector<HostSignature> out;
    for (const auto& [name, overloads] : byName_) {
      for (const auto& entry : overloads)
        out.push_back(entry->signature);
    }
    return out;
  }

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, std::vector<std::shared_ptr<const Entry>>, std::less<>> byName_;
};

}  // namespace platform::host
