// One cloud localisation request as the session gathered it: every value is decimal text ("." as decimal
// point) or unset, plus the JPEG and the optional segmentation mask. The cloud client turns it into the JSON
// payload (unset -> null, empty -> "") or the multipart form (unset and empty left out).
//
// Threads: main thread (built by the session manager, read by the cloud client).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Virelia::QuorModule {

class QuorData {
 public:
  using Text = std::optional<std::string>;  // nullopt: unset; "": empty
  using Bytes = std::optional<std::vector<std::uint8_t>>;

  QuorData() = default;

  // Intrinsics in pixels (swapped pairwise for a portrait image), the site's UTM zone, the weather code.
  Text camera_fx, camera_fy, camera_cx, camera_cy;
  Text camera_UTMcode = std::string();
  Text camera_weather;
  // The first five values of the camera's distortion array.
  Text distortion_k1, distortion_k2, distortion_k3, distortion_r1, distortion_r2;
  // Camera pose in UTM coordinates (metres; quaternion x, y, z, w); empty unless the session is Tracking.
  Text gpose_qw, gpose_qx, gpose_qy, gpose_qz, gpose_x, gpose_y, gpose_z;
  // SLAM camera pose of the snapshot frame (engine frame, metres), the mode and the SLAM session index.
  Text slam_x, slam_y, slam_z, slam_qw, slam_qx, slam_qy, slam_qz;
  Text slam_mode = std::string("0");
  Text slam_index = std::string("0");
  // SLAM camera pose recorded when the newest GPS fix arrived, and the SLAM session index of that moment.
  Text slam2_x, slam2_y, slam2_z, slam2_qw, slam2_qx, slam2_qy, slam2_qz;
  Text slam2_index;
  // Device orientation (degrees) and the rotation-vector quaternion with its heading accuracy.
  Text imu_azimuth, imu_pitch, imu_roll;
  Text imu_qx, imu_qy, imu_qz, imu_qw;
  Text imu_accuracy;
  // GPS fix: degrees, metres; times as 64-bit integers.
  Text gps_longitude, gps_latitude, gps_altitude;
  Text gps_accuracy;
  Text gps_utcTime, gps_timeStamp;
  Text gps_bearing;
  Text gps_hz;
  Text gps_speed;
  // Gravity sensor.
  Text gravity_x, gravity_y, gravity_z;
  Text gravity_accuracy;
  // Indoor location.
  Text lbs_env, lbs_envConfidence;
  Text lbs_floor, lbs_floorConfidence;
  Text lbs_hz;
  Text lbs_timestamp, lbs_utcTime;
  Text lbs_buildingID;  // kept, sent by neither the payload nor the form
  // Magnetic-field sensor.
  Text magnet_accuracy;
  Text magnet_x, magnet_y, magnet_z;
  // User and request kind.
  Text user_id, user_vpsMode, user_vpsType, user_slamSession, user_intfVersion;
  // The image: capture times as the frame source delivered them, the JPEG and the optional mask.
  Text image_utcTime, image_timeStamp;
  Bytes image_bytes;
  Bytes mask_bytes;
  // Camera metadata of the frame and the image's times again.
  Text imgDetail_aperture, imgDetail_exposureTime, imgDetail_iso;
  Text imgDetail_timestamp, imgDetail_utcTime;
};

}  // namespace Virelia::QuorModule
