// NavigationStatics: the owner of navigation's class-wide state: the navigation manager, the navigation
// panel and its drag. A navigation class that gains mutable statics joins ResetAll: the layering test fails
// on one that does not.
#pragma once

class NavigationStatics {
 public:
  // Main thread, between app runs (see AppStatics::ResetAll).
  static void ResetAll();
};
