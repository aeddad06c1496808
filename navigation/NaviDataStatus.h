// The turn code of one route point, as the route server and the cloud navigation service give it and as the
// progress reports pass it on ("0" to "9").
#pragma once

enum class NaviDataStatus : int {
  UNKNOWN = 0,
  STRAIGHT = 1,
  LEFT = 2,
  LEFT_FORWARD = 3,
  LEFT_BACK = 4,
  RIGHT = 5,
  RIGHT_FORWARD = 6,
  RIGHT_BACK = 7,
  ELEVATOR = 8,
  END = 9,
};
