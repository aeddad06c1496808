// The fixed thresholds of the on-device checks that gate a localisation request: the mean depth of the
// SLAM points, the phone's posture and the semantic content of the camera image. The session manager
// stores a fresh set when it is created; the checks and the pre-detection read them.
//
// Threads: main thread (SetData at creation; the checks read the values afterwards).
#pragma once

#include <functional>

class QuorParam {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    quor_param = {};
    call_back = {};
  }
  QuorParam() = delete;

  // The depth check on the SLAM point cloud (distances in metres).
  struct SlamMeanDistance {
    double number_thre = 20;         // the cloud must have more points than this
    double distance_thre = 1.5;      // a point nearer than this counts as near
    double outlier_thre = 50;        // a point farther than this never counts as near
    double distanceRatioThre = 0.8;  // the check fails from this share of near points on
  };
  // The posture check (degrees).
  struct ImuPose {
    double pitch_thre = 30;
    double roll_thre = 30;
  };
  // The semantic check (shares of the image, 0 to 1) and the segmentation parameters kept with it.
  struct SematicInfo {
    double people_thre = 0.5;
    double plant_thre = 0.5;
    double people_plant_thre = 0.6;
    double build_thre = 0.4;
    double edge_thre = 0.02;
    double nErosionSize = 11;
    double clipLimit = 3;
    double gridSize = 15;
    double nBlurKernelSize = 3;
    double sigmaX = 5;
    double sigmaY = 5;
    double nCannyLowerThres = 100;
    double nCannyUpperThres = 200;
    double nCannyKernelSize = 3;
    double PeopleMask_thre = 100;
    double CarMask_thre = 100;
    double mosac_step = 5;
    double semnticInfo_height = 240;
    double semnticInfo_width = 320;
    double IMWRITE_JPEG_QUALITY = 60;
    double background = 0;
    double people = 1;
    double sky = 2;
    double tree = 3;
    double building = 4;
    double car = 5;
    double grayRatio = 0.95;  // a darker share of grey than this fails the check
  };
  struct Data {
    SlamMeanDistance slam_mean_distance;
    ImuPose imu_pose;
    SematicInfo sematic_info;
  };

  static Data quor_param;
  // Kept for callers that want to hear of a new set; nothing sets or calls it.
  static inline std::function<void()> call_back;

  // Stores a new set with every threshold at its default.
  static void SetData();
};

inline QuorParam::Data QuorParam::quor_param{};
inline void QuorParam::SetData() {
  quor_param = Data{};
}
