// ARCameraMetadataValue implementation: one camera metadata value: its NDK type and an 8-byte slot holding a
// byte, int32, int64, float, double or rational, all starting at the slot's first byte (12 bytes in all).
#include "sdk/ARCameraMetadataValue.h"

#include "sdk/ARDebug.h"

namespace OrvaneARSDK {

// Takes a plain int32_t, not the enumeration, so a number outside the known types can still be
// printed: 42 would come back as "42" unless a type had that value. NumTypes has a name here,
// though ValueType answers nullptr for it.
std::string NdkCameraMetadataTypeName(int32_t type) {
  switch (type) {
    case NdkCameraMetadataType::Byte:
      return "Byte";
    case NdkCameraMetadataType::Int32:
      return "Int32";
    case NdkCameraMetadataType::Float:
      return "Float";
    case NdkCameraMetadataType::Int64:
      return "Int64";
    case NdkCameraMetadataType::Double:
      return "Double";
    case NdkCameraMetadataType::Rational:
      return "Rational";
    case NdkCameraMetadataType::NumTypes:
      return "NumTypes";
    default:
      return std::to_string(type);
  }
}

std::string NdkCameraStatusName(int32_t status) {
  switch (status) {
    case NdkCameraStatus::Ok:
      return "Ok";
    case NdkCameraStatus::ErrorBase:
      return "ErrorBase";
    case NdkCameraStatus::ErrorInvalidParameter:
      return "ErrorInvalidParameter";
    case NdkCameraStatus::ErrorMetadataNotFound:
      return "ErrorMetadataNotFound";
    default:
      return std::to_string(status);
  }
}

// Decides by m_Type alone and does not look at the slot. The type_info objects live until the
// program ends, so the pointer outlives this value and must not be deleted. Compare the objects,
// not their addresses, since the language does not promise one address per type.
const std::type_info* ARCameraMetadataValue::ValueType() const {
  switch (m_Type) {
    case NdkCameraMetadataType::Byte:
      return &typeid(int8_t);
    case NdkCameraMetadataType::Int32:
      return &typeid(int32_t);
    case NdkCameraMetadataType::Float:
      return &typeid(float);
    case NdkCameraMetadataType::Int64:
      return &typeid(int64_t);
    case NdkCameraMetadataType::Double:
      return &typeid(double);
    case NdkCameraMetadataType::Rational:
      return &typeid(ARCameraMetadataRational);
    default:
      return nullptr;
  }
}

// As calls this on a mismatch and then still reads the slot. A value built from int32_t 1 and read
// with AsFloat logs Float against Int32, then returns the float whose bit pattern is 1, about
// 1.4e-45.
void ARCameraMetadataValue::LogError(NdkCameraMetadataType requested) const {
  ARDebug::LogError(
      "Error getting value from ARCameraMetadataType due to type mismatch. requested type = {0}, internal "
      "type = "
      "{1}\n",
      NdkCameraMetadataTypeName(requested), NdkCameraMetadataTypeName(m_Type));
}

}  // namespace OrvaneARSDK
