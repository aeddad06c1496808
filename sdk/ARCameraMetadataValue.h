// ARCameraMetadataValue: one camera metadata value: its NDK type and an 8-byte slot holding a byte, int32,
// int64, float, double or rational, all starting at the slot's first byte (12 bytes in all). Reading it as
// another kind logs the mismatch and answers the slot's bytes read as the requested kind. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARCameraMetadataRational.h"

namespace OrvaneARSDK {

using NdkCameraMetadataType = platform::native::NdkCameraMetadataType;
using NdkCameraStatus = platform::native::NdkCameraStatus;

// "Byte", "Int32", ... for the NDK metadata types, the number for any other value.
std::string NdkCameraMetadataTypeName(int32_t type);
// "Ok", "ErrorBase", "ErrorInvalidParameter", "ErrorMetadataNotFound", the number for any other value.
std::string NdkCameraStatusName(int32_t status);

class ARCameraMetadataValue {
 public:
  explicit ARCameraMetadataValue(int8_t value) { Store(NdkCameraMetadataType::Byte, value); }
  explicit ARCameraMetadataValue(int32_t value) { Store(NdkCameraMetadataType::Int32, value); }
  explicit ARCameraMetadataValue(int64_t value) { Store(NdkCameraMetadataType::Int64, value); }
  explicit ARCameraMetadataValue(float value) { Store(NdkCameraMetadataType::Float, value); }
  explicit ARCameraMetadataValue(double value) { Store(NdkCameraMetadataType::Double, value); }
  explicit ARCameraMetadataValue(ARCameraMetadataRational value) {
    Store(NdkCameraMetadataType::Rational, value);
  }

  NdkCameraMetadataType Type() const { return static_cast<NdkCameraMetadataType>(m_Type); }
  // The platform type of the stored kind (int8_t, int32_t, float, int64_t, double, ARCameraMetadataRational);
  // nullptr for any other type.
  const std::type_info* ValueType() const;

  int8_t AsByte() const { return As<int8_t>(NdkCameraMetadataType::Byte); }
  int32_t AsInt() const { return As<int32_t>(NdkCameraMetadataType::Int32); }
  float AsFloat() const { return As<float>(NdkCameraMetadataType::Float); }
  int64_t AsLong() const { return As<int64_t>(NdkCameraMetadataType::Int64); }
  double AsDouble() const { return As<double>(NdkCameraMetadataType::Double); }
  ARCameraMetadataRational AsRational() const {
    return As<ARCameraMetadataRational>(NdkCameraMetadataType::Rational);
  }

 private:
  template <class T>
  void Store(NdkCameraMetadataType type, const T& value) {
    static_assert(sizeof(T) <= 8);
    m_Type = type;
    m_Slot.fill(0);
    std::memcpy(m_Slot.data(), &value, sizeof(T));
  }
  template <class T>
  T As(NdkCameraMetadataType requested) const {
    if (m_Type != requested) LogError(requested);
    T value;
    std::memcpy(&value, m_Slot.data(), sizeof(T));
    return value;
  }
  // "Error getting value from ARCameraMetadataType due to type mismatch. requested type = {0}, internal type
  // = {1}\n".
  void LogError(NdkCameraMetadataType requested) const;

  int32_t m_Type = NdkCameraMetadataType::Byte;
  std::array<uint8_t, 8> m_Slot{};
};
static_assert(sizeof(ARCameraMetadataValue) == 12);

}  // namespace OrvaneARSDK
