// AdapterConstants: library names of the engine and the legal ranges of the enumerations it answers.
#pragma once

namespace OrvaneARInternal {

class AdapterConstants {
 public:
  // Bare library names, without the "lib" prefix and ".so" suffix that Android library files
  // carry.
  static constexpr const char* OrvaneARNativeApi = "orvane_trevane_ndk";
  static constexpr const char* VessaPluginApi = "orvane_trevane_vessa_plugin";
  static constexpr const char* NDKCameraApi = "camera2ndk";
  static constexpr const char* NDKMediaApi = "mediandk";

  // The bounds come in Min/Max pairs of plain int, so a raw engine value can be compared before it
  // is cast to its enumeration.
  static constexpr int Enum_TrackingState_MinIntValue = 0;
  static constexpr int Enum_TrackingState_MaxIntValue = 2;
  // Some ranges, such as this one, start at -1: a check for negative values would reject a legal
  // answer, and the value cannot serve directly as an array index.
  static constexpr int Enum_CoordSystem_MinIntValue = -1;
  static constexpr int Enum_CoordSystem_MaxIntValue = 3;
  static constexpr int Enum_FaceBlendShapeLocation_MinIntValue = 0;
  static constexpr int Enum_FaceBlendShapeLocation_MaxIntValue = 64;
  static constexpr int Enum_FaceLabel_MinIntValue = 0;
  static constexpr int Enum_FaceLabel_MaxIntValue = 9;
  static constexpr int Enum_HandType_MinIntValue = -1;
  static constexpr int Enum_HandType_MaxIntValue = 1;
  static constexpr int Enum_ARWorldMappingState_MinIntValue = -1;
  static constexpr int Enum_ARWorldMappingState_MaxIntValue = 2;
  static constexpr int Enum_ARAlignState_MinIntValue = 0;
  static constexpr int Enum_ARAlignState_MaxIntValue = 3;
  // With both ends included, 0 to 22 spans 23 values, so a table indexed by this enumeration needs
  // Max + 1 entries.
  static constexpr int Enum_BodySkeletonPointName_MinIntValue = 0;
  static constexpr int Enum_BodySkeletonPointName_MaxIntValue = 22;
  static constexpr int Enum_HandSkeletonPointName_MinIntValue = 0;
  static constexpr int Enum_HandSkeletonPointName_MaxIntValue = 20;
};

}  // namespace OrvaneARInternal
