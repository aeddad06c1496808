// World descriptions (reading real-world and digital descriptions into the records, the local-mode fetch
// of the configured worlds and the pages of the cloud resource list) and the world check with placement.
#include "world/WorldControl.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "foundation/GlobalStatic.h"
#include "foundation/PreferenceManager.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/StaticBatching.h"
#include "recognition/DetectManager.h"
#include "recognition/RgbOcclusionChecker.h"
#include "session/VireConversion.h"
#include "ui/RedPackageService.h"
#include "world/DangerAreaChecker.h"
#include "world/DigitalContentTypes.h"
#include "world/DigitalPictureControl.h"
#include "world/DigitalVideoControl.h"
#include "world/ObjectVisibleControl.h"
#include "world/PSScale.h"
#include "world/PanoramaControl.h"
#include "world/RBCoverBoxControl.h"
#include "world/YawJudgerVisibleControl.h"

namespace {

using platform::io::Json;
using platform::io::ordered_json;

// A scalar as text: a JSON string gives its characters, a number its decimal digits. Anything else (null,
// true/false, arrays, objects) is not a scalar text.
std::string TextOf(const ordered_json& value, const char* what) {
  // Strings are taken with get because dump would keep their quotes. The text "7" and the number 7
  // both give 7, so descriptions may write their numbers either way.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  throw std::runtime_error(std::string(what) + " is not a text or number");
}

// Answers a reference into the parsed document, which must outlive its use. A missing key throws,
// and the exception ends the reading of the description.
const ordered_json& Member(const ordered_json& object, const char* key) {
  if (!object.is_object() || !object.contains(key))
    throw std::runtime_error(std::string("missing \"") + key + "\"");
  return object.at(key);
}

std::string TextAt(const ordered_json& object, const char* key) {
  return TextOf(Member(object, key), key);
}

// A coordinate or offset of a description (degrees, metres): a finite number that a float holds, since the
// offsets place content in single precision. The text "inf" or "nan" is refused like any other non-number:
// a cover box of infinities would contain every position.
double DoubleOf(const ordered_json& value, const char* what) {
  const std::string text = TextOf(value, what);
  std::string_view digits = text;
  // std::from_chars takes no leading plus sign, so one is removed here: "+12.5" gives 12.5.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double number = 0.0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole text has to be consumed: "12.5m" stops at the "m" and is refused instead of being
  // read as 12.5.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw std::runtime_error(std::string(what) + " is not a number: " + text);
  // from_chars accepts "inf" and "nan", hence the finite test. The float limit refuses values such
  // as 1e39, which fit a double but not the single-precision placement.
  if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<float>::max())
    throw std::runtime_error(std::string(what) + " is not a finite number: " + text);
  return number;
}

// Same rules as DoubleOf for whole numbers. "3.0" is refused because the reading stops at the
// point, and 2147483648 because it does not fit 32 bits.
int IntOf(const ordered_json& value, const char* what) {
  const std::string text = TextOf(value, what);
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw std::runtime_error(std::string(what) + " is not a 32-bit integer: " + text);
  return number;
}

// nullptr means the key is absent. A key that is present with the value null still gives a
// pointer, so the readers treat it as a value of the wrong type and throw.
const ordered_json* Optional(const ordered_json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The numbers of each entry's "point" (an entry without a point array has none).
std::vector<std::vector<double>> PointsOf(const ordered_json& list) {
  std::vector<std::vector<double>> points;
  if (!list.is_array()) throw std::runtime_error("a cover box is not an array");
  for (const auto& entry : list) {
    std::vector<double> numbers;
    const ordered_json* point = Optional(entry, "point");
    if (point && point->is_array())
      for (const auto& n : *point)
        numbers.push_back(DoubleOf(n, "point"));
    // An entry without numbers is kept as an empty list, so the result has one element for each
    // entry; BoundingBoxOf and ModelBoxOf skip the ones that are too short.
    points.push_back(std::move(numbers));
  }
  return points;
}

// A model corner needs three numbers, and those after the third are ignored. Unlike the GPS box,
// the corners are kept as listed and not reduced to a minimum and a maximum.
std::vector<WorldControl::coverBox> ModelBoxOf(const ordered_json& list) {
  std::vector<WorldControl::coverBox> box;
  for (auto& numbers : PointsOf(list))
    if (numbers.size() >= 3) box.push_back({{numbers[0], numbers[1], numbers[2]}});
  return box;
}

// Every occurrence of the URL's last "/" segment is lower-cased (bundle names on the content server are).
std::string LowerLastSegment(const std::string& url) {
  const std::string segment = url.substr(url.rfind('/') == std::string::npos ? 0 : url.rfind('/') + 1);
  // An address ending in "/" has an empty last segment. Searching for an empty text would match
  // without moving forward, so the loop below would not end.
  if (segment.empty()) return url;
  std::string lower = segment;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string out;
  std::size_t from = 0;
  // The segment is also replaced where it occurs inside a longer one: "Bundles/x/Bund" has the
  // segment "Bund" and becomes "bundles/x/bund".
  for (std::size_t at = url.find(segment); at != std::string::npos; at = url.find(segment, from)) {
    out.append(url, from, at - from).append(lower);
    from = at + segment.size();
  }
  return out.append(url, from, std::string::npos);
}

struct LoadEntry {
  std::string assetName;
  std::string bundleUrl;
  std::string uploadTime;
};

// Reads the complete list before anything is stored by the caller, so one bad entry fails the list
// as a whole. uploadTime is required when asked for and is otherwise left empty without being
// looked at.
std::vector<LoadEntry> EntriesOf(const ordered_json& list, bool withUploadTime) {
  if (!list.is_array()) throw std::runtime_error("a load list is not an array");
  std::vector<LoadEntry> entries;
  for (const auto& entry : list)
    entries.push_back({TextAt(entry, "assetName"), TextAt(entry, "bundleUrl"),
                       withUploadTime ? TextAt(entry, "uploadTime") : std::string()});
  return entries;
}

void ReadRealworld(WorldControl::WorldInfo& world, const std::string& text) {
  // In cloud mode each entry must carry an upload time, which later goes to the hub together with
  // the bundle address.
  const bool cloud = ResourceManager::m_OpenCloudService();
  const ordered_json json = Json::Parse(text);
  auto info = std::make_shared<WorldControl::RealworldInfo>();
  // The record is attached before its fields are filled, so a world whose description fails
  // halfway keeps the fields read up to then.
  world.realworld_info = info;
  if (const ordered_json* list = Optional(json, "loadList")) {
    for (const LoadEntry& e : EntriesOf(*list, cloud))
      info->sceneobjectDataDic.TryAdd(e.assetName,
                                      {e.assetName, LowerLastSegment(e.bundleUrl), e.uploadTime, false, {}});
  } else {
    VireLog::LogError("WorldControl:: SetWorldInfo: realworld_json loadList == null");
  }
  if (const ordered_json* utm = Optional(json, "utm"))
    info->utm = TextOf(*utm, "utm");
  else
    VireLog::LogError("WorldControl:: SetWorldInfo: realworld_json utm == null");
  if (const ordered_json* offset = Optional(json, "utmOffset")) {
    if (!offset->is_array()) throw std::runtime_error("utmOffset is not an array");
    // Collected in a local list first, so that a bad number leaves the record's offset untouched
    // instead of half filled.
    std::vector<double> values;
    for (const auto& v : *offset)
      values.push_back(DoubleOf(v, "utmOffset"));
    info->utmOffset = std::move(values);
  } else {
    VireLog::LogError("WorldControl:: SetWorldInfo: realworld_json utmOffset == null");
  }
  if (const ordered_json* box = Optional(json, "gpsCoverBox"))
    info->gpsCoverBox = WorldControl::BoundingBoxOf(PointsOf(*box));
  else
    VireLog::LogError("WorldControl:: SetWorldInfo: realworld_json gpsCoverBox == null");
  // This box is optional and its absence is not logged; a world without it is passed over in the
  // low-detail distance check of CheckWorldInfoList.
  if (const ordered_json* box = Optional(json, "modelCoverBox")) info->modelCoverBox = ModelBoxOf(*box);
}

// "assetName" with "bundleUrl" and "video" with "url" are the two spellings of the same table, so
// the key names come from the caller.
void ReadVideos(const ordered_json& list, const char* keyName, const char* urlName,
                WorldControl::OrderedTable<std::string>& videos) {
  if (!list.is_array()) throw std::runtime_error(std::string(keyName) + " list is not an array");
  for (const auto& entry : list)
    videos.Set(TextAt(entry, keyName), TextAt(entry, urlName));
}

void ReadDigital(WorldControl::WorldInfo& world, const std::string& text) {
  const bool cloud = ResourceManager::m_OpenCloudService();
  const ordered_json json = Json::Parse(text);
  if (const ordered_json* list = Optional(json, "loadList")) {
    auto pack = std::make_shared<WorldControl::DigitalInfo>();
    // Each description with a load list adds a pack of its own, so a world can hold several, each
    // with its own box and content.
    world.digital_info.push_back(pack);
    for (const LoadEntry& e : EntriesOf(*list, cloud)) {
      // In cloud mode these two names go to the red package service and do not enter the pack. In
      // local mode they are ordinary scene objects.
      if (cloud && (e.assetName == "hongbaoyu" || e.assetName == "xiexiecanyu")) {
        VireLog::Log("assetName " + e.assetName);
        VireLog::Log("bundleUrl " + e.bundleUrl);
        RedPackageService::SetRedPackageBundleUrl(e.assetName, e.bundleUrl, e.uploadTime);
      } else if (e.assetName.find("atlas") != std::string::npos) {
        // The name test is a substring match, so "atlas_cn" and "atlas_en" both land in the atlas
        // table, where CheckAtlas looks them up by language.
        pack->atlasDataDic.TryAdd(e.assetName, {e.assetName, e.bundleUrl, e.uploadTime, false, {}});
      } else {
        pack->sceneobjectDataDic.TryAdd(e.assetName, {e.assetName, e.bundleUrl, e.uploadTime, false, {}});
      }
    }
    if (const ordered_json* box = Optional(json, "gpsCoverBox"))
      pack->gpsCoverBox = WorldControl::BoundingBoxOf(PointsOf(*box));
    else
      VireLog::LogError("WorldControl:: SetWorldInfo: digital_info gpsCoverBox == null");
    if (const ordered_json* box = Optional(json, "modelCoverBox")) pack->modelCoverBox = ModelBoxOf(*box);
    if (const ordered_json* videos = Optional(json, "videoList"))
      ReadVideos(*videos, "assetName", "bundleUrl", pack->videoUrlDic);
    else if (const ordered_json* urls = Optional(json, "videoUrls"); urls && !cloud)
      ReadVideos(*urls, "video", "url", pack->videoUrlDic);
  }
  // The detect and navigation lists are independent of the load list: a description with just a
  // detect list adds no pack but still passes its entries on.
  if (const ordered_json* detect = Optional(json, "detectList"))
    for (const LoadEntry& e : EntriesOf(*detect, false))
      WorldControl::AddDetectListDic(e.assetName, e.bundleUrl, e.uploadTime);
  if (const ordered_json* navi = Optional(json, "naviList"))
    for (const LoadEntry& e : EntriesOf(*navi, false))
      WorldControl::AddNaviListDic(e.assetName, e.bundleUrl, e.uploadTime);
}

}  // namespace

std::vector<WorldControl::coverBox> WorldControl::BoundingBoxOf(
    const std::vector<std::vector<double>>& points) {
  // "No usable point yet" is its own state: any value, -1 included, is a real coordinate.
  bool any = false;
  // The first usable point sets both corners. Points (121.5, 31.2), (121.4, 31.3) and (121.6,
  // 31.1) give the corners (121.4, 31.1) and (121.6, 31.3).
  double minLon = 0, minLat = 0, maxLon = 0, maxLat = 0;
  for (const auto& p : points) {
    if (p.size() < 2) continue;
    if (!any) {
      minLon = maxLon = p[0];
      minLat = maxLat = p[1];
      any = true;
      continue;
    }
    minLon = std::min(minLon, p[0]);
    maxLon = std::max(maxLon, p[0]);
    minLat = std::min(minLat, p[1]);
    maxLat = std::max(maxLat, p[1]);
  }
  // The result has either no corner or two. A single point gives two equal corners, a box that
  // CheckInCoverBox finds no position in.
  if (!any) return {};
  return {coverBox{{minLon, minLat}}, coverBox{{maxLon, maxLat}}};
}

// The world is the folder that directly holds the resource: "site/bund/real.json" gives "bund" and
// "bund/real.json" gives "bund" too. A name without "/" is answered whole, and "/real.json" gives
// an empty name.
std::string WorldControl::WorldNameOf(const std::string& resourceName) {
  const std::size_t last = resourceName.rfind('/');
  if (last == std::string::npos) return resourceName;
  const std::size_t before = last == 0 ? std::string::npos : resourceName.rfind('/', last - 1);
  const std::size_t start = before == std::string::npos ? 0 : before + 1;
  return resourceName.substr(start, last - start);
}

void WorldControl::InitWorldInfoList(const std::vector<ResourceManager::PreWorldInfo>& list) {
  m_PreWorldInfos = list;
  ++m_InitWorldInfoListCalls;
  VireLog::Log("WorldControl InitWorldInfoList count: " + std::to_string(list.size()));
  std::string base;
  try {
    // Reading the content address can throw; without it no description can be fetched, so the
    // method ends after the list was stored.
    base = ResourceManager::RESOURCES_URL();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("WorldControl InitWorldInfoList: no content address: ") + e.what());
    return;
  }
  ResourceManager* hub = ResourceManager::Instance();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int index = static_cast<int>(i);
    const std::string name = list[i].name;
    // name and index are captured by value, because the answers may arrive after this loop and the
    // caller's list are gone.
    auto fetch = [hub, base, name, index](const std::string& path, int type) {
      hub->HttpGet(base + path, [type, name, index](bool success, const std::string& text) {
        if (!success) return;  // an undescribed world or pack; nothing to retry
        // Errors are caught for each answer, so one unreadable description costs its own world or
        // pack and the others are still read.
        try {
          AddWorldInfoList(type, text, name, index);
        } catch (const std::exception& e) {
          VireLog::LogError("WorldControl:: SetWorldInfo error: " + name + " " + e.what());
        }
      });
    };
    fetch(list[i].realworld_url, 1);
    for (const std::string& digital : list[i].digital_url)
      fetch(digital, 0);
  }
}

// The answers for one world can come in any order; whichever is first creates the record and the
// later ones add to it. The id is set at creation and is the place in the configured list, which
// CheckWorldInfoList compares with the default index in local mode.
void WorldControl::AddWorldInfoList(int type, const std::string& text, const std::string& worldName,
                                    int index) {
  std::shared_ptr<WorldInfo> world = FindWorld(worldName);
  if (!world) {
    world = std::make_shared<WorldInfo>();
    world->id = index;
    // The world is listed before its text is read, so a failed description leaves a world without
    // real-world information. The methods that go through the worlds test for that.
    worldInfoList.TryAdd(worldName, world);
  }
  SetWorldInfo(*world, type, text, worldName);
}

// Type 1 is a real-world description and type 0 a digital one; another type sets the name and
// reads nothing.
void WorldControl::SetWorldInfo(WorldInfo& world, int type, const std::string& text,
                                const std::string& worldName) {
  world.name = worldName;
  if (type == 1)
    ReadRealworld(world, text);
  else if (type == 0)
    ReadDigital(world, text);
}

// Handles one page of the list and tells the caller whether to go on. With "nextStartIndex" of
// "20" the callback gets (false, 20); with the key absent or empty it gets (true, 0). A page with
// another retCode is logged, but its next index is still followed.
void WorldControl::DealCloudServiceResourceList(int startIndex, const std::string& text,
                                                ResourceListCallback callback) {
  bool complete = true;
  int next = 0;
  try {
    const ordered_json page = Json::Parse(text);
    if (TextAt(page, "retCode") == "0") {
      const ordered_json& resources = Member(page, "resourceList");
      if (!resources.is_array()) throw std::runtime_error("resourceList is not an array");
      // Index 0 starts a new pass and later pages add to it. The list is cleared after the page
      // proved readable this far, so a page without a resource array keeps the worlds of the
      // previous pass.
      if (startIndex == 0) curWorldInfoList.clear();
      for (const auto& resource : resources) {
        const std::string resourceName = TextAt(resource, "resourceName");
        const std::string description = TextAt(resource, "json");
        const int type = IntOf(Member(resource, "resourceType"), "resourceType");
        const std::string worldName = WorldNameOf(resourceName);
        // Recorded before reading: a description that fails is not read again in this run.
        if (CloudServiceResourceJsonDic.TryAdd(resourceName, description))
          AddWorldInfoList(type, description, worldName, 0);
        // Done for resources already recorded as well, since a new pass has to list their worlds
        // again without reading them twice. A world with several resources is entered once.
        if (auto world = FindWorld(worldName);
            world &&
            std::find(curWorldInfoList.begin(), curWorldInfoList.end(), world) == curWorldInfoList.end())
          curWorldInfoList.push_back(world);
      }
    } else {
      VireLog::LogError("WorldControl:: DealCloudServiceResourceList get resource list failed: " +
                        TextAt(page, "retMsg"));
    }
    if (const ordered_json* index = Optional(page, "nextStartIndex")) {
      const std::string indexText = TextOf(*index, "nextStartIndex");
      if (!indexText.empty()) {
        next = IntOf(*index, "nextStartIndex");
        complete = false;
      }
    }
  } catch (const std::exception& e) {
    // A failure after the next index was found must not leave the caller paging, so both results
    // are put back to the end of the pass.
    complete = true;
    next = 0;
    VireLog::LogError(std::string("WorldControl:: DealCloudServiceResourceList parse json error :") +
                      e.what() + " data: " + text);
  }
  // Outside the try block, so an exception thrown by the caller's own callback is not logged as a
  // parse error.
  if (callback) callback(complete, next);
}

// The upload time is not passed on; detection gets the name and the address.
void WorldControl::AddDetectListDic(const std::string& key, const std::string& value, const std::string&) {
  DetectManager::AddDetectListDic(key, value);
}

void WorldControl::AddNaviListDic(const std::string&, const std::string&, const std::string&) {}

// nullptr for an unknown name. The world is shared with the table, so changes made through the
// result are seen by the other users of worldInfoList.
std::shared_ptr<WorldControl::WorldInfo> WorldControl::FindWorld(const std::string& name) {
  const auto* found = worldInfoList.Find(name);
  return found ? *found : nullptr;
}

// --- World selection and placement ---------------------------------------------------------------------

namespace {

using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::engine::Vector3;
using platform::render::MeshRenderer;

// Both spellings of the low-detail name are listed because LoadWorldInfo accepts either, so
// showing and hiding must reach both.
constexpr const char* kRealworldNames[] = {"realworld", "realworld_lod", "realworld_lodLow",
                                           "realworld_lodlow"};

// Calls `visit` for `object` and every descendant whose own active flag is set, along a path of such
// objects. Content roots may be switched off while the camera is not placed; the set-up still has to reach
// the content's active parts, so activity is judged inside the content's own tree.
void ForActiveTree(SceneObject& object, const std::function<void(SceneObject&)>& visit) {
  if (!object.activeSelf()) return;
  visit(object);
  for (Transform* child : object.transform().children())
    ForActiveTree(child->gameObject(), visit);
}

// Unlike ForActiveTree this also reaches parts that are switched off, which static flags and the
// danger layer need because such a part may be switched on later.
void ForWholeTree(SceneObject& object, const std::function<void(SceneObject&)>& visit) {
  visit(object);
  for (Transform* child : object.transform().children())
    ForWholeTree(child->gameObject(), visit);
}

void SetAllSlots(MeshRenderer& renderer, const std::shared_ptr<platform::render::Material>& material) {
  // The number of slots is kept, with at least one: a renderer with three materials gets the same
  // material three times, so its three parts are still drawn.
  const std::size_t slots = std::max<std::size_t>(1, renderer.sharedMaterials().size());
  renderer.SetSharedMaterials(std::vector<std::shared_ptr<platform::render::Material>>(slots, material));
}

// nullptr both for a name that is not in the table and for an entry whose object has not been made
// yet, so callers need a single test.
SceneObject* ObjectOf(const WorldControl::OrderedTable<WorldControl::SceneObjectData>& table,
                      const std::string& name) {
  const WorldControl::SceneObjectData* entry = table.Find(name);
  return entry ? entry->obj.get() : nullptr;
}

SceneObject* DirectChild(SceneObject& object, const std::string& name) {
  for (Transform* child : object.transform().children())
    if (child->gameObject().name() == name) return &child->gameObject();
  return nullptr;
}

// Keeps the current list free of duplicates, since a world may be chosen more than once in a
// check.
void AppendCurrent(const std::shared_ptr<WorldControl::WorldInfo>& world) {
  auto& current = WorldControl::curWorldInfoList;
  if (std::find(current.begin(), current.end(), world) == current.end()) current.push_back(world);
}

// Scene position of a world's origin (at height 0), through the one UTM-to-scene conversion: the scene frame
// counts from the site origin towards the west and the south (scene x = site easting - easting, z = site
// northing - northing, as the camera is placed), so the world origin lands at (site - world).
Vector3 PlacementOf(const std::vector<double>& utmOffset) {
  if (utmOffset.size() < 2)
    throw std::runtime_error("utmOffset has " + std::to_string(utmOffset.size()) + " values, 2 needed");
  // With the site at (1000, 2000) and the world at (1100, 2050) the world origin lands at x = -100
  // and z = -50. The site offset has to be chosen before this call, which CheckWorldInfoList does
  // ahead of loading.
  const Vector3d scene = Virelia::Utility::VireConversion::UtmToScene(
      Vector3d(utmOffset[0], utmOffset[1], 0.0), ResourceManager::m_PositionOffset.offset);
  return Vector3(static_cast<float>(scene.x), 0.0f, static_cast<float>(scene.z));
}

// Reads two values without testing, so callers must have checked the size. While active is set,
// the automatic checks do not replace the origin.
void ActivateSiteOffset(const std::vector<double>& utmOffset) {
  ResourceManager::m_PositionOffset.active = true;
  ResourceManager::m_PositionOffset.offset = {static_cast<float>(utmOffset[0]),
                                              static_cast<float>(utmOffset[1])};
}

}  // namespace

// Looks the entry up by name each time instead of keeping a pointer, because a clone can finish
// long after it was requested. The pack is tested first: a digital reference carries the
// real-world record as well, and its asset is in the pack.
WorldControl::SceneObjectData* WorldControl::EntryRef::Resolve() const {
  if (pack) return pack->sceneobjectDataDic.Find(assetName);
  if (realworld) return realworld->sceneobjectDataDic.Find(assetName);
  return nullptr;
}

WorldControl* WorldControl::Instance() {
  if (WorldControl* manager = _instance.get()) return manager;
  // The component types that content can carry are registered before the manager exists, so they
  // are known by the time it loads the first bundle.
  DigitalContentTypes::Register();
  RBCoverBoxControl::RegisterType();
  YawJudgerVisibleControl::RegisterType();
  ObjectVisibleControl::RegisterType();
  DangerAreaChecker::RegisterType();
  RgbOcclusionChecker::RegisterType();
  PSScale::RegisterType();
  auto object = SceneObject::Create("WorldControl");
  WorldControl& added = object->AddComponent<WorldControl>();
  _instance = Handle<WorldControl>(&added);
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  return &added;
}

void WorldControl::AutoCheckWorldInfoList(double longitude, double latitude, float visibleRange) {
  CheckWorldInfoList(longitude, latitude, visibleRange);
}

void WorldControl::SwitchDefaultWorldInfo() {
  ResourceManager::m_AutoCheckGPSCoverBox = false;
  Instance();  // its per-frame update runs the check from now on
}

void WorldControl::Update() {
  VireLog::TestLog("WorldControl.Update start.");
  // Runs the check each frame in manual mode, once both roots exist. The zero position does not
  // matter in local mode, where the default index selects the world; with automatic checking on,
  // the check is left to AutoCheckWorldInfoList.
  if (ResourceManager::m_VitualWorldRoot && ResourceManager::m_RealWorldRoot &&
      !ResourceManager::m_AutoCheckGPSCoverBox)
    CheckWorldInfoList(0.0, 0.0, 0.0f);
  VireLog::TestLog("WorldControl.Update end.");
}

bool WorldControl::CheckInCoverBox(const std::vector<coverBox>& box, double longitude, double latitude) {
  if (box.size() < 2 || box[0].point.size() < 2 || box[1].point.size() < 2) return false;
  const auto& p0 = box[0].point;
  const auto& p1 = box[1].point;
  // The product is negative when the value lies strictly between the corners, whichever corner
  // comes first. For 121.4 and 121.6 the longitude 121.5 gives -0.1 * 0.1, which is inside; 121.4
  // gives 0, so the border counts as outside.
  return (p0[0] - longitude) * (p1[0] - longitude) < 0 && (p0[1] - latitude) * (p1[1] - latitude) < 0;
}

bool WorldControl::CheckInDigitalCoverBox(const DigitalInfo* pack, double longitude, double latitude) {
  return pack != nullptr && CheckInCoverBox(pack->gpsCoverBox, longitude, latitude);
}

// Besides answering, this chooses the site origin: the first world found to contain the position
// sets it, and later ones in the same check leave it. The tests before that guarantee the two
// offset values ActivateSiteOffset reads.
bool WorldControl::CheckInWorldInfoQuorCoverBox(const WorldInfo& world, double longitude, double latitude) {
  const char* error = nullptr;
  const RealworldInfo* info = world.realworld_info.get();
  if (!info)
    error = "CheckInWorldInfoQuorCoverBox error: realworld_info is null. world_info name: ";
  else if (info->gpsCoverBox.empty())
    error = "CheckInWorldInfoQuorCoverBox error: realworld_info.gpsCoverBox is null. world_info name: ";
  else if (info->gpsCoverBox.size() < 2)
    error = "CheckInWorldInfoQuorCoverBox error: realworld_info.gpsCoverBox.Count < 2. world_info name: ";
  else if (info->utmOffset.empty())
    error = "CheckInWorldInfoQuorCoverBox error: realworld_info.utmOffset is null. world_info name: ";
  else if (info->utmOffset.size() < 2)
    error = "CheckInWorldInfoQuorCoverBox error: realworld_info.utmOffset.Count < 2. world_info name: ";
  if (error) {
    VireLog::LogError(error + world.name);
    return false;
  }
  if (!CheckInCoverBox(info->gpsCoverBox, longitude, latitude)) return false;
  if (!ResourceManager::m_PositionOffset.active) ActivateSiteOffset(info->utmOffset);
  return true;
}

bool WorldControl::CheckInQuorCoverBoxInVisibleRange(const WorldInfo&, double, double) {
  return false;
}

void WorldControl::CheckWorldInfoList(double longitude, double latitude, float visibleRange) {
  // The origin is chosen anew in each check. Clearing the flag lets the first suitable world set
  // it; the old offset value stays until then.
  ResourceManager::m_PositionOffset.active = false;
  const bool gps = ResourceManager::m_AutoCheckGPSCoverBox;
  if (ResourceManager::m_OpenCloudService()) {
    // The current worlds are those of the latest resource-list pass; the boxes only choose the detail
    // level and the packs.
    const auto current = curWorldInfoList;
    for (const auto& world : current) {
      if (!world) continue;
      if (const auto info = world->realworld_info) {
        // In cloud mode the first listed world with two offset values gives the origin, whether or
        // not the position is inside its box.
        if (!ResourceManager::m_PositionOffset.active && info->utmOffset.size() >= 2)
          ActivateSiteOffset(info->utmOffset);
        // Inside the box the detailed model is asked for, outside it the low-detail one.
        LoadWorldInfo(world, CheckInCoverBox(info->gpsCoverBox, longitude, latitude));
      }
      // A copy of the pack list is walked, so a change to the world's own list during loading does
      // not disturb the loop.
      for (const auto& pack : std::vector(world->digital_info))
        if (CheckInCoverBox(pack->gpsCoverBox, longitude, latitude)) LoadDigitalInfo(world, pack);
    }
  } else {
    // In local mode the list is rebuilt in each check: LoadWorldInfo adds the worlds it accepts,
    // and those left out are hidden at the end.
    curWorldInfoList.clear();
    std::vector<std::shared_ptr<WorldInfo>> worlds;
    for (const auto& [name, world] : worldInfoList)
      worlds.push_back(world);
    for (const auto& world : worlds) {
      const bool isDefault = world->id == ResourceManager::m_DefaultWorldInfoIndex;
      if (const auto info = world->realworld_info) {
        if (gps) {
          // The test has to come before the load, because it sets the origin that the placement is
          // computed from.
          if (CheckInWorldInfoQuorCoverBox(*world, longitude, latitude)) LoadWorldInfo(world, true);
        } else if (isDefault) {
          if (info->utmOffset.size() >= 2) ActivateSiteOffset(info->utmOffset);
          LoadWorldInfo(world, true);
        }
      }
      // Packs are judged by their own box in GPS mode and by the default world otherwise, not by
      // the box of their world.
      for (const auto& pack : std::vector(world->digital_info)) {
        if (gps ? CheckInDigitalCoverBox(pack.get(), longitude, latitude) : isDefault)
          LoadDigitalInfo(world, pack);
      }
    }
    // Distances are measured in the scene, so this pass needs an origin chosen above. It adds the
    // low-detail models of nearby worlds that were not selected.
    if (ResourceManager::m_PositionOffset.active && check_lodLow_model) {
      Vector3 camera;
      if (SceneObject* viewer = ResourceManager::m_VireCamera.get()) camera = viewer->transform().position();
      for (const auto& world : worlds) {
        const auto info = world->realworld_info;
        if (!info || info->modelCoverBox.size() < 2 || info->utmOffset.size() < 2) continue;
        // A world already current was loaded in detail above and must not be asked for in low
        // detail as well.
        if (std::find(curWorldInfoList.begin(), curWorldInfoList.end(), world) != curWorldInfoList.end())
          continue;
        const auto& b0 = info->modelCoverBox[0].point;
        const auto& b1 = info->modelCoverBox[1].point;
        // The box counts east and north from the world origin; negated it is in the model's frame, and the
        // world's placement takes it to the scene, as the model itself.
        const float y = static_cast<float>(b0[1]);
        const Vector3 p0(static_cast<float>(-b0[0]), y, static_cast<float>(-b0[2]));
        const Vector3 p1(static_cast<float>(-b1[0]), y, static_cast<float>(-b1[2]));
        Vector3 shift = PlacementOf(info->utmOffset);
        shift.y = y;
        const Vector3 centre = (p0 + p1) / 2.0f + shift;
        const float d = Vector3::Distance(Vector3(camera.x, y, camera.z), centre);
        // The size is the horizontal diagonal of the box. Corners (-50, 0, -30) and (50, 0, 30)
        // give about 116.6, so with a visible range of 200 the world loads while the camera is
        // closer than about 258.3 to the centre.
        const float size = Vector3::Distance(p0, p1);
        if (d < size * 0.5f + visibleRange) LoadWorldInfo(world, false);
      }
    }
  }
  // Worlds that are not current are hidden, not unloaded, so they can be switched on again without
  // loading. A world without real-world information has no placed content yet, as
  // LoadGameObjectData waits for that record.
  for (const auto& [name, world] : worldInfoList) {
    if (!world->realworld_info) continue;
    if (std::find(curWorldInfoList.begin(), curWorldInfoList.end(), world) == curWorldInfoList.end())
      ClearWorldInfo(*world);
  }
}

// Chooses the model for the wanted detail and passes it on to loading. When low detail is wanted
// and neither spelling exists, it returns before the world becomes current, so in local mode the
// world counts as not selected.
void WorldControl::LoadWorldInfo(const std::shared_ptr<WorldInfo>& world, bool high) {
  const auto info = world->realworld_info;
  if (!info) return;
  const auto& objects = info->sceneobjectDataDic;
  std::string asset;
  if (high) {
    // The reduced model also stands in when there is no full one. Its presence is not tested here,
    // which is why the table is asked again below.
    asset = !objects.Contains("realworld") || ResourceManager::m_ForceLoadLodModel ? "realworld_lod"
                                                                                   : "realworld";
  } else if (objects.Contains("realworld_lodlow")) {
    asset = "realworld_lodlow";
  } else if (objects.Contains("realworld_lodLow")) {
    asset = "realworld_lodLow";
  } else {
    return;
  }
  realworld_key = asset;
  // The cloud list belongs to the resource-list pass and is not changed here. In local mode the
  // world becomes current even if its model is missing or real-world loading is switched off, so
  // it is not hidden at the end of the check.
  if (!ResourceManager::m_OpenCloudService()) AppendCurrent(world);
  if (!objects.Contains(asset) || !PreferenceManager::m_LoadRealWorld()) return;
  LoadGameObjectData(world, EntryRef{world, info, nullptr, asset},
                     high ? SetUp::RealWorldHigh : SetUp::RealWorldLow);
}

void WorldControl::LoadDigitalInfo(const std::shared_ptr<WorldInfo>& world,
                                   const std::shared_ptr<DigitalInfo>& pack) {
  // The key is stored in the manager because CheckAtlas uses it later to find the content object
  // of each pack.
  digital_key = ResourceManager::m_PhotoVersionSwitch ? "digital_photo" : "digital";
  if (!pack->sceneobjectDataDic.Contains(digital_key) || !PreferenceManager::m_LoadDigital()) return;
  LoadGameObjectData(world, EntryRef{world, world->realworld_info, pack, digital_key}, SetUp::Digital);
}

// True means the bundle is ready to use. The call that starts a download answers false even if the
// bundle arrives during the call. onReady runs for that first request; for an address already in
// the table it is not used.
bool WorldControl::EnsureBundle(const std::shared_ptr<WorldInfo>& world, const std::string& url,
                                const std::string& uploadTime, std::function<void()> onReady) {
  if (const ContentBundleData* known = world->bundleDic.Find(url)) return !known->isLoading && known->bundle;
  ResourceManager* hub = ResourceManager::Instance();
  // The entry is marked as loading before the request goes out. An answer inside the call then
  // finds an entry to fill, and a repeated check does not start a second download.
  world->bundleDic.Set(url, ContentBundleData{true, nullptr});
  std::weak_ptr<WorldInfo> weak = world;
  // The answer may come inside this call (a cached bundle) or in a later frame.
  hub->LoadSrcFromAB(
      url, uploadTime,
      [weak, url, onReady = std::move(onReady)](std::shared_ptr<platform::io::ContentBundle> bundle) {
        // The request holds the world weakly, so a world that was dropped meanwhile is not kept
        // alive by its download.
        auto owner = weak.lock();
        if (!owner) return;
        ContentBundleData* entry = owner->bundleDic.Find(url);
        if (!entry) return;
        entry->isLoading = false;
        if (!bundle) {
          // A failed download: forgotten, so that a later check asks again.
          owner->bundleDic.Remove(url);
          return;
        }
        entry->bundle = std::move(bundle);
        // Called after the bundle is stored, because the callbacks look it up in the table again.
        if (onReady) onReady();
      });
  return false;
}

// Takes an asset one step further on each check: the first asks for the bundle, a later one clones
// the asset, and once the object exists the next ones switch it on and place it. Repeated calls
// are therefore part of the design, and the loading flags keep a step from starting twice.
void WorldControl::LoadGameObjectData(const std::shared_ptr<WorldInfo>& world, const EntryRef& ref,
                                      SetUp setUp) {
  try {
    // Content is placed by its world's real-world offset and waits for that description.
    if (!world->realworld_info) return;
    SceneObjectData* entry = ref.Resolve();
    if (!entry) return;
    if (!entry->obj) {
      const ContentBundleData* bundleEntry = world->bundleDic.Find(entry->bundleUrl);
      if (!bundleEntry) {
        EnsureBundle(world, entry->bundleUrl, entry->uploadTime);
        return;
      }
      if (bundleEntry->isLoading || !bundleEntry->bundle || entry->isLoading) return;
      // Set before the clone is requested, so the checks that run until it finishes do not ask for
      // another one.
      entry->isLoading = true;
      const auto origin = bundleEntry->bundle->LoadObject(entry->assetName);
      if (!origin) {
        // Not in its bundle: the entry stays queued and is not asked for again in this run.
        VireLog::LogError("loadGameObjectData error: world_info name: " + world->name + " message: asset " +
                          entry->assetName + " is not in bundle " + entry->bundleUrl);
        return;
      }
      Handle<WorldControl> self(this);
      // The clone may finish in a later frame, so the callback holds a handle and the entry's
      // names and looks everything up again. If the manager, the world or the entry is gone, the
      // set-up is skipped.
      ResourceManager::Instance()->CloneTemplate(origin.get(), [self, ref, setUp](SceneObject* copy) {
        SceneObjectData* made = ref.Resolve();
        auto owner = ref.world.lock();
        WorldControl* manager = self.get();
        if (!copy || !made || !owner || !manager) return;
        made->isLoading = false;
        // Stored before the set-up, which finds the object through the table: CheckAtlas,
        // ShowRealWorld and SetShadowRealWorld would otherwise miss the new copy.
        made->obj = Handle<SceneObject>(copy);
        // The outer try has ended when the clone arrives later, so the set-up needs its own. The
        // object stays recorded after an error and is not cloned again.
        try {
          if (setUp == SetUp::Digital)
            manager->DigitalSetUp(*copy, owner, ref.pack);
          else
            manager->RealWorldSetUp(*copy, *owner, setUp == SetUp::RealWorldHigh);
        } catch (const std::exception& e) {
          VireLog::LogError("loadGameObjectData error: world_info name: " + owner->name +
                            " message: " + e.what());
        }
      });
      return;
    }
    SceneObject* object = entry->obj.get();
    m_isResourceLoaded = true;
    // An object that was hidden is switched on in this check and placed in the next one.
    if (!object->activeSelf()) {
      object->SetActive(true);
      return;
    }
    // Placed again in each check, because the site origin can change when another world becomes
    // the first to contain the position. Placement follows the offset alone, so the rotation is
    // reset.
    object->transform().SetLocalPosition(PlacementOf(world->realworld_info->utmOffset));
    object->transform().SetLocalRotation(platform::engine::Quaternion::identity());
  } catch (const std::exception& e) {
    VireLog::LogError("loadGameObjectData error: world_info name: " + world->name + " message: " + e.what());
  }
}

// Turns a fresh model into an invisible occluder with colliders and hangs an untouched copy of it
// below as the visible or shadow-receiving part. The copy is taken first and attached last, so the
// layers, colliders and materials set in between apply to the model alone.
void WorldControl::RealWorldSetUp(SceneObject& model, WorldInfo& world, bool high) {
  StaticEventCall::AddUIDebugMsg(
      std::string(ResourceManager::m_AutoCheckGPSCoverBox ? "auto load " : "manual load ") + realworld_key +
      ": " + world.name);
  // The copy keeps the asset's own materials and shadow settings; the model itself becomes an occluder.
  Handle<SceneObject> shadow = platform::engine::EngineObject::Instantiate(model);
  SceneObject* root = ResourceManager::m_RealWorldRoot.get();
  // The local transform is kept on attaching; without a root the model stays at the top of the
  // scene.
  model.transform().SetParent(root ? &root->transform() : nullptr, false);
  model.SetName((high ? "realworld_" : "realworld_low_") + world.name);

  ForActiveTree(model, [](SceneObject& object) {
    if (!object.GetComponent<MeshRenderer>()) return;
    // A collider that came with the asset is kept. A new one takes the mesh of the filter, or
    // stays without a mesh when there is no filter.
    if (!object.GetComponent<platform::physics::MeshCollider>()) {
      auto* filter = object.GetComponent<platform::render::MeshFilter>();
      auto& collider = object.AddComponent<platform::physics::MeshCollider>();
      if (filter) collider.SetSharedMesh(filter->sharedMesh());
    }
    object.SetLayer(kRealWorldLayer);
  });
  // Comes after the general layer pass, so the danger layer replaces the real-world layer on these
  // parts. Parts that are switched off are included.
  if (SceneObject* danger = DirectChild(model, "danger"))
    ForWholeTree(*danger, [](SceneObject& object) {
      if (object.GetComponent<MeshRenderer>()) object.SetLayer(kDangerAreaLayer);
    });
  ForActiveTree(model, [](SceneObject& object) {
    for (MeshRenderer* renderer : object.GetComponents<MeshRenderer>()) {
      // The occluder neither casts nor receives shadows; receiving them is the task of the copy,
      // which SetShadowRealWorld controls.
      renderer->shadowCastingMode = platform::render::ShadowCastingMode::Off;
      renderer->receiveShadows = false;
      SetAllSlots(*renderer, ResourceManager::m_ArDepthMat);
    }
  });
  ForWholeTree(model, [](SceneObject& object) { object.SetStatic(true); });

  if (SceneObject* copy = shadow.get()) {
    // The name is how ShowRealWorld and SetShadowRealWorld find the copy below the model.
    copy->SetName(kShadowCopyName);
    copy->transform().SetParent(&model.transform(), false);
    // The copy is laid exactly over the model and follows it from then on, so later placement has
    // to move just the model.
    copy->transform().SetLocalPosition(Vector3::zero());
    copy->transform().SetLocalRotation(platform::engine::Quaternion::identity());
    copy->transform().SetLocalScale(Vector3::one());
    ForWholeTree(*copy, [](SceneObject& object) { object.SetStatic(true); });
  }
  // Batching comes after both trees were marked static and joined below the root. It is given the
  // whole root, so the models of worlds loaded earlier are passed again too.
  if (root) platform::render::StaticBatching::Combine(*root);
  // The two settings are applied again here, because the new copy still has the asset's own
  // materials and shadow flags.
  ShowRealWorld(ResourceManager::m_ShowRealWorld);
  SetShadowRealWorld(PreferenceManager::m_ReceiveShadow());
}

// Prepares a cloned digital object: shaders, parent, sign pictures and videos. The caller has
// already recorded the object in its pack, which CheckAtlas relies on.
void WorldControl::DigitalSetUp(SceneObject& content, const std::shared_ptr<WorldInfo>& world,
                                const std::shared_ptr<DigitalInfo>& pack) {
  StaticEventCall::AddUIDebugMsg(
      std::string(ResourceManager::m_AutoCheckGPSCoverBox ? "auto load digital: " : "manual load digital: ") +
      world->name);
  GlobalStatic::FixShader(content);
  SceneObject* root = ResourceManager::m_VitualWorldRoot.get();
  content.transform().SetParent(root ? &root->transform() : nullptr, false);
  CheckAtlas(world);
  // Video addresses come from the object's own pack, while the atlas check above goes through the
  // packs of the whole world.
  if (pack) SetVideoUrls(content, *pack);
}

// Changes the material of the shadow copies and leaves the occluding models alone: true shows them
// with the default material, false with the shadow material. Renderers on inactive parts are
// included, so a hidden world has the right look when it returns.
void WorldControl::ShowRealWorld(bool tag) {
  const auto material = tag ? ResourceManager::m_DefaultMat : ResourceManager::m_ArShadowMat;
  for (const auto& [name, world] : worldInfoList) {
    if (!world->realworld_info) continue;
    for (const char* asset : kRealworldNames) {
      SceneObject* object = ObjectOf(world->realworld_info->sceneobjectDataDic, asset);
      if (!object) continue;
      SceneObject* copy = DirectChild(*object, kShadowCopyName);
      if (!copy) return;
      for (MeshRenderer* renderer : copy->GetComponentsInChildren<MeshRenderer>(true))
        SetAllSlots(*renderer, material);
    }
  }
}

void WorldControl::SetShadowRealWorld(bool tag) {
  for (const auto& [name, world] : worldInfoList) {
    if (!world->realworld_info) continue;
    const auto& objects = world->realworld_info->sceneobjectDataDic;
    // The same choice as for high detail in LoadWorldInfo, so this setting reaches the detailed
    // model and not the low-detail ones.
    const char* asset = !objects.Contains("realworld") || ResourceManager::m_ForceLoadLodModel
                            ? "realworld_lod"
                            : "realworld";
    SceneObject* object = ObjectOf(objects, asset);
    if (!object) continue;
    SceneObject* copy = DirectChild(*object, kShadowCopyName);
    if (!copy) return;
    for (MeshRenderer* renderer : copy->GetComponentsInChildren<MeshRenderer>(true)) {
      renderer->shadowCastingMode = platform::render::ShadowCastingMode::Off;
      renderer->receiveShadows = tag;
    }
  }
}

// Hides the content and model objects of a world and keeps the objects, bundles and table entries.
// LoadGameObjectData switches them on again when the world is chosen. Panorama spheres are not
// touched.
void WorldControl::ClearWorldInfo(const WorldInfo& world) {
  auto hide = [](SceneObject* object) {
    if (object && object->activeSelf()) object->SetActive(false);
  };
  for (const auto& pack : world.digital_info) {
    hide(ObjectOf(pack->sceneobjectDataDic, "digital"));
    hide(ObjectOf(pack->sceneobjectDataDic, "digital_photo"));
  }
  if (world.realworld_info)
    for (const char* asset : kRealworldNames)
      hide(ObjectOf(world.realworld_info->sceneobjectDataDic, asset));
}

void WorldControl::CheckAtlas(const std::shared_ptr<WorldInfo>& world) {
  for (const auto& pack : world->digital_info) {
    if (pack->atlasDataDic.empty()) continue;
    SceneObject* content = ObjectOf(pack->sceneobjectDataDic, digital_key);
    // A pack whose content is not made yet is passed over; it gets its atlas when its own set-up
    // calls this method.
    if (!content) continue;
    atlas_key = ResourceManager::IsEnglishVersion ? "atlas_en" : "atlas_cn";
    AtlasData* atlas = pack->atlasDataDic.Find(atlas_key);
    if (!atlas) continue;
    // An atlas taken from its bundle before is reused and merely applied again.
    if (atlas->atlas) {
      ApplyAtlas(*content, atlas->atlas);
      continue;
    }
    Handle<SceneObject> target(content);
    // The name is copied, because atlas_key belongs to the manager and may name another language
    // by the time the bundle arrives.
    const std::string atlasName = atlas_key;
    auto takeAndApply = [weak = std::weak_ptr<WorldInfo>(world), pack, atlasName, target]() {
      auto owner = weak.lock();
      AtlasData* entry = pack->atlasDataDic.Find(atlasName);
      if (!owner || !entry) return;
      const ContentBundleData* bundle = owner->bundleDic.Find(entry->bundleUrl);
      if (!bundle || !bundle->bundle) return;
      entry->atlas = bundle->bundle->LoadAsset<platform::render::SpriteAtlas>(entry->assetName);
      // The atlas is stored in the entry even if the content object was destroyed meanwhile, so
      // the next check can apply it at once.
      if (entry->atlas && target) ApplyAtlas(*target.get(), entry->atlas);
    };
    const ContentBundleData* bundle = world->bundleDic.Find(atlas->bundleUrl);
    if (!bundle)
      EnsureBundle(world, atlas->bundleUrl, atlas->uploadTime, takeAndApply);
    else if (bundle->bundle)
      takeAndApply();
  }
}

// Signs are looked for on the children and grandchildren of the content; the root itself and
// deeper levels are not searched.
void WorldControl::ApplyAtlas(SceneObject& content,
                              const std::shared_ptr<platform::render::SpriteAtlas>& atlas) {
  for (Transform* child : content.transform().children()) {
    if (auto* sign = child->gameObject().GetComponent<DigitalPictureControl>()) sign->Show(atlas);
    for (Transform* grandchild : child->children())
      if (auto* sign = grandchild->gameObject().GetComponent<DigitalPictureControl>()) sign->Show(atlas);
  }
}

void WorldControl::SetVideoUrls(SceneObject& content, const DigitalInfo& pack) {
  std::vector<DigitalVideoControl*> screens;
  ForActiveTree(content, [&screens](SceneObject& object) {
    for (DigitalVideoControl* screen : object.GetComponents<DigitalVideoControl>())
      screens.push_back(screen);
  });
  // The screens were collected beforehand, so starting a video does not happen in the middle of
  // the walk through the tree.
  for (DigitalVideoControl* screen : screens) {
    const std::string* plain = pack.videoUrlDic.Find(screen->videoKey);
    // A screen with the key "intro" takes its address from "intro" and its full-screen address
    // from "intro_HD". A missing full-screen address is not logged and leaves the screen's present
    // value.
    if (const std::string* hd = pack.videoUrlDic.Find(screen->videoKey + "_HD"); hd && !hd->empty())
      screen->videoUrl_HD = *hd;
    // Without a normal address the screen is not started, but a full-screen address found above
    // stays set.
    if (!plain || plain->empty()) {
      VireLog::LogError("没有找到对应的视频文件: " + screen->videoKey);
      continue;
    }
    screen->videoUrl = *plain;
    screen->Play();
  }
}

// Makes the panorama object of a pack once. Panoramas are not part of the repeated world check, so
// instead of waiting for another call the method lets the bundle's arrival call it again.
void WorldControl::MakePanorama(const std::shared_ptr<WorldInfo>& world,
                                const std::shared_ptr<DigitalInfo>& pack, const std::string& name) {
  SceneObjectData* entry = pack->sceneobjectDataDic.Find("panorama");
  if (!entry || entry->obj) return;
  const ContentBundleData* bundleEntry = world->bundleDic.Find(entry->bundleUrl);
  if (!bundleEntry) {
    // The pack's bundle first; the sphere is made when it arrives, for the panorama asked for now.
    std::weak_ptr<WorldInfo> weakWorld = world;
    std::weak_ptr<DigitalInfo> weakPack = pack;
    Handle<WorldControl> self(this);
    EnsureBundle(world, entry->bundleUrl, entry->uploadTime, [self, weakWorld, weakPack, name] {
      auto owner = weakWorld.lock();
      auto made = weakPack.lock();
      // The second call finds the bundle in the table and goes on to the clone. The weak
      // references make it do nothing if the world or the pack was dropped during the download.
      if (WorldControl* control = self.get(); control && owner && made)
        control->MakePanorama(owner, made, name);
    });
    return;
  }
  if (bundleEntry->isLoading || !bundleEntry->bundle || entry->isLoading) return;
  const auto origin = bundleEntry->bundle->LoadObject(entry->assetName);
  // Set before the test for a missing asset, so an asset that is not in its bundle is logged once
  // and not tried again.
  entry->isLoading = true;
  if (!origin) {
    VireLog::LogError("loadGameObjectData error: world_info name: " + world->name +
                      " message: asset panorama is not in bundle " + entry->bundleUrl);
    return;
  }
  ResourceManager::Instance()->CloneTemplate(origin.get(), [pack, name](SceneObject* copy) {
    SceneObjectData* made = pack->sceneobjectDataDic.Find("panorama");
    if (!copy || !made) return;
    made->isLoading = false;
    made->obj = Handle<SceneObject>(copy);
    GlobalStatic::FixShader(*copy);
    PanoramaControl* viewer = PanoramaControl::Instance();
    copy->transform().SetParent(viewer ? &viewer->transform() : nullptr, false);
    copy->SetName("panorama");
    copy->transform().SetLocalPosition(Vector3::zero());
    copy->transform().SetLocalRotation(platform::engine::Quaternion::identity());
    // The spheres are selected before the object is switched on, so a sphere other than the wanted
    // one does not appear first.
    ShowPanoramaChildren(*copy, name);
    copy->SetActive(true);
  });
}

// Shows the direct children with the given name and hides the rest; with a name that matches none,
// the panorama shows nothing. Flags are written just where they differ.
void WorldControl::ShowPanoramaChildren(SceneObject& panorama, const std::string& name) {
  for (Transform* child : panorama.transform().children()) {
    SceneObject& sphere = child->gameObject();
    const bool show = sphere.name() == name;
    if (sphere.activeSelf() != show) sphere.SetActive(show);
  }
}

// Goes through the packs of the current worlds that have a panorama, making it on first use and
// otherwise choosing the sphere and showing it. A panorama that is already showing is left as it
// is, so another name takes effect after it was hidden.
void WorldControl::GetPanorama(const std::string& name) {
  for (const auto& world : std::vector(curWorldInfoList)) {
    for (const auto& pack : world->digital_info) {
      SceneObjectData* entry = pack->sceneobjectDataDic.Find("panorama");
      if (!entry) continue;
      SceneObject* panorama = entry->obj.get();
      if (!panorama) {
        MakePanorama(world, pack, name);
      } else if (!panorama->activeSelf()) {
        ShowPanoramaChildren(*panorama, name);
        panorama->SetActive(true);
      }
    }
  }
}

// Searches the direct children of both content variants, including objects that are switched off.
// The callback runs once for each match, so it must cope with several. The children are copied
// before the loop, which lets it change the hierarchy.
void WorldControl::FindObjInDigital(const std::string& name,
                                    const std::function<void(SceneObject&)>& callback) {
  if (!callback) return;
  for (const auto& world : curWorldInfoList)
    for (const auto& pack : world->digital_info)
      for (const char* asset : {"digital", "digital_photo"})
        if (SceneObject* content = ObjectOf(pack->sceneobjectDataDic, asset))
          for (Transform* child : std::vector(content->transform().children()))
            if (child->gameObject().name() == name) callback(child->gameObject());
}

// Covers the colliders below the real-world root, those on inactive objects included, so worlds
// that are hidden now are changed as well. Models cloned later are not affected by an earlier
// call.
void WorldControl::ShowMeshCollider() {
  if (SceneObject* root = ResourceManager::m_RealWorldRoot.get())
    for (auto* collider : root->GetComponentsInChildren<platform::physics::MeshCollider>(true))
      collider->SetEnabled(true);
}

void WorldControl::HideMeshCollider() {
  if (SceneObject* root = ResourceManager::m_RealWorldRoot.get())
    for (auto* collider : root->GetComponentsInChildren<platform::physics::MeshCollider>(true))
      collider->SetEnabled(false);
}

// The first current world speaks for the site. An empty text stands for no current world as well
// as for one without real-world information.
std::string WorldControl::UTMCode() {
  if (curWorldInfoList.empty() || !curWorldInfoList.front()) return {};
  const auto& first = curWorldInfoList.front();
  if (!first->realworld_info) {
    VireLog::LogError("WorldControl curWorldInfoList[0].realworld_info == null");
    return {};
  }
  return first->realworld_info->utm;
}

std::vector<double>& WorldControl::UTMOffSet() {
  // Emptied on each call, so values a caller wrote into the fallback list do not come back as an
  // offset.
  noOffset_.clear();
  if (curWorldInfoList.empty() || !curWorldInfoList.front()) return noOffset_;
  const auto& first = curWorldInfoList.front();
  if (!first->realworld_info) {
    VireLog::LogError("WorldControl curWorldInfoList[0].realworld_info == null");
    return noOffset_;
  }
  // This is the world's own list, not a copy: a change made through the reference moves the world
  // at its next placement. The reference is valid as long as the world's record.
  return first->realworld_info->utmOffset;
}

// Clears the shared tables and puts the settings listed here back to their starting values. The
// manager's object is not destroyed; the handle is emptied, so the next Instance call makes a new
// one. Answers still under way for dropped worlds find their weak reference expired.
void WorldControl::ResetStatics() {
  m_PreWorldInfos.clear();
  m_InitWorldInfoListCalls = 0;
  worldInfoList.clear();
  CloudServiceResourceJsonDic.clear();
  curWorldInfoList.clear();
  visible_range = kInitialVisibleRange;
  check_lodLow_model = false;
  m_isResourceLoaded = false;
  noOffset_.clear();
  _instance = {};
}
