// ARCameraImageRead: the HD camera image of one frame, acquired on the main thread and read later on any
// thread. The engine makes the picture when its planes are read, so a caller that reads it on a worker keeps
// that work off the main thread; the picture stays the acquired frame's however many frames later it is read.
//
// The image belongs to its session: the session manager gives back every image not yet read before it lets
// go of the native session (Stop, or a new session replacing it), waiting for a read under way, so no engine
// handle outlives its session. A read asked for after that finds the session ended and reads nothing.
// Acquire on the main thread; Read once, on any thread; an image never read is given back when the object
// goes.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARCameraImageBytes.h"

namespace OrvaneARInternal {
class NDKSession;
}

namespace OrvaneARSDK {

class ARCameraImageRead {
 public:
  enum class Outcome {
    Read,          // the planes were handed to the reader
    NoImage,       // the engine gave no image, or it was read already
    SessionEnded,  // its session ended before the read: the image went back with it
  };

  // Main thread. The current frame's HD image, known to the session manager until it is read or given back;
  // raises ARNotYetAvailableException when the session is closed and the typed error of a failing status,
  // as ARFrame::AcquireCameraHDImageBytes does.
  static std::shared_ptr<ARCameraImageRead> AcquireCameraHDImage();

  ARCameraImageRead(VxArImage* imageHandle, std::shared_ptr<OrvaneARInternal::NDKSession> session);
  ~ARCameraImageRead();
  ARCameraImageRead(const ARCameraImageRead&) = delete;
  ARCameraImageRead& operator=(const ARCameraImageRead&) = delete;

  // Any thread, once: hands the image's planes to `use` (valid during the call only), then gives the image
  // back. `use` does not run unless the answer is Read.
  Outcome Read(const std::function<void(const ARCameraImageBytes&)>& use);

  // Gives the image back unread and lets go of the session; waits for a read under way. Any thread;
  // the session manager calls it before it releases the native session.
  void GiveBack();

 private:
  std::mutex m_mutex;  // held for the whole of a read, so GiveBack waits for it
  VxArImage* m_ImageHandle;
  std::shared_ptr<OrvaneARInternal::NDKSession> m_ndkSession;
  bool m_sessionEnded = false;
};

}  // namespace OrvaneARSDK
