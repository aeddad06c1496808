// World control: the world-content manager. A world is a site with one real-world model set (scanned
// buildings and ground that occlude and shadow virtual content) and any number of digital content packs;
// each is announced by a JSON world description naming its content bundles, the world's UTM origin and the
// GPS area in which it applies. Here the records, the tables they are kept in, the two ways descriptions
// arrive (local mode: the configured worlds, fetched from the content server; cloud mode: the pages of the
// cloud resource list), and the world check that picks the current worlds, loads their bundles through the
// resource hub, places the copies under the two content roots at the scene position of their world's
// origin, (site offset - world UTM offset), and hides the content of worlds no longer current.
//
// The tables only grow: a world, once described, stays registered; a cloud resource is read once per run.
// Made objects are never destroyed by the check: hiding deactivates them, showing again reactivates them.
//
// Scene frame of placed content, the camera's: x = site easting - UTM easting (scene +x is west), z = site
// northing - UTM northing (scene +z is south), metres. A model is built in its world's frame (x = world
// easting - easting, z = world northing - northing), so placing its root at (site - world) puts each of its
// points where the camera sees that UTM point. Computed in single precision from the single-precision UTM
// values, as the site offset is stored.
//
// Threads: main thread only (pages, HTTP answers and copies are delivered on the main thread).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "world/ResourceManager.h"

namespace platform::engine {
class SceneObject;
}
namespace platform::io {
class ContentBundle;
}
namespace platform::render {
class SpriteAtlas;
}

class WorldControl : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;
  static constexpr int kRealWorldLayer = 10;   // rays of the route and the taps hit these colliders
  static constexpr int kDangerAreaLayer = 17;  // tested by the danger-area checkers
  static constexpr const char* kShadowCopyName = "Shadow_RealWorld";
  // A table that keeps its keys in the order they were first added.
  template <class V>
  class OrderedTable {
   public:
    V* Find(const std::string& key) {
      for (auto& [k, v] : entries_)
        if (k == key) return &v;
      return nullptr;
    }
    const V* Find(const std::string& key) const { return const_cast<OrderedTable*>(this)->Find(key); }
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    // Adds the entry unless the key is there; answers whether it was added.
    bool TryAdd(const std::string& key, V value) {
      if (Contains(key)) return false;
      entries_.emplace_back(key, std::move(value));
      return true;
    }
    // Adds or replaces.
    void Set(const std::string& key, V value) {
      if (V* found = Find(key))
        *found = std::move(value);
      else
        entries_.emplace_back(key, std::move(value));
    }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

   private:
    std::vector<std::pair<std::string, V>> entries_;

   public:
    // Removes the entry of `key`; answers whether there was one.
    bool Remove(const std::string& key) {
      for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->first == key) {
          entries_.erase(it);
          return true;
        }
      return false;
    }
  };

  struct coverBox {
    std::vector<double> point;
  };
  struct SceneObjectData {
    std::string assetName;
    std::string bundleUrl;
    std::string uploadTime;
    bool isLoading = false;                                       // a copy of the asset is being made
    platform::engine::Handle<platform::engine::SceneObject> obj;  // none until made
  };
  struct AtlasData {
    std::string assetName;
    std::string bundleUrl;
    std::string uploadTime;
    bool isLoading = false;  // not used: the world's bundle entry holds the loading state
    std::shared_ptr<platform::render::SpriteAtlas> atlas;
  };
  struct ContentBundleData {
    bool isLoading = false;
    std::shared_ptr<platform::io::ContentBundle> bundle;  // none while loading
  };
  struct RealworldInfo {
    std::string utm;                      // UTM zone code of the site
    std::vector<double> utmOffset;        // [0] easting, [1] northing of the world's origin, UTM metres
    std::vector<coverBox> gpsCoverBox;    // empty, or [min lon, min lat] and [max lon, max lat]
    std::vector<coverBox> modelCoverBox;  // x, y, z in the model's own frame
    OrderedTable<SceneObjectData> sceneobjectDataDic;
  };
  struct DigitalInfo {
    std::vector<coverBox> gpsCoverBox;
    std::vector<coverBox> modelCoverBox;
    OrderedTable<SceneObjectData> sceneobjectDataDic;
    OrderedTable<AtlasData> atlasDataDic;
    OrderedTable<std::string> videoUrlDic;  // video key to video URL
  };
  struct WorldInfo {
    std::string name;
    int id = 0;  // local mode: index of the configuration entry; cloud mode: 0
    std::shared_ptr<RealworldInfo> realworld_info;  // none until a real-world description was read
    std::vector<std::shared_ptr<DigitalInfo>> digital_info;
    OrderedTable<ContentBundleData> bundleDic;  // bundle URL to the bundle loaded or loading
  };

  using ResourceListCallback = std::function<void(bool complete, int nextIndex)>;

  // Local mode: the worlds of the configuration, handed over once by the hub (kept in m_PreWorldInfos).
  // Sends one GET for RESOURCES_URL + realworld_url and one for each digital_url of every entry; each
  // successful answer is read into the world of the entry's name; failed answers are dropped.
  static void InitWorldInfoList(const std::vector<ResourceManager::PreWorldInfo>& list);
  // Finds the world by name or registers it with `id` = index, then reads the description into it.
  static void AddWorldInfoList(int type, const std::string& text, const std::string& worldName, int index);
  // Sets the world's name and reads a description: type 1 real world, 0 digital pack, others nothing.
  // Throws platform::io::JsonError (or std::exception) for a text that is not JSON or a value that does
  // not read; what was read before stays.
  static void SetWorldInfo(WorldInfo& world, int type, const std::string& text, const std::string& worldName);
  // Cloud mode: reads one page of the resource list requested at `startIndex` and calls back once with
  // (false, next start index) while pages follow, else (true, 0) — also when the page cannot be read.
  static void DealCloudServiceResourceList(int startIndex, const std::string& text,
                                           ResourceListCallback callback);
  static void AddDetectListDic(const std::string& key, const std::string& value,
                               const std::string& uploadTime);
  static void AddNaviListDic(const std::string& key, const std::string& value, const std::string& uploadTime);

  // The bounding box [[min lon, min lat], [max lon, max lat]] of the points with at least two numbers;
  // empty when there is none.
  static std::vector<coverBox> BoundingBoxOf(const std::vector<std::vector<double>>& points);
  // The world name of a cloud resource: the second-to-last "/" segment, or the whole name without "/".
  static std::string WorldNameOf(const std::string& resourceName);

  static std::shared_ptr<WorldInfo> FindWorld(const std::string& name);

  // --- World selection and placement ---

  // The manager; on first use creates the object "WorldControl" (kept across scene changes) with it and
  // registers the content trigger components so that bundles can carry them. Main thread.
  static WorldControl* Instance();

  // The world check with GPS selection on: called about once a second by the session manager with the
  // newest GPS fix (degrees) and visible_range (metres). Main thread.
  void AutoCheckWorldInfoList(double longitude, double latitude, float visibleRange);
  // The check itself; also run every frame with (0, 0, 0) while GPS selection is off.
  void CheckWorldInfoList(double longitude, double latitude, float visibleRange);
  // The far clip distance of the virtual-world camera (metres), set by the session manager.
  static constexpr float kInitialVisibleRange = 2000.0f;  // metres
  static inline float visible_range = kInitialVisibleRange;
  // Switches GPS selection off for the rest of the run: the check then runs every frame and, in local
  // mode, the world whose id is ResourceManager::m_DefaultWorldInfoIndex is the current one.
  static void SwitchDefaultWorldInfo();

  // The "utm" text of the first current world; "" when there is none or it has no real-world description
  // (logged as an error).
  static std::string UTMCode();
  // The utmOffset list itself of the first current world (UTM metres); an empty list when there is none or
  // it has no real-world description (logged). Callers test the length.
  static std::vector<double>& UTMOffSet();
  static std::vector<std::shared_ptr<WorldInfo>>& CurWorldInfoList() { return curWorldInfoList; }

  // Gives every "Shadow_RealWorld" copy the visible material (true) or the shadow-only one (false).
  static void ShowRealWorld(bool tag);
  // Whether the copies of the high-detail models receive shadows (they never cast any).
  static void SetShadowRealWorld(bool tag);
  // Calls back with each direct child named `name` of the current worlds' made digital content objects.
  static void FindObjInDigital(const std::string& name,
                               const std::function<void(platform::engine::SceneObject&)>& callback);
  // Shows the panorama sphere `name` of the current worlds' "panorama" objects (made on first use under
  // the panorama viewer's object).
  void GetPanorama(const std::string& name);
  // Enable or disable every mesh collider under the real-world root (inactive objects included).
  static void ShowMeshCollider();
  static void HideMeshCollider();
  // Kept for callers of the cover-box family; the visible-range form of the test never holds.
  static bool CheckInQuorCoverBoxInVisibleRange(const WorldInfo& world, double longitude, double latitude);

  // Cover-box tests. A point lies in a box of two corners when strictly between them in both coordinates
  // (the border is outside); a box with fewer than two points holds nothing.
  static bool CheckInCoverBox(const std::vector<coverBox>& box, double longitude, double latitude);
  static bool CheckInDigitalCoverBox(const DigitalInfo* pack, double longitude, double latitude);
  // Local mode: the world's real-world box (errors logged for a missing record, box or offset); the first
  // world found inside activates the site offset.
  static bool CheckInWorldInfoQuorCoverBox(const WorldInfo& world, double longitude, double latitude);

  // Hides a world's made content (deactivation only).
  static void ClearWorldInfo(const WorldInfo& world);

  // Runs the check every frame while GPS selection is off; writes the update marks to the test log.
  void Update() override;

  // The real-world set-up of a model copy just made (layers, colliders, materials, shadow copy, static
  // batching); run by the placement, and by the set-up benchmark on a model built in code.
  void RealWorldSetUp(platform::engine::SceneObject& model, WorldInfo& world, bool high);

  // Forgets every table and class-wide flag (tests and a new run).
  static void ResetStatics();

  static inline std::vector<ResourceManager::PreWorldInfo> m_PreWorldInfos;
  static inline int m_InitWorldInfoListCalls = 0;
  // Every world ever described, by name, in registration order.
  static inline OrderedTable<std::shared_ptr<WorldInfo>> worldInfoList;
  // Resource name to description text of every cloud resource read.
  static inline OrderedTable<std::string> CloudServiceResourceJsonDic;
  // The current worlds, in order, without repeats.
  static inline std::vector<std::shared_ptr<WorldInfo>> curWorldInfoList;

  // Set the first time a check finds content of a world already made; never cleared. The automatic scan
  // waits for it.
  static inline bool m_isResourceLoaded = false;
  static inline bool& m_IsResourceLoaded = m_isResourceLoaded;
  // Local mode: worlds near the camera load their low-detail models too. Set after the first successful
  // alignment; never cleared.
  static inline bool check_lodLow_model = false;

  std::string realworld_key = "realworld";  // asset name of the latest real-world load (debug line only)
  std::string digital_key = "digital";      // "digital_photo" while the photo version is on
  std::string atlas_key = "atlas_cn";       // atlas name of the latest atlas check

 private:
  enum class SetUp { RealWorldHigh, RealWorldLow, Digital };
  // The object entry `assetName` of the real-world record (pack == nullptr) or of a digital pack.
  struct EntryRef {
    std::weak_ptr<WorldInfo> world;
    std::shared_ptr<RealworldInfo> realworld;
    std::shared_ptr<DigitalInfo> pack;
    std::string assetName;
    SceneObjectData* Resolve() const;
  };

  void LoadWorldInfo(const std::shared_ptr<WorldInfo>& world, bool high);
  void LoadDigitalInfo(const std::shared_ptr<WorldInfo>& world, const std::shared_ptr<DigitalInfo>& pack);
  void LoadGameObjectData(const std::shared_ptr<WorldInfo>& world, const EntryRef& ref, SetUp setUp);
  // Step one of a fetch: asks the hub for a bundle not yet known to the world. Answers true when the
  // bundle is ready now.
  static bool EnsureBundle(const std::shared_ptr<WorldInfo>& world, const std::string& url,
                           const std::string& uploadTime, std::function<void()> onReady = {});
  void DigitalSetUp(platform::engine::SceneObject& content, const std::shared_ptr<WorldInfo>& world,
                    const std::shared_ptr<DigitalInfo>& pack);
  void CheckAtlas(const std::shared_ptr<WorldInfo>& world);
  static void ApplyAtlas(platform::engine::SceneObject& content,
                         const std::shared_ptr<platform::render::SpriteAtlas>& atlas);
  static void SetVideoUrls(platform::engine::SceneObject& content, const DigitalInfo& pack);
  void MakePanorama(const std::shared_ptr<WorldInfo>& world, const std::shared_ptr<DigitalInfo>& pack,
                    const std::string& name);
  static void ShowPanoramaChildren(platform::engine::SceneObject& panorama, const std::string& name);

  static inline platform::engine::Handle<WorldControl> _instance;
  static inline std::vector<double> noOffset_;
};
