// Occlusion of virtual content by people and real objects on phones with a depth camera. Each frame while
// occlusion runs, the person mask of the current frame, the tracking engine's depth image, the normal and
// HD camera images and the SLAM pose go to the occlusion library "VazIza"; its outputs are uploaded into
// four textures and handed, with two crop transforms, to the occlusion post-process (EnableDepthMapAndBlit).
// Occlusion starts when a checker reports the camera in range (or by hand) and stops at the end of the
// first frame without such a report. Processing runs only on devices whose terminal type names "QRB" or
// "WTZ"; elsewhere a start only switches depth on.
//
// The native instance, its five output buffers and the four textures live from the first processed frame
// after a start until the stop.
//
// Threads: main thread. The segmentation runner calls back synchronously inside CheckRGBOcclusion.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/render/Texture2D.h"
#include "recognition/RGBOcclusionAPI.h"

class RgbOcclusionProvider : public platform::engine::Component {
 public:
  using TexturePtr = std::shared_ptr<platform::render::Texture2D>;
  using Transform4 = std::array<float, 4>;  // scale x, offset x, scale y, offset y

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    supportOcc = true;
    checkRgbOcclusionInRange = false;
    m_active = false;
    _instance = {};
  }
  static constexpr bool kCloneable = false;
  static constexpr const char* kObjectName = "RgbOcclusionProvider";
  static constexpr std::uint32_t kColorBufWidth = platform::native::kRgbdColorWidth;
  static constexpr std::uint32_t kColorBufHeight = platform::native::kRgbdColorHeight;
  static constexpr std::uint32_t kColorBufLength = kColorBufWidth * kColorBufHeight * 4;
  // The depth camera's fixed intrinsics.
  static constexpr float kDepthFx = 190.48125f, kDepthFy = 190.05032f;
  static constexpr float kDepthCx = 117.859085f, kDepthCy = 89.97056f;

  // The provider; on first use creates the object "RgbOcclusionProvider", kept across scene changes, and
  // decides device support.
  static RgbOcclusionProvider* Instance();
  // Occlusion has been started at least once in this run (never cleared).
  static bool Active() { return m_active; }
  // True when a terminal type names a device with a depth camera.
  static bool SupportsTerminalType(const std::string& terminalType);
  // The "cover" crop of a displayedWidth x displayedHeight image on a screen of aspect width / height.
  static Transform4 CropTransform(float screenAspect, int displayedWidth, int displayedHeight);

  static inline bool supportOcc = true;                 // the device can run occlusion
  static inline bool checkRgbOcclusionInRange = false;  // a checker reported the camera in range this frame
  static inline bool m_active = false;

  // Occlusion processing runs; components that must not work while content is occluded (coupling) read it.
  bool rgbOcclusionStarted = false;
  std::unique_ptr<RGBOcclusionAPI> RGBOcclusion;
  int m_RGBOcclusionInitFlag = 0;
  float occlusion_max_dis = 10.0f;
  int buffLength = 0;  // bytes of each one-channel output buffer
  RGBOcclusionAPI::VxRgbdOccImage color_img{}, color_HD_img{}, depth_img{}, person_img{};
  RGBOcclusionAPI::VxRgbdOccImage depthbuf{}, blurbuf{}, blur15buf{}, dilatedDepthBuf{}, colorBuf{};
  RGBOcclusionAPI::VxRgbdOccPose6DOF input_pose{};
  TexturePtr blur_tex, blur15_tex, dilated_depth_tex, color_HD_tex;
  // Result of the latest native processing call while the current buffers and textures live; -1 when
  // there is none.
  int RgbOccRet = -1;

  void StartCheckRGBOcclusion();
  void StopCheckRGBOcclusion();
  // Releases the native instance, the buffers and the textures (when there is an instance).
  void DestroyRGBOcclusion();
  // Runs the segmentation and, inside its callback, the frame processing; returns RgbOccRet.
  int CheckRGBOcclusion();
  // Computes the crop transforms and hands textures and transforms to the post-process.
  void DealRGBOcclusionDepthByte(int width, int height, int rotation, const TexturePtr& colour,
                                 const TexturePtr& blur, const TexturePtr& blur15, const TexturePtr& dilated);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ProcessFrame(const std::uint8_t* mask, int maskWidth, int maskHeight, const std::uint8_t* image,
                    int width, int height, int rotation);
  // Creates the native instance with its buffers and textures; false (all released) when it failed.
  bool CreateNative(int width, int height, RGBOcclusionAPI::VxRgbdInitParameters para);
  void SetSessionDepth(bool enabled);
  void DecideSupport();
  platform::engine::Routine EndOfFrames();
  void FrameEnd();

  static inline platform::engine::Handle<RgbOcclusionProvider> _instance;
  std::unique_ptr<std::uint8_t[]> depthBlock_, blurBlock_, blur15Block_, dilatedBlock_, colorBlock_;
};
