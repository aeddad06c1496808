// The sample site's generator: reads the site file (assets/site/site.json: worlds with their UTM origin,
// area, ground, buildings, danger areas, picture signs, viewers, video screens, yaw-check markers and content
// behaviours) and
// writes, under one output folder, everything the content server and the business-service stand-in serve:
//   src/                         bundle descriptions and pictures, the input of the bundle writer
//   bundles/<world>_realworld.bundle, <world>_lod.bundle, <world>_digital.bundle, site_atlas.bundle
//   worlds/<world>/realworld.json, digital.json   the worlds' descriptions for local mode (URLs relative
//                                                 to the content base address)
//   resources.json               the cloud resource list: one resource per description, whose bundle and
//                                video URLs start with the placeholder kContentUrl
//   video/*.mp4                  the screens' video files
//   detection/detectionInfo.json, <region>_2d.model, <region>_3d.db, <region>_fx.bundle
//                                the recognition files of the worlds' recognition regions
//   pois.json                    the cloud point-of-interest list, whose picture and audio URLs start with
//                                the placeholder kContentUrl
//   poi/<id>_bg.png, <id>_full.png, <id>.mp3   the points of interest's pictures and audio guides
// Models are made in the model frame the placement expects: a UTM point (E, N) at height H of a world with
// origin (oE, oN) is at (-(E - oE), H, -(N - oN)).
//
// Threads: any (one generator per call).
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace vessa::tools {

class SiteGenerator {
 public:
  using Json = nlohmann::ordered_json;
  // Stands for the content server's base address (with its trailing slash) in resources.json.
  static constexpr const char* kContentUrl = "{contentUrl}";

  // Throws std::runtime_error (naming the key) for a malformed site file.
  explicit SiteGenerator(Json site);
  static SiteGenerator FromFile(const std::filesystem::path& siteFile);

  // Writes the descriptions, pictures, videos and resource list, then builds every bundle with the bundle
  // writer at `bundleTool` ("vessa-bundle build <description> <bundle>"). Throws std::runtime_error when a
  // file cannot be written or the writer fails.
  void Generate(const std::filesystem::path& outDir, const std::filesystem::path& bundleTool) const;

  // The description of a world (type 1 real world, 0 digital pack) with bundle and video URLs behind
  // `urlPrefix` ("" for local mode, kContentUrl for the cloud list).
  Json RealworldDescription(const Json& world, const std::string& urlPrefix) const;
  Json DigitalDescription(const Json& world, const std::string& urlPrefix) const;
  // The bundle descriptions (input of the bundle writer) of a world's models and content.
  Json RealworldBundle(const Json& world, bool highDetail) const;
  Json DigitalBundle(const Json& world) const;
  Json AtlasBundle() const;
  // The recognition configuration "detectionInfo.json": one record per recognition region of every world.
  Json DetectionConfig() const;
  // The bundle description of a region's effects: one object per effect, on the detection camera's layer.
  Json EffectBundle(const Json& region) const;
  // The cloud point-of-interest list of the site's "pois" (the list entries the business service serves),
  // with picture and audio URLs behind `urlPrefix`.
  Json PoiList(const std::string& urlPrefix) const;
  // The folder of the points of interest's pictures and audio, relative to the output folder.
  static constexpr const char* kPoiFolder = "poi";

  // The folder of the recognition files, relative to the output folder (and to the content address).
  static constexpr const char* kDetectionFolder = "detection";
  // The layer of the recognition effects (the detection camera draws it).
  static constexpr int kEffectLayer = 14;
  // The world's panorama pack: the object "panorama" with one sphere per panorama, named after it.
  Json PanoramaBundle(const Json& world) const;

  const Json& site() const { return site_; }

 private:
  Json site_;
  int zone_ = 51;
  std::string utmCode_;
  std::string uploadTime_;
  double ground_ = 0;
};

}  // namespace vessa::tools
