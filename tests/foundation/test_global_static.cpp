// The shared helpers: cache key, Base64, the host's JPEG conversion, the folder layout and file writes, Unix
// time stamps on an injected clock and time zone, and the scene-object helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AndroidBridge.h"
#include "foundation/GlobalStatic.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FakeWallClock.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/host/HostError.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "standins/host/HostApp.h"

namespace globalstatic {
namespace {

namespace fs = std::filesystem;
using platform::engine::EngineLog;
using platform::engine::FakeWallClock;
using platform::engine::LogType;
using platform::engine::SceneObject;
using platform::engine::WallClock;
using platform::render::Material;
using platform::render::MeshRenderer;
using platform::render::Shader;

std::string ReadAll(const fs::path& path) {
  // Binary mode keeps the bytes as stored, so an exact comparison also catches a byte-order mark
  // or changed line ends. A file that cannot be opened reads as empty text.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class GlobalStaticTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VireLog::m_UseLog = true;
    // The callback writes into this fixture, so the id is kept for TearDown to end the
    // subscription.
    logId_ = EngineLog::Global().Subscribe([this](const std::string& m, const std::string&, LogType type) {
      log_.push_back({m, type});
    });
    StaticEventCall::UIDebugLogCall = [this](const std::string& m) { debug_.push_back(m); };
    data_ = engine_.resources().persistentDataPath();
  }
  void TearDown() override {
    // Must happen before the members are destroyed: they go in reverse order, the log list before
    // the engine, so a line logged while the engine shuts down would land in a dead vector.
    EngineLog::Global().Unsubscribe(logId_);
    VireLog::m_UseLog = false;
    StaticEventCall::UIDebugLogCall = nullptr;
    // Removes the fake clock that the time stamp test installs, so later tests do not run on its
    // fixed time.
    WallClock::SetCurrent(nullptr);
    // Also puts the storage root back when a failed assertion ends the folder test early.
    GlobalStatic::ResetStatics();
  }

  // Counts only lines whose whole text matches, whatever their log type; a line that merely
  // contains the text does not count.
  int CountLog(const std::string& text) const {
    int n = 0;
    for (const auto& [m, type] : log_)
      n += m == text ? 1 : 0;
    return n;
  }

  platform::engine::Engine engine_;
  fs::path data_;
  int logId_ = 0;
  std::vector<std::pair<std::string, LogType>> log_;
  std::vector<std::string> debug_;
};

TEST_F(GlobalStaticTest, CacheKeyIsBytesFourToElevenOfTheMd5InLowerCase) {
  // MD5 has 32 hex digits, and bytes 4 to 11 are digits 8 to 23. For abc that skips 90015098,
  // keeps 3cd24fb0d6963f7d and drops 28e17f72. Keys already used as names on disk would no longer
  // match if this slice changed.
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "3cd24fb0d6963f7d"},  // MD5 900150983cd24fb0d6963f7d28e17f72
      {"", "8f00b204e9800998"},     // MD5 d41d8cd98f00b204e9800998ecf8427e
      {"The quick brown fox jumps over the lazy dog",
       "372bb6826bd81d35"},  // 9e107d9d372bb6826bd81d3542a419d6
  };
  for (const auto& [text, key] : cases)
    EXPECT_EQ(GlobalStatic::StrToMD5(text), key) << "cache key of \"" << text << "\"";
  EXPECT_TRUE(debug_.empty());
}

TEST_F(GlobalStaticTest, Base64IsStandardWithPaddingAndNothingForNoBytes) {
  // Four bytes make one full group, AAEC, and one spare byte, which takes two characters and two
  // padding signs. The bytes fb ff split into the 6-bit values 62, 63 and 60, which pins the
  // standard alphabet with + and / instead of the URL form.
  const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
      {{}, ""}, {{'M', 'a', 'n'}, "TWFu"}, {{0x00, 0x01, 0x02, 0xff}, "AAEC/w=="}, {{0xfb, 0xff}, "+/8="}};
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(GlobalStatic::EncodeBase64(bytes), text);
  EXPECT_TRUE(log_.empty()) << "encoding nothing logs nothing";
}

TEST_F(GlobalStaticTest, YuvToJpegGoesThroughTheHostActivityClass) {
  // Has to run before the host starts below. The buffer is 64 * 48 = 3072 brightness bytes plus
  // half as many for colour, 4608 in all.
  EXPECT_THROW(GlobalStatic::YuvToJpeg(std::vector<std::uint8_t>(64 * 48 * 3 / 2), 64, 48),
               platform::host::HostError)
      << "without the host app the conversion fails to the caller";
  standins::host::HostApp host;
  host.Start();
  // 0x80 is neutral colour; the loop then overwrites just the brightness part with a ramp that
  // wraps every 256 pixels, or four rows.
  std::vector<std::uint8_t> frame(64 * 48 * 3 / 2, 0x80);
  for (int i = 0; i < 64 * 48; ++i)
    frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i & 0xff);
  auto jpeg = GlobalStatic::YuvToJpeg(frame, 64, 48);
  // Fatal on purpose, since the next lines index into the result.
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xff);
  EXPECT_EQ(jpeg[1], 0xd8) << "the host answers a JPEG";
  // This overload receives no length, so the size can come only from width and height; the memory
  // must hold width * height * 3 / 2 bytes.
  EXPECT_EQ(GlobalStatic::YuvToJpeg(static_cast<const void*>(frame.data()), 64, 48), jpeg)
      << "a frame in native memory converts the same";
  host.SetFailing("YuvToJpeg", true);
  EXPECT_THROW(GlobalStatic::YuvToJpeg(frame, 64, 48), platform::host::HostError)
      << "a host failure is not caught here";
  host.Stop();
}

TEST_F(GlobalStaticTest, FolderLayoutUnderThePersistentDataFolder) {
  // The trailing slash is part of the result, because file names are appended to it directly.
  EXPECT_EQ(GlobalStatic::AssetCachesDir(), data_.string() + "/Download/");
  EXPECT_EQ(GlobalStatic::m_LogPath(), data_.string() + "/Download/Log/");

  GlobalStatic::SaveLog("old", "frame");
  // The three escaped bytes are one check mark in UTF-8, so the text shows whether it is written
  // byte for byte.
  GlobalStatic::SaveLog("new \xe2\x9c\x93", "frame");
  EXPECT_EQ(ReadAll(data_ / "Download/Log/frame.txt"), "new \xe2\x9c\x93")
      << "SaveLog replaces the file, UTF-8 without byte-order mark";

  const std::string folder = data_.string() + "/a/b";
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  // Neither a nor b exists yet, so missing parent folders must be created too. The folder is
  // passed with its slash, as the name is simply appended.
  auto entry = GlobalStatic::CreateFile(folder + "/", "c.txt", bytes);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->path(), fs::path(folder + "/c.txt"));
  EXPECT_EQ(CountLog(folder + "/"), 1) << "creating the folder logs its path as an error line";
  EXPECT_EQ(GlobalStatic::ReadFile(folder + "/c.txt"), bytes);
  EXPECT_TRUE(GlobalStatic::CreateFile(folder + "/", "c.txt", std::vector<std::uint8_t>{9}));
  EXPECT_EQ(GlobalStatic::ReadFile(folder + "/c.txt"), std::vector<std::uint8_t>{9})
      << "an existing file is replaced";
  EXPECT_EQ(CountLog(folder + "/"), 1) << "an existing folder is not logged";

  // Here the folder comes without its slash, unlike for CreateFile; a doubled slash would still
  // name the same file on Android and other POSIX systems.
  GlobalStatic::DeleteFile(folder, "c.txt");  // a/b//c.txt
  EXPECT_FALSE(fs::exists(folder + "/c.txt")) << "DeleteFile joins with \"//\"";
  EXPECT_NO_THROW(GlobalStatic::DeleteFile(folder, "c.txt")) << "a missing file is no error";

  // A folder path that is a file cannot be created: reported through the debug relay, no entry.
  EXPECT_FALSE(GlobalStatic::CreateFile(GlobalStatic::m_LogPath() + "frame.txt/", "x", bytes));
  // Exactly one message also proves that the earlier steps, including deleting a missing file,
  // sent nothing to the relay.
  ASSERT_EQ(debug_.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the text depends on the system.
  EXPECT_EQ(debug_[0].rfind("createFile error:", 0), 0u) << debug_[0];

  // The suffix .jpg is added to the name. The three bytes are no picture and come back unchanged,
  // so the data is stored without being encoded or checked.
  EXPECT_TRUE(GlobalStatic::SaveTextureToJpg(bytes, "pic", data_.string() + "/shots"));
  EXPECT_EQ(GlobalStatic::ReadFile(data_.string() + "/shots/pic.jpg"), bytes);
  EXPECT_THROW(GlobalStatic::ReadFile(data_.string() + "/none"), std::runtime_error);
  EXPECT_EQ(GlobalStatic::FixQuorPath(), "/sdcard/fixquor.txt") << "the fixed answer file's default place";
  // The shared storage is a folder of the test's own, so the machine's /sdcard does not matter.
  const fs::path storage = data_ / "sdcard";
  fs::create_directories(storage);
  GlobalStatic::SetStorageRoot(storage.string());
  EXPECT_EQ(GlobalStatic::FixQuorPath(), (storage / "fixquor.txt").string());
  EXPECT_EQ(GlobalStatic::ReadLastFixQuor(), "") << "no fixed answer file: the empty text";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next line reads it.
  std::ofstream(storage / "fixquor.txt") << "1 2 3 1 0 0 0 1 0 0 0 1";
  EXPECT_EQ(GlobalStatic::ReadLastFixQuor(), "1 2 3 1 0 0 0 1 0 0 0 1") << "the file's whole text";
  GlobalStatic::ResetStatics();
  EXPECT_EQ(GlobalStatic::StorageRoot(), GlobalStatic::kDefaultStorageRoot);
  // Writes to the log folder and not to the storage root, so the file that ReadLastFixQuor reads
  // is a different one.
  GlobalStatic::CreateFixQuorText();
  std::string fix = ReadAll(data_ / "Download/Log/fixquor.txt");
  EXPECT_EQ(std::count(fix.begin(), fix.end(), ' '), 11) << "12 numbers separated by single spaces: " << fix;
}

TEST_F(GlobalStaticTest, TimeStampsAreUnixMillisecondsWhateverTheZoneAndItsDaylightSaving) {
  // 2026-07-01 12:00:00.250 UTC = 1782907200250 ms.
  const std::int64_t instant = WallClock::TicksFromDate(2026, 7, 1, 12, 0, 0, 250);
  const std::int64_t unixMillis = 1782907200250;
  struct Zone {
    const char* name;
    int offsetNow;    // minutes, in force in July 2026
    int offsetEpoch;  // minutes, in force on 1970-01-01
  };
  // CEST and EDT are each 60 minutes further ahead in July 2026 than in 1970. Subtracting a local
  // 1970 start would therefore be off by 3,600,000 ms. IST has equal offsets but includes a half
  // hour, and UTC is the plain case.
  const Zone zones[] = {{"UTC", 0, 0}, {"CEST", 120, 60}, {"EDT", -240, -300}, {"IST", 330, 330}};
  for (const Zone& zone : zones) {
    SCOPED_TRACE(zone.name);
    auto clock = std::make_shared<FakeWallClock>(instant, zone.offsetNow, zone.name);
    clock->SetEpochOffsetMinutes(zone.offsetEpoch);
    // Installed anew for each zone, because GetCurrentTimestamp takes no argument and can only ask
    // the current clock.
    WallClock::SetCurrent(clock);
    const auto local = clock->Now();
    EXPECT_EQ(GlobalStatic::GetTimeStampFromLocal(local), unixMillis)
        << "a local time gives the Unix time, also when daylight saving differs from 1970";
    EXPECT_EQ(GlobalStatic::ConvertDateTimeToInt(local), unixMillis);
    EXPECT_EQ(GlobalStatic::GetTimestamp(clock->UtcNow()), unixMillis) << "a UTC time gives the same";
    EXPECT_EQ(GlobalStatic::GetCurrentTimestamp(), unixMillis);
  }
  // Just before 1970: truncated toward zero.
  auto early = std::make_shared<FakeWallClock>(WallClock::kUnixEpochTicks - 15'000, 60, "CET");
  EXPECT_EQ(GlobalStatic::GetTimeStampFromLocal(early->Now()), -1);
}

TEST_F(GlobalStaticTest, ChildListsShadowsStaticAndData) {
  auto root = SceneObject::Create("root");
  EXPECT_TRUE(GlobalStatic::GetChildList(root->transform()).empty()) << "no children gives no entries";
  auto a = SceneObject::Create("a");
  auto b = SceneObject::Create("b");
  auto off = SceneObject::Create("off");
  a->transform().SetParent(&root->transform());
  b->transform().SetParent(&root->transform());
  // A grandchild of root that is switched off: it must be missing from the child list and be
  // skipped by the shadow change.
  off->transform().SetParent(&a->transform());
  off->SetActive(false);
  auto children = GlobalStatic::GetChildList(root->transform());
  ASSERT_EQ(children.size(), 2u);
  // The list holds plain pointers that own nothing; the shared pointers in this test keep the
  // objects alive.
  EXPECT_EQ(children[0], a.get());
  EXPECT_EQ(children[1], b.get()) << "children in child order, direct children only";

  auto& rootRenderer = root->AddComponent<MeshRenderer>();
  auto& offRenderer = off->AddComponent<MeshRenderer>();
  GlobalStatic::SetMeshRenderShadow(*root, false, false);
  EXPECT_EQ(rootRenderer.shadowCastingMode, platform::render::ShadowCastingMode::Off);
  EXPECT_FALSE(rootRenderer.receiveShadows);
  EXPECT_EQ(offRenderer.shadowCastingMode, platform::render::ShadowCastingMode::On)
      << "switched-off objects are skipped";

  GlobalStatic::SetStatic(*root);
  EXPECT_TRUE(root->isStatic());
  EXPECT_TRUE(b->isStatic());

  EXPECT_FALSE(GlobalStatic::GetData<int>(*a)) << "no holder: none";
  GlobalStatic::SetData(*a, 42);
  EXPECT_EQ(GlobalStatic::GetData<int>(*a), 42);
  // The value is kept as std::any, which needs the exact stored type; nothing is converted, so
  // reader and writer must agree on it.
  EXPECT_THROW(GlobalStatic::GetData<std::string>(*a), std::bad_any_cast) << "another type is a type error";
  GlobalStatic::SetData(*a, std::any());
  EXPECT_FALSE(GlobalStatic::GetData<int>(*a)) << "an empty holder: none";

  using Json = nlohmann::ordered_json;
  // Numbers may arrive as text or as JSON numbers, mixed in one array. These values are exact in
  // binary, so the float comparisons need no tolerance.
  auto v = GlobalStatic::SetVector3(Json::array({"1.5", 2, -3.25}));
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_EQ(v.y, 2.0f);
  EXPECT_EQ(v.z, -3.25f);
  EXPECT_THROW(GlobalStatic::SetVector3(Json::array({"x", 1, 2})), std::invalid_argument);
}

TEST_F(GlobalStaticTest, FixShaderRebindsByNameAndReplaceFillsEverySlot) {
  auto root = SceneObject::Create("content");
  auto child = SceneObject::Create("child");
  child->transform().SetParent(&root->transform());
  // Materials loaded with a bundle hold shader objects of their own that carry the right names.
  auto standard = std::make_shared<Material>(std::make_shared<Shader>("Standard"));
  auto custom = std::make_shared<Material>(std::make_shared<Shader>("Custom/NotCarried"));
  auto unlit = std::make_shared<Material>(std::make_shared<Shader>("Unlit/Texture"));
  auto& mesh = root->AddComponent<MeshRenderer>();
  // The empty slot in the middle must be passed over by FixShader without a crash or a log line.
  mesh.SetSharedMaterials({standard, nullptr, custom});
  auto& skinned = child->AddComponent<platform::render::SkinnedMeshRenderer>();
  skinned.SetSharedMaterials({custom});
  auto& particles = child->AddComponent<platform::render::ParticleSystemRenderer>();
  particles.SetSharedMaterials({unlit});
  // Kept before the call, to show later that an unknown name leaves the very same shader object in
  // place.
  const auto customShader = custom->shader();

  GlobalStatic::FixShader(*root);
  auto& shaders = platform::render::ShaderRegistry::Instance();
  // Compares pointers and not names: the names matched from the start, and only the object behind
  // them changes.
  EXPECT_EQ(standard->shader(), shaders.Find("Standard")) << "bound to the carried shader of the same name";
  EXPECT_EQ(unlit->shader(), shaders.Find("Unlit/Texture")) << "particle renderers are fixed too";
  EXPECT_EQ(custom->shader(), customShader) << "a shader the app does not carry is left";
  // The custom material sits in one slot of the mesh and one of the skinned mesh; a shared
  // material is reported again for each slot.
  EXPECT_EQ(CountLog("Shader: Custom/NotCarried not found!"), 2) << "one line per slot";

  auto replacement = std::make_shared<Material>("Standard");
  GlobalStatic::ReplaceMeshRenderMaterial(*root, replacement, false);
  // The slot count stays at three; only the contents change.
  EXPECT_EQ(mesh.sharedMaterials(), (std::vector<std::shared_ptr<Material>>(3, replacement)))
      << "every slot, the empty one too, holds the material";
  // Added after the first replacement, so its two slots still hold unlit when the flag is tested.
  auto& childMesh = child->AddComponent<MeshRenderer>();
  childMesh.SetSharedMaterials({unlit, unlit});
  GlobalStatic::ReplaceMeshRenderMaterial(*root, standard, false);
  EXPECT_EQ(childMesh.sharedMaterials()[0], unlit) << "without children only the object's own renderer";
  GlobalStatic::ReplaceMeshRenderMaterial(*root, standard, true);
  EXPECT_EQ(childMesh.sharedMaterials(), (std::vector<std::shared_ptr<Material>>(2, standard)));
  // Skinned renderers have a call of their own, with the same flag for including children.
  GlobalStatic::ReplaceSkinnedMeshRenderMaterial(*root, standard, true);
  EXPECT_EQ(skinned.sharedMaterials()[0], standard);

  // The search goes by the material's own name, not its shader's, so it needs one that differs
  // from the query only in case.
  standard->name = "Road_Mat";
  EXPECT_EQ(GlobalStatic::FindMaterial("road_mat", {custom, standard}), standard)
      << "names compare ignoring case";
  EXPECT_EQ(GlobalStatic::FindMaterial("none", {custom, standard}), nullptr);
}

}  // namespace
}  // namespace globalstatic
