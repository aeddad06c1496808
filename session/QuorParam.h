// The fixed thresholds of the on-device checks that gate a localisation request. Only the reset that the
// session manager runs at creation is here; the values come with the pre-checks.
//
// Threads: main thread.
#pragma once

class QuorParam {
 public:
  QuorParam() = delete;
  // Puts every threshold at its fixed value.
  static void SetData() {}
};
