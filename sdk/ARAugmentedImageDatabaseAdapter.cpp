// ARAugmentedImageDatabaseAdapter implementation.
#include "sdk/ARAugmentedImageDatabaseAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARExceptionAdapter.h"
#include "sdk/NDKSession.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

VxArAugmentedImageDatabase* ARAugmentedImageDatabaseAdapter::CreateAugImgDatabaseFromBytes(
    const std::vector<uint8_t>& bytes) {
  VxArAugmentedImageDatabase* database = nullptr;
  const int32_t status = TrevaneBindings::Get().VxArAugmentedImageDatabase_deserialize(
      m_ndkSession.SessionHandle(), bytes.data(), static_cast<int64_t>(bytes.size()), &database);
  // A failing status may still come with a database. It is destroyed before ExtractException,
  // which throws for a refused database, because the caller would then never receive the pointer
  // to give back.
  if (status != 0 && database != nullptr) {
    Destroy(database);
    database = nullptr;
  }
  ARExceptionAdapter::ExtractException(status);
  return database;
}

void ARAugmentedImageDatabaseAdapter::Destroy(VxArAugmentedImageDatabase* database) {
  // Null is accepted and makes no engine call.
  if (database != nullptr) TrevaneBindings::Get().VxArAugmentedImageDatabase_destroy(database);
}

}  // namespace OrvaneARInternal
