// A position summary value: GPS, scene camera, WGS-84 and UTM positions and a location error. The
// constructor takes east before north for GPS, as the callers hand the values over.
//
// Threads: any (a value).
#pragma once

namespace Virelia::Types {

struct VirePositionInfoStruct {
  float gpsN = 0.0f, gpsE = 0.0f, gpsH = 0.0f;
  float cameraVesX = 0.0f, cameraVesY = 0.0f, cameraVesZ = 0.0f;  // scene coordinates
  float cameraWgsN = 0.0f, cameraWgsE = 0.0f;
  float utmX = 0.0f, utmY = 0.0f, utmZ = 0.0f;
  float wgs84N = 0.0f, wgs84E = 0.0f;
  float locationErrorData = 0.0f;

  VirePositionInfoStruct() = default;
  VirePositionInfoStruct(float gpsE_, float gpsN_, float gpsH_, float cameraVesX_, float cameraVesY_,
                         float cameraVesZ_, float cameraWgsN_, float cameraWgsE_, float utmX_, float utmY_,
                         float utmZ_, float wgs84N_, float wgs84E_, float locationErrorData_)
      : gpsN(gpsN_),
        gpsE(gpsE_),
        gpsH(gpsH_),
        cameraVesX(cameraVesX_),
        cameraVesY(cameraVesY_),
        cameraVesZ(cameraVesZ_),
        cameraWgsN(cameraWgsN_),
        cameraWgsE(cameraWgsE_),
        utmX(utmX_),
        utmY(utmY_),
        utmZ(utmZ_),
        wgs84N(wgs84N_),
        wgs84E(wgs84E_),
        locationErrorData(locationErrorData_) {}
};

}  // namespace Virelia::Types
