// Registration of the digital content component types by name, so that content bundles and scene data
// can carry them: the click component, picture signs, viewer placement, visibility, effect restart, video
// screens and the two site behaviours that receive clicks — and the collider types, which clickable
// content needs to be hit — and every content behaviour (ContentBehaviourTypes). Call before loading content
// (idempotent).
//
// Threads: any (the registry is thread-safe); normally the main thread at start.
#pragma once

class DigitalContentTypes {
 public:
  static void Register();
};
