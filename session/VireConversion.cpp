/*
 * Converts poses between the SLAM, UTM and scene frames, and I420 pictures to RGB. On the main
 * path calculateSlam2VpsTransform stores Tga, SlamPose2VpsPose applies it to later SLAM poses, and
 * VpsPose2VessaPose turns a UTM pose into a scene pose for the current screen orientation. The
 * calibrated path is separate: calculateVps2SlamTransform must run before VpsPose2SlamPose,
 * because it fills the Tsg_ and Tcb that the latter multiplies with. The matrices are static, so a
 * new alignment affects every later conversion. The picture functions share PixelOf and touch none
 * of this state.
 */
#include "session/VireConversion.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "foundation/DoubleText.h"
#include "foundation/VireLog.h"
#include "platform/engine/Color.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Screen.h"
#include "platform/render/Texture2D.h"

namespace Virelia::Utility {

namespace {

using platform::engine::ScreenOrientation;

// Fills the matrix row by row: value 7, counted from 0, lands in row 1, column 3. Callers pass
// exactly 16 values; more would index past the last row.
Matrix4x4d Rows(std::initializer_list<double> values) {
  Matrix4x4d m;
  int i = 0;
  for (double v : values) {
    m(i / 4, i % 4) = v;
    ++i;
  }
  return m;
}

Vector3d Column3(const Matrix4x4d& m, int c) {
  return {m(0, c), m(1, c), m(2, c)};
}

// m00 m01 ... m33, each in the default decimal form, separated by one blank.
std::string Elements(const Matrix4x4d& m) {
  std::string out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (!out.empty()) out += ' ';
      out += DoubleText::Format(m(r, c));
    }
  }
  return out;
}

Matrix4x4d TRS(const Vector3d& position, const Quaterniond& rotation) {
  return Matrix4x4d::TRS(position, rotation, Vector3d::one);
}

Vector3d Widen(const platform::engine::Vector3& v) {
  return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}
Quaterniond Widen(const platform::engine::Quaternion& q) {
  return {static_cast<double>(q.x), static_cast<double>(q.y), static_cast<double>(q.z),
          static_cast<double>(q.w)};
}

// Drops to single precision, so it belongs after the site offset has been subtracted: near
// 5,000,000 m a float can only step by 0.5 m.
OrvaneARSDK::Pose Narrow(const Posed& p) {
  OrvaneARSDK::Pose out;
  out.position = {static_cast<float>(p.position.x), static_cast<float>(p.position.y),
                  static_cast<float>(p.position.z)};
  out.rotation = p.rotation.ToQuaternion();
  return out;
}

// The same fixed-point conversion as the tracking engine's camera uses for I420: one pixel's R, G, B.
struct Rgb {
  float r, g, b;
};
// Row i and column k must lie inside the picture, and yuv must hold all three planes. The sums are
// returned unclamped and may fall below 0 or above 255; each caller limits them in its own way.
Rgb PixelOf(const std::vector<std::uint8_t>& yuv, std::int32_t width, std::int32_t height, std::int32_t i,
            std::int32_t k) {
  const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const float y = yuv[static_cast<std::size_t>(i) * width + k];
  // One U and one V sample serve a block of 2 by 2 pixels. In a 4 by 4 picture the Y plane takes
  // 16 bytes, so pixel (2, 3) reads U at 16 + 2 * 1 + 1 = 19 and V four bytes later at 23.
  const std::size_t c = plane + static_cast<std::size_t>(width / 2) * (i / 2) + k / 2;
  const int u = static_cast<int>(yuv[c]) - 128;
  const int v = static_cast<int>(yuv[c + plane / 4]) - 128;
  // Chroma is centred on 0 by now. With Y 100, U byte 128 and V byte 228, u is 0 and v is 100,
  // which gives r 237.7, g 30.2 and b 100.
  const float r = y + static_cast<float>(v * 1.37705);
  const float g = y - static_cast<float>(v * 0.698001) - static_cast<float>(u * 0.337633);
  const float b = y + static_cast<float>(u * 1.732446);
  return {r, g, b};
}

// For example 237.7 becomes 237, -3 becomes 0 and 300 becomes 255.
std::uint8_t ToByte(float sum) {
  // Truncated toward zero, then clamped; a value far out of range saturates rather than overflowing.
  const float t = std::trunc(std::clamp(sum, -1.0f, 256.0f));
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(t), 0, 255));
}

// Copies the whole picture, 24 bytes for 4 by 4, so the caller's buffer must hold that many. A
// width or height of zero or less gives an empty vector without reading the pointer.
std::vector<std::uint8_t> CopyI420(std::int32_t width, std::int32_t height, const std::uint8_t* pixels) {
  if (width <= 0 || height <= 0) return {};
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
  return {pixels, pixels + size};
}

}  // namespace

const Matrix4x4d VireConversion::kCalibration =
    Rows({-0.009430729784071445, -0.9999410510063171, 0.005376699846237898, 0.01905887946486473,
          -0.9998481869697571, 0.009508379735052586, 0.014603120274841785, 0.0027848100289702415,
          0.014653380028903484, 0.005238169804215431, -0.9998788833618164, 0.002614809898659587, 0, 0, 0, 1});

void VireConversion::ResetStatics() {
  Tga = Tgc = Tsg_ = Tslam = Tcb = Matrix4x4d::zero;
}

bool VireConversion::IsFinite(const Matrix4x4d& m) {
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(m[i])) return false;
  }
  return true;
}

// Column 0 is not read; the look rotation derives the right axis from forward and up.
// VpsPose2VessaPose relies on this, since its matrix is mirrored and is no pure rotation.
Posed VireConversion::ReadPose(const Matrix4x4d& m) {
  const Vector3d forward = Column3(m, 2);
  const Vector3d up = Column3(m, 1);
  // Zero axes (no alignment yet, an unhandled orientation) have no direction to look along; the identity
  // stands in rather than the NaN a look rotation of zero vectors would give.
  const bool degenerate = forward.sqrMagnitude() == 0.0 || up.sqrMagnitude() == 0.0;
  return {Column3(m, 3), degenerate ? Quaterniond::identity : Quaterniond::LookRotation(forward, up)};
}

Matrix4x4d VireConversion::SlamCameraMatrix(const OrvaneARSDK::Pose& slamPose) {
  const Matrix4x4d s = TRS(Widen(slamPose.position), Widen(slamPose.rotation));
  static const Matrix4x4d kMirrorZ = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});
  // Mirroring on both sides keeps the matrix a proper rotation: position z changes sign, and so do
  // the x and y parts of the quaternion.
  const Matrix4x4d m = (kMirrorZ * s) * kMirrorZ;
  const Posed read = ReadPose(m);
  const Vector3d t = read.position;
  const Quaterniond q = read.rotation;
  // The second sign change adds up with the first to a mirror in y alone: position (1, 2, 3)
  // became (1, 2, -3) above and leaves here as (1, -2, 3). Alignment and later conversions must
  // both use this same mapping, or Tga would not fit the poses it is applied to.
  return TRS({t.x, -t.y, -t.z}, {q.x, -q.y, -q.z, q.w});
}

// Valid only for a rotation plus a translation; with scale or shear the transpose is not the
// inverse.
Matrix4x4d VireConversion::RigidInverse(const Matrix4x4d& m) {
  Matrix4x4d r = Matrix4x4d::identity;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      r(i, j) = m(j, i);
  }
  // Reads the transposed rotation from r, so the loop above has to be finished first.
  for (int i = 0; i < 3; ++i)
    r(i, 3) = -(r(i, 0) * m(0, 3) + r(i, 1) * m(1, 3) + r(i, 2) * m(2, 3));
  return r;
}

Matrix4x4d VireConversion::calculateSlam2VpsTransform(const OrvaneARSDK::Pose& slamPose,
                                                      const Posed& vpsPose) {
  const Matrix4x4d p = SlamCameraMatrix(slamPose);
  // P is rigid by construction (a position and a unit look rotation), so its inverse is exact in closed
  // form and needs no elimination whose pivots could vanish.
  const Matrix4x4d tca = RigidInverse(p);
  const Matrix4x4d v = TRS(vpsPose.position, vpsPose.rotation);
  // Tga is V * P^-1, so Tga * P gives back V: converting the SLAM pose of the alignment returns
  // the cloud's pose, up to rounding.
  const Matrix4x4d tga = v * tca;
  VireLog::Log("VireConversion calculateSlam2VpsTransform: Tca:  " + Elements(tca) + " Tgc:  " + Elements(v) +
               " Tga:  " + Elements(tga));
  if (!IsFinite(tga)) {
    // A non-finite transform would put NaN into every later camera pose, request and route.
    throw std::domain_error("the SLAM-to-UTM transform is not finite");
  }
  // Stored only after the finite check, so a failed alignment leaves the earlier Tga in use.
  Tga = tga;
  return Tga;
}

// The callback hears only of failures; a success is reported by the return value alone. An
// all-zero Tga does not count as a failure, because ReadPose turns the zero matrix into a finite
// pose.
Posed VireConversion::SlamPose2VpsPose(const OrvaneARSDK::Pose& slamPose, const ErrorCallback& callback) {
  try {
    const Matrix4x4d p = SlamCameraMatrix(slamPose);
    // Tgc is replaced before the check, so the error log shows the matrix that failed and Tgc
    // keeps it until the next call.
    Tgc = Tga * p;
    const Posed result = ReadPose(Tgc);
    const Quaterniond& q = result.rotation;
    if (!IsFinite(Tgc) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
        !std::isfinite(q.w)) {
      throw std::domain_error("the converted pose is not finite");
    }
    return result;
  } catch (const std::exception& e) {
    VireLog::LogError("VireConversion SlamPose2VpsPose: Tga:  " + Elements(Tga) + " Tgc:  " + Elements(Tgc) +
                      " error: " + e.what());
    if (callback) callback(false);
    return Posed::identity();
  }
}

// With offset (500, 300), the point (480, 290, 12) becomes (20, 12, 10): height moves to y, and
// both horizontal axes are reversed.
Vector3d VireConversion::UtmToScene(const Vector3d& utm, platform::engine::Vector2 offset) {
  return Vector3d(static_cast<double>(offset.x) - utm.x, utm.z, static_cast<double>(offset.y) - utm.y);
}

OrvaneARSDK::Pose VireConversion::VpsPose2VessaPose(const Posed& vpsPosed, platform::engine::Vector2 offset) {
  // The rotation goes through the frame change (mirror x, swap y and z) and the camera's axis change; the
  // position through the one UTM-to-scene conversion (the same as the frame change's translation).
  const Matrix4x4d v = TRS(Vector3d(0, 0, 0), vpsPosed.rotation);
  // The linear part of UtmToScene as a matrix: x is negated, the new y is the old z, and the new z
  // is the negated old y. The two must stay in step, or positions and view directions would
  // disagree.
  static const Matrix4x4d kA = Rows({-1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1});
  // Acts on the camera's own axes: right and up are reversed, forward stays.
  static const Matrix4x4d kB = Rows({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  Matrix4x4d m = (kA * v) * kB;
  const Vector3d scene = UtmToScene(vpsPosed.position, offset);
  // The rotation was built at the origin, so column 3 is still zero here and is simply filled in.
  m.m03 = scene.x;
  m.m13 = scene.y;
  m.m23 = scene.z;

  // Multiplied from the right, these turn the camera about its own forward axis; columns 2 and 3,
  // the view direction and position, stay as they are. With kR90 the new up axis is the old column
  // 0, with kR180 it is the old up reversed.
  static const Matrix4x4d kR90 = Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  static const Matrix4x4d kR180 = Rows({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  ScreenOrientation orientation = ScreenOrientation::Unknown;
  if (auto* engine = platform::engine::Engine::CurrentOrNull()) {
    // The orientation the display has now (under automatic rotation, the one the device turned it to).
    orientation = engine->screen().currentOrientation();
  }
  Matrix4x4d n;
  switch (orientation) {
    case ScreenOrientation::LandscapeLeft:
      n = m;
      break;
    case ScreenOrientation::Portrait:
      n = m * kR90;
      break;
    case ScreenOrientation::LandscapeRight:
      n = m * kR180;
      break;
    default:
      // Also reached when no engine is running, as the orientation is then Unknown. ReadPose
      // answers the zero matrix with position 0 and the identity rotation.
      n = Matrix4x4d::zero;
      break;
  }
  return Narrow(ReadPose(n));
}

// Builds Tsg_ as S * K * V^-1, with S the SLAM pose, K the calibration and V the cloud pose. The
// callback gets the intermediate matrices after Tsg_ and Tcb have been stored.
Matrix4x4d VireConversion::calculateVps2SlamTransform(const OrvaneARSDK::Pose& slamPose,
                                                      const Posed& vpsPosed,
                                                      const Vps2SlamCallback& callback) {
  const Matrix4x4d s = TRS(Widen(slamPose.position), Widen(slamPose.rotation));
  const Matrix4x4d v = TRS(vpsPosed.position, vpsPosed.rotation);
  Tcb = kCalibration.inverse();
  const Matrix4x4d x = s * kCalibration;
  const Matrix4x4d vInverse = v.inverse();
  Tsg_ = x * vInverse;
  if (callback) callback(x, vInverse, Tsg_);
  return Tsg_;
}

OrvaneARSDK::Pose VireConversion::VpsPose2SlamPose(const Posed& vpsPosed,
                                                   const Vps2SlamPoseCallback& callback) {
  const Matrix4x4d v = TRS(vpsPosed.position, vpsPosed.rotation);
  // Tcb cancels the calibration inside Tsg_: for the cloud pose of the alignment the product S * K
  // * V^-1 * V * K^-1 comes back to S. Before an alignment both factors are zero, and so is the
  // position.
  Tslam = (Tsg_ * v) * Tcb;
  OrvaneARSDK::Pose result;
  result.position = {static_cast<float>(Tslam.m03), static_cast<float>(Tslam.m13),
                     static_cast<float>(Tslam.m23)};
  result.rotation = Tslam.rotation();
  if (callback) callback(vpsPosed, v, Tslam, result);
  return result;
}

std::optional<std::vector<std::uint8_t>> VireConversion::ConvertYUV420ToRGB88(std::int32_t width,
                                                                              std::int32_t height,
                                                                              const std::uint8_t* pixelBuffer,
                                                                              std::int32_t bufferSize) {
  (void)bufferSize;  // the picture's size follows from width and height
  // A null pointer gives no value, while a width or height of zero or less gives an empty picture;
  // callers can tell the two apart.
  if (pixelBuffer == nullptr) return std::nullopt;
  const std::vector<std::uint8_t> yuv = CopyI420(width, height, pixelBuffer);
  std::vector<std::uint8_t> rgb;
  if (yuv.empty()) return rgb;
  rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  std::size_t o = 0;
  for (std::int32_t i = 0; i < height; ++i) {
    for (std::int32_t k = 0; k < width; ++k) {
      // Pixel (i, k) fills three bytes from (i * width + k) * 3, the order in which o advances.
      const Rgb p = PixelOf(yuv, width, height, i, k);
      rgb[o++] = ToByte(p.r);
      rgb[o++] = ToByte(p.g);
      rgb[o++] = ToByte(p.b);
    }
  }
  return rgb;
}

// Unlike ConvertYUV420ToRGB88, a null pointer throws here, and so does a file that cannot be
// opened.
void VireConversion::_OnImageAvailable(std::int32_t width, std::int32_t height,
                                       const std::uint8_t* pixelBuffer, std::int32_t bufferSize) {
  (void)bufferSize;
  if (pixelBuffer == nullptr) throw std::invalid_argument("pixelBuffer is null");
  const std::vector<std::uint8_t> yuv = CopyI420(width, height, pixelBuffer);
  platform::render::Texture2D texture(width, height, platform::render::TextureFormat::RGBA32, false);
  // Scales to the 0 to 1 range of a Color and limits it there, without first truncating to a byte.
  auto channel = [](float sum) { return std::clamp(sum / 255.0f, 0.0f, 1.0f); };
  for (std::int32_t i = 0; i < height; ++i) {
    for (std::int32_t k = 0; k < width; ++k) {
      const Rgb p = PixelOf(yuv, width, height, i, k);
      // In a picture 640 wide, source column 0 goes to column 639.
      texture.SetPixel(width - 1 - k, i,
                       platform::engine::Color(channel(p.r), channel(p.g), channel(p.b), 1.0f));
    }
  }
  texture.Apply();
  const std::vector<std::uint8_t> png = texture.EncodeToPNG();
  const std::string path =
      platform::engine::Engine::Current().resources().persistentDataPath().string() + "/YUV2RGB.png";
  // The name is fixed and the file is truncated, so each call replaces the previous picture.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}  // namespace Virelia::Utility
