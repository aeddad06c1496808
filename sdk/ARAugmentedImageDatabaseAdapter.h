// ARAugmentedImageDatabaseAdapter: makes the engine's image database from its serialised bytes and gives it
// back, for one NDKSession (the session handle first). Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {

class NDKSession;

class ARAugmentedImageDatabaseAdapter {
 public:
  explicit ARAugmentedImageDatabaseAdapter(NDKSession& session) : m_ndkSession(session) {}

  // A new engine database the caller owns (give it back with Destroy); a refused one raises the typed
  // error of the engine's status.
  VxArAugmentedImageDatabase* CreateAugImgDatabaseFromBytes(const std::vector<uint8_t>& bytes);
  static void Destroy(VxArAugmentedImageDatabase* database);

 private:
  NDKSession& m_ndkSession;  // non-owning
};

}  // namespace OrvaneARInternal
