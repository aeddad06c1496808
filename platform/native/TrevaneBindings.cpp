/*
 * Expands the function list into one static table of library and symbol names, built on the first
 * call without resolving any symbol.
 */
#include "platform/native/TrevaneBindings.h"

namespace platform::native {

const std::vector<TrevaneBindings::Entry>& TrevaneBindings::AllFunctions() {
  static const std::vector<Entry> entries = {
#define VX_FUNCTION(library, ret, name, params) Entry{VX_LIBRARY_##library, #name},
#include "platform/native/abi/TrevaneFunctionList.h"
#undef VX_FUNCTION
  };
  return entries;
}

}  // namespace platform::native
