// World descriptions: reading real-world and digital descriptions into the records, the local-mode fetch
// of the configured worlds and the pages of the cloud resource list.
#include "world/WorldControl.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "foundation/VireLog.h"
#include "platform/io/Json.h"
#include "recognition/DetectManager.h"
#include "ui/RedPackageService.h"

namespace {

using platform::io::Json;
using platform::io::ordered_json;

// A scalar as text: a JSON string gives its characters, a number its decimal digits. Anything else (null,
// true/false, arrays, objects) is not a scalar text.
std::string TextOf(const ordered_json& value, const char* what) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  throw std::runtime_error(std::string(what) + " is not a text or number");
}

const ordered_json& Member(const ordered_json& object, const char* key) {
  if (!object.is_object() || !object.contains(key))
    throw std::runtime_error(std::string("missing \"") + key + "\"");
  return object.at(key);
}

std::string TextAt(const ordered_json& object, const char* key) {
  return TextOf(Member(object, key), key);
}

double DoubleOf(const ordered_json& value, const char* what) {
  const std::string text = TextOf(value, what);
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double number = 0.0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw std::runtime_error(std::string(what) + " is not a number: " + text);
  return number;
}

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
    points.push_back(std::move(numbers));
  }
  return points;
}

std::vector<WorldControl::coverBox> ModelBoxOf(const ordered_json& list) {
  std::vector<WorldControl::coverBox> box;
  for (auto& numbers : PointsOf(list))
    if (numbers.size() >= 3) box.push_back({{numbers[0], numbers[1], numbers[2]}});
  return box;
}

// Every occurrence of the URL's last "/" segment is lower-cased (bundle names on the content server are).
std::string LowerLastSegment(const std::string& url) {
  const std::string segment = url.substr(url.rfind('/') == std::string::npos ? 0 : url.rfind('/') + 1);
  if (segment.empty()) return url;
  std::string lower = segment;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string out;
  std::size_t from = 0;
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

std::vector<LoadEntry> EntriesOf(const ordered_json& list, bool withUploadTime) {
  if (!list.is_array()) throw std::runtime_error("a load list is not an array");
  std::vector<LoadEntry> entries;
  for (const auto& entry : list)
    entries.push_back({TextAt(entry, "assetName"), TextAt(entry, "bundleUrl"),
                       withUploadTime ? TextAt(entry, "uploadTime") : std::string()});
  return entries;
}

void ReadRealworld(WorldControl::WorldInfo& world, const std::string& text) {
  const bool cloud = ResourceManager::m_OpenCloudService();
  const ordered_json json = Json::Parse(text);
  auto info = std::make_shared<WorldControl::RealworldInfo>();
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
  if (const ordered_json* box = Optional(json, "modelCoverBox")) info->modelCoverBox = ModelBoxOf(*box);
}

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
    world.digital_info.push_back(pack);
    for (const LoadEntry& e : EntriesOf(*list, cloud)) {
      if (cloud && (e.assetName == "hongbaoyu" || e.assetName == "xiexiecanyu")) {
        VireLog::Log("assetName " + e.assetName);
        VireLog::Log("bundleUrl " + e.bundleUrl);
        RedPackageService::SetRedPackageBundleUrl(e.assetName, e.bundleUrl, e.uploadTime);
      } else if (e.assetName.find("atlas") != std::string::npos) {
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
  if (!any) return {};
  return {coverBox{{minLon, minLat}}, coverBox{{maxLon, maxLat}}};
}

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
    base = ResourceManager::RESOURCES_URL();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("WorldControl InitWorldInfoList: no content address: ") + e.what());
    return;
  }
  ResourceManager* hub = ResourceManager::Instance();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int index = static_cast<int>(i);
    const std::string name = list[i].name;
    auto fetch = [hub, base, name, index](const std::string& path, int type) {
      hub->HttpGet(base + path, [type, name, index](bool success, const std::string& text) {
        if (!success) return;  // an undescribed world or pack; nothing to retry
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

void WorldControl::AddWorldInfoList(int type, const std::string& text, const std::string& worldName,
                                    int index) {
  std::shared_ptr<WorldInfo> world = FindWorld(worldName);
  if (!world) {
    world = std::make_shared<WorldInfo>();
    world->id = index;
    worldInfoList.TryAdd(worldName, world);
  }
  SetWorldInfo(*world, type, text, worldName);
}

void WorldControl::SetWorldInfo(WorldInfo& world, int type, const std::string& text,
                                const std::string& worldName) {
  world.name = worldName;
  if (type == 1)
    ReadRealworld(world, text);
  else if (type == 0)
    ReadDigital(world, text);
}

void WorldControl::DealCloudServiceResourceList(int startIndex, const std::string& text,
                                                ResourceListCallback callback) {
  bool complete = true;
  int next = 0;
  try {
    const ordered_json page = Json::Parse(text);
    if (TextAt(page, "retCode") == "0") {
      const ordered_json& resources = Member(page, "resourceList");
      if (!resources.is_array()) throw std::runtime_error("resourceList is not an array");
      if (startIndex == 0) curWorldInfoList.clear();
      for (const auto& resource : resources) {
        const std::string resourceName = TextAt(resource, "resourceName");
        const std::string description = TextAt(resource, "json");
        const int type = IntOf(Member(resource, "resourceType"), "resourceType");
        const std::string worldName = WorldNameOf(resourceName);
        // Recorded before reading: a description that fails is not read again in this run.
        if (CloudServiceResourceJsonDic.TryAdd(resourceName, description))
          AddWorldInfoList(type, description, worldName, 0);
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
    complete = true;
    next = 0;
    VireLog::LogError(std::string("WorldControl:: DealCloudServiceResourceList parse json error :") +
                      e.what() + " data: " + text);
  }
  if (callback) callback(complete, next);
}

void WorldControl::AddDetectListDic(const std::string& key, const std::string& value, const std::string&) {
  DetectManager::AddDetectListDic(key, value);
}

void WorldControl::AddNaviListDic(const std::string&, const std::string&, const std::string&) {}

std::string WorldControl::UTMCode() {
  for (const auto& world : curWorldInfoList)
    if (world && world->realworld_info) return world->realworld_info->utm;
  return {};
}

std::shared_ptr<WorldControl::WorldInfo> WorldControl::FindWorld(const std::string& name) {
  const auto* found = worldInfoList.Find(name);
  return found ? *found : nullptr;
}

void WorldControl::ResetStatics() {
  m_PreWorldInfos.clear();
  m_InitWorldInfoListCalls = 0;
  worldInfoList.clear();
  CloudServiceResourceJsonDic.clear();
  curWorldInfoList.clear();
}
