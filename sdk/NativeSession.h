// NativeSession: the engine session object of one NDKSession. The engine ends everything of a session's world
// (anchors, trackables, face geometries, their lists) when the session is destroyed, and a handle given back
// after that is a stale handle, so the session must outlive every such handle. The NDKSession holds this
// object, and so does every SDK object that owns a handle of the session's world beyond the NDKSession's own
// caches (anchors, face geometries): the engine session is destroyed when the last of them lets go, after
// each gave its handle back, whatever order their owners drop them in. Main thread.
#pragma once

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {

class NativeSession {
 public:
  explicit NativeSession(VxArSession* handle) noexcept : m_handle(handle) {}
  // Destroys the engine session when it is set; a failing destroy is logged, never thrown.
  ~NativeSession();
  NativeSession(const NativeSession&) = delete;
  NativeSession& operator=(const NativeSession&) = delete;

  VxArSession* Handle() const { return m_handle; }
  void SetHandle(VxArSession* handle) { m_handle = handle; }

 private:
  VxArSession* m_handle;
};

}  // namespace OrvaneARInternal
