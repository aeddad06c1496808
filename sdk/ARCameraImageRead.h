// ARCameraImageRead: the HD camera image of one frame, acquired on the main thread and read later on any
// thread. The engine makes the picture when its planes are read, so a caller that reads it on a worker keeps
// that work off the main thread; the picture stays the acquired frame's however many frames later it is read.
// Acquire on the main thread; Read once, on any thread; an image never read is given back when the object
// goes.
#pragma once

#include <memory>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARCameraImageBytes.h"

namespace OrvaneARInternal {
class NDKSession;
}

namespace OrvaneARSDK {

class ARCameraImageRead {
 public:
  // Main thread. The current frame's HD image; raises ARNotYetAvailableException when the session is closed
  // and the typed error of a failing status, as ARFrame::AcquireCameraHDImageBytes does.
  static std::unique_ptr<ARCameraImageRead> AcquireCameraHDImage();

  ARCameraImageRead(VxArImage* imageHandle, std::shared_ptr<OrvaneARInternal::NDKSession> session);
  ~ARCameraImageRead();
  ARCameraImageRead(const ARCameraImageRead&) = delete;
  ARCameraImageRead& operator=(const ARCameraImageRead&) = delete;

  // Any thread, once: the image's planes (the returned object owns the engine image from then on); none when
  // the engine gave no image or it was read already.
  std::unique_ptr<ARCameraImageBytes> Read();

 private:
  VxArImage* m_ImageHandle;
  std::shared_ptr<OrvaneARInternal::NDKSession> m_ndkSession;
};

}  // namespace OrvaneARSDK
