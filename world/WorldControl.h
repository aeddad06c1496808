// World control: the world-content manager. A world is a site with one real-world model set (scanned
// buildings and ground that occlude and shadow virtual content) and any number of digital content packs;
// each is announced by a JSON world description naming its content bundles, the world's UTM origin and the
// GPS area in which it applies. Here the records, the tables they are kept in and the two ways descriptions
// arrive: local mode (the configured worlds, fetched from the content server) and cloud mode (the pages of
// the cloud resource list). Choosing the current worlds and placing their content come with world selection.
//
// The tables only grow: a world, once described, stays registered; a cloud resource is read once per run.
//
// Threads: main thread only (pages and HTTP answers are delivered on the main thread).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

class WorldControl {
 public:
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

  // The "utm" text of the first current world that has a real-world description; "" when there is none.
  static std::string UTMCode();
  static std::shared_ptr<WorldInfo> FindWorld(const std::string& name);

  // Forgets every table (tests and a new run).
  static void ResetStatics();

  static inline std::vector<ResourceManager::PreWorldInfo> m_PreWorldInfos;
  static inline int m_InitWorldInfoListCalls = 0;
  // Every world ever described, by name, in registration order.
  static inline OrderedTable<std::shared_ptr<WorldInfo>> worldInfoList;
  // Resource name to description text of every cloud resource read.
  static inline OrderedTable<std::string> CloudServiceResourceJsonDic;
  // The current worlds, in order, without repeats.
  static inline std::vector<std::shared_ptr<WorldInfo>> curWorldInfoList;
};
