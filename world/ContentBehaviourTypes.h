// Registration of the content behaviours by name — the per-site reveals, clock, fireworks, guide, near/far
// switch and picture sequence, and the generic components and demonstration scripts — so that content
// bundles naming them load them instead of logging unknown types; also the shader "Custom/ColorMask" they
// draw with and the platform's waypoint route. Call before loading content (idempotent).
//
// Threads: main thread (the shader registry is main-thread state).
#pragma once

class ContentBehaviourTypes {
 public:
  static void Register();
};
