// ARLightEstimate: the frame's ambient light estimate: whether it is valid and the average pixel
// intensity of the camera image (0..1). A plain value.
#pragma once

namespace OrvaneARSDK {

class ARLightEstimate {
 public:
  ARLightEstimate(bool valid, float pixelIntensity) : valid_(valid), pixelIntensity_(pixelIntensity) {}

  float PixelIntensity() const { return pixelIntensity_; }
  void SetPixelIntensity(float value) { pixelIntensity_ = value; }
  bool Valid() const { return valid_; }
  void SetValid(bool value) { valid_ = value; }

 private:
  bool valid_;
  float pixelIntensity_;
};

}  // namespace OrvaneARSDK
