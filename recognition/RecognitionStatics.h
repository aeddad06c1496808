// RecognitionStatics: the owner of recognition's class-wide state: the orchestrator, occlusion, the file
// loader, the recognition camera, the interactive manager, the high-level controller, 2D and 3D
// recognition and the depth blit. A recognition class that gains mutable statics joins ResetAll: the
// layering test fails on one that does not.
#pragma once

class RecognitionStatics {
 public:
  // Main thread, between app runs (see AppStatics::ResetAll).
  static void ResetAll();
};
