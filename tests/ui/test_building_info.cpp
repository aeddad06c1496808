// The destination and building panel on the real main screen: which page each request shows and with which
// texts and icons (the cloud list wins over the built-in table), the buttons of each page for the record
// shown now, the navigate button's analytics event before the host's "tuneUpNavigate" (cloud records only)
// and its refusals, the background pictures kept by address, and the audio guide's play, stop and failed
// loads. Pictures and audio come from the content-server stand-in; the host stand-in records what the
// panel sends.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "LobbyFixture.h"
#include "foundation/AndroidBridge.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/Transform.h"
#include "platform/media/AudioSource.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "standins/cloud/content/ContentServer.h"
#include "ui/UIBuildingInfo.h"
#include "world/DigitalPictureWindowControl.h"
#include "world/PanoramaControl.h"
#include "world/ResourceManager.h"

namespace uitest {
namespace {

using platform::engine::Transform;

// One MPEG-1 layer III frame (128 kbit/s, 44.1 kHz): what the audio clip loader accepts as MPEG audio.
std::string Mp3Bytes() {
  // At 128 kbit/s and 44.1 kHz a layer III frame takes 144 x 128000 / 44100 = 417.9 bytes, cut to
  // 417 for a frame without padding. The length must match the header bytes below, or the next
  // frame would not start where a reader looks for it.
  std::string frame(417, '\0');
  frame[0] = static_cast<char>(0xFF);
  frame[1] = static_cast<char>(0xFB);
  frame[2] = static_cast<char>(0x90);
  frame[3] = static_cast<char>(0x64);
  std::string bytes;
  // Forty frames give 40 x 417 = 16680 bytes. At 1152 samples a frame that is about 1.04 s of
  // sound.
  for (int i = 0; i < 40; ++i)
    bytes += frame;
  return bytes;
}

// Encodes a picture of one colour. The tests tell pictures apart by size and address, so the size
// passed in is what a later check on the sprite's rectangle finds.
std::string PngBytes(int width, int height) {
  platform::render::Texture2D texture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      texture.SetPixel(x, y, platform::engine::Color(0.2f, 0.4f, 0.8f, 1.0f));
  const auto bytes = texture.EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}

// Adds the content server and the cloud records to the main-screen fixture. A test calls Open()
// once, asks the panel for a page, then reads or presses page elements by path. Pictures and audio
// arrive over HTTP from other threads, so their results are awaited with FramesUntil, and Settle
// gives unwanted ones time to show up.
class BuildingInfoTest : public LobbyFixture {
 protected:
  void SetUp() override {
    LobbyFixture::SetUp();
    server_.Put("poi/hall_bg.png", PngBytes(40, 30));
    server_.Put("poi/late_bg.png", PngBytes(20, 10));
    // PNG data under a .jpg name is enough here, because the tests compare only the address the
    // panorama is opened with.
    server_.Put("poi/hall_full.jpg", PngBytes(8, 4));
    server_.Put("poi/gate_full.jpg", PngBytes(8, 4));
    server_.Put("poi/hall.mp3", Mp3Bytes());
    server_.Put("poi/noise.mp3", std::string(2000, 'x'));  // served, but no audio
    server_.Start();
  }
  void TearDown() override {
    // The server goes first, while the engine and the host still exist: the reverse of the order
    // in SetUp.
    server_.Stop();
    LobbyFixture::TearDown();
  }

  // The main screen with the host's message hub and analytics manager held, and the cloud records.
  UILobby& Open() {
    // Start() must come first, since it makes the screen and the session. It does not bring the
    // app to the foreground as the capture fixture does, so the hub and the analytics manager are
    // handed to the bridge by hand below.
    UILobby& lobby = Start(VireSessionStatus::Tracking);
    AndroidBridge::SetAndroidVessaMessageHub(host_->hub().object());
    AndroidBridge::SetStativaToolsManager(host_->Activity()->call("getStativaToolsManager").asObject());
    auto& cloud = NavigationManager::m_NavigationDicNew;
    // The records differ on purpose. "hall" has everything, "gate" shares its background but has
    // no audio or description, "pond" names files the server was never given, and "noise" has only
    // audio that cannot be decoded. The dictionary key is what the panel's requests take.
    cloud["hall"] = Poi("Main hall", "hall", "The hall of the site", "poi/hall_bg.png", "poi/hall_full.jpg",
                        "poi/hall.mp3");
    cloud["gate"] = Poi("Gate", "gate", "", "poi/hall_bg.png", "poi/gate_full.jpg", "");
    cloud["pond"] = Poi("Pond", "pond", "Koi", "poi/missing.png", "", "poi/missing.mp3");
    cloud["noise"] = Poi("Noise", "noise", "", "", "", "poi/noise.mp3");
    // A point of interest that shares its key with a built-in destination.
    cloud["court"] = Poi("Court (cloud)", "court", "From the list", "", "", "");
    return lobby;
  }
  // Builds a cloud record whose paths become server addresses. An empty path stays an empty
  // address, which is how a record says it has no picture or no audio and which hides the matching
  // button.
  NavigationDestinationInfoNew Poi(const std::string& title, const std::string& id, const std::string& text,
                                   const std::string& background, const std::string& full,
                                   const std::string& audio) {
    NavigationDestinationInfoNew poi;
    poi.title = title;
    poi.objectID = id;
    // Every record has the same position. The navigation test expects these three numbers, in the
    // order x, y, z, after the title in the host message.
    poi.utmX = 351200;
    poi.utmY = 3456816;
    poi.utmZ = 4;
    poi.description = text;
    poi.backGroundImageUrl = background.empty() ? "" : server_.Url(background);
    poi.fullScreenImageUrl = full.empty() ? "" : server_.Url(full);
    poi.AudiodownloadURL = audio.empty() ? "" : server_.Url(audio);
    return poi;
  }

  UIBuildingInfo& Panel() { return *UILobby::Instance()->m_BuildingInfo; }
  // Pages are the children of `destination` and are addressed by position, so reordering them in
  // the template breaks these tests. Position 0 is the common page that most requests fill, 1 the
  // route page, 2 the page with the picture buttons and 5 the default page.
  Transform& Pages() { return UILobby::Instance()->destination->transform(); }
  Transform& Page(int i) { return *Pages().GetChild(i); }
  // The pages shown, by position ("0", "1 5", "" for none).
  std::string Shown() {
    std::string shown;
    for (int i = 0; i < Pages().childCount(); ++i)
      if (Pages().GetChild(i)->gameObject().activeSelf())
        shown += (shown.empty() ? "" : " ") + std::to_string(i);
    return shown;
  }
  std::string TextOf(const char* path) {
    Transform* element = Page(0).Find(path);
    auto* text = element ? element->gameObject().GetComponent<platform::ui::Text>() : nullptr;
    return text ? text->text() : "<none>";
  }
  // False for a hidden element and for one that does not exist. It looks at the element's own
  // switch, not at whether the page around it is shown.
  bool ShownOnPage(int page, const char* path) {
    Transform* element = Page(page).Find(path);
    return element && element->gameObject().activeSelf();
  }
  // False when the element or its button is missing, or when the button itself refuses the press.
  // Tests that need the press wrap it in ASSERT_TRUE; those that only check that nothing follows
  // ignore the result.
  bool Press(int page, const char* path) {
    Transform* element = Page(page).Find(path);
    auto* button = element ? element->gameObject().GetComponent<platform::ui::Button>() : nullptr;
    return button && button->Press();
  }
  platform::ui::Image& Icon() {
    return *Page(0).Find("Icon")->gameObject().GetComponent<platform::ui::Image>();
  }
  // The source is reached through the panel and not through a page, which fits the guide playing
  // on after its page is closed.
  platform::media::AudioSource& Audio() {
    return *Panel().m_audioSource->GetComponent<platform::media::AudioSource>();
  }

  // Frames until `done` holds; HTTP answers come from other threads (about 10 s of real time at most).
  bool FramesUntil(const std::function<bool()>& done) {
    // The condition is tested before each frame, so nothing runs when it already holds. 2000
    // rounds of 5 ms give the 10 s limit.
    for (int i = 0; i < 2000; ++i) {
      if (done()) return true;
      Frame();
      // Frames move only the engine's clock. The server and download threads need real time, which
      // this sleep gives them.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more look, because the last frame may have brought the answer.
    return done();
  }
  // Frames for a while, to let anything that would still arrive arrive.
  void Settle() {
    // 40 rounds of 5 ms are at least 0.2 s of real time. An answer held back longer than that
    // needs its own wait, as the slow download in the audio test has.
    for (int i = 0; i < 40; ++i) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Indexes, in the collected log, of the first line equal to / starting with the text (-1: none).
  int IndexOf(const std::string& line, bool prefix = false) {
    // The log is written by whichever thread logs, so it is read under the same lock as in the
    // collector.
    std::lock_guard lock(logMutex_);
    // Lines are stored in the order they were logged, so a smaller index means an earlier line.
    // The search with rfind at position 0 matches only at the start of a line.
    for (std::size_t i = 0; i < log_.size(); ++i)
      if (prefix ? log_[i].first.rfind(line, 0) == 0 : log_[i].first == line) return static_cast<int>(i);
    return -1;
  }

  standins::cloud::content::ContentServer server_;
};

// Runs each request from a hidden panel and compares the page and its four texts. Destination
// records put their description in the scrolled text, while panorama and no-navigation records use
// the plain "Middle". The "court" row proves that the cloud wins, as that key is also built in.
TEST_F(BuildingInfoTest, EachRequestShowsItsPageWithTheRecordsTextsAndTheCloudListWins) {
  Open();
  EXPECT_FALSE(Panel().gameObject().activeSelf()) << "the holder stays hidden";
  EXPECT_EQ(Shown(), "") << "no page is shown at start";
  struct Case {
    std::function<void()> request;
    const char* shown;     // the pages shown afterwards
    const char* name;      // "Name" of the common page ("" when not checked)
    const char* scrolled;  // "Scroll View/Viewport/Content/Middle"
    const char* middle;    // "Middle"
    const char* bottom;    // "Bot"
  };
  UIBuildingInfo& panel = Panel();
  const std::vector<Case> cases = {
      {[&] { panel.ShowDestinationInfo("hall"); }, "0", "Main hall", "The hall of the site", "", ""},
      {[&] { panel.ShowDestinationInfo("court"); }, "0", "Court (cloud)", "From the list", "", ""},
      {[&] { panel.ShowDestinationInfo("cishita"); }, "0", "大殿", "大殿是园区最大的建筑。", "",
       "大殿门前有台阶。"},
      {[&] { panel.ShowPanoramaInfo("285Cave", "inside"); }, "0", "大殿内景", "", "大殿内部的全景。",
       "可在全景中四处观看。"},
      {[&] { panel.ShowDestinationWithoutNav("kuqu"); }, "0", "库区", "", "库区不对游客开放。",
       "请沿步道继续参观。"},
      {[&] { panel.ShowSanjiaodiDestinationInfo(); }, "1", "", "", "", ""},
      {[&] { panel.ShowDunHuang97DestinationInfo(); }, "2", "", "", "", ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    // Each case starts with no page open. Otherwise the route page of one row would still be open
    // in the next, and Shown() would give "1 2" instead of "2".
    panel.Hide({});
    // Texts of an earlier page must not leak into the next: blank the checked ones first.
    for (const char* path : {"Name", "Scroll View/Viewport/Content/Middle", "Middle", "Bot"})
      Page(0).Find(path)->gameObject().GetComponent<platform::ui::Text>()->SetText("");
    cases[i].request();
    EXPECT_EQ(Shown(), cases[i].shown);
    // Rows without a name open pages 1 and 2, which do not use the common page's texts, so only
    // the page number is checked for them.
    if (*cases[i].name) {
      EXPECT_EQ(TextOf("Name"), cases[i].name);
      EXPECT_EQ(TextOf("Scroll View/Viewport/Content/Middle"), cases[i].scrolled);
      EXPECT_EQ(TextOf("Middle"), cases[i].middle);
      EXPECT_EQ(TextOf("Bot"), cases[i].bottom);
    }
    EXPECT_FALSE(panel.gameObject().activeSelf()) << "only pages show, never the holder";
  }

  // Unknown keys: nothing for a destination or panorama request, the default page (beside what is shown)
  // for a no-navigation request.
  panel.ShowSanjiaodiDestinationInfo();
  // The route page is open beforehand, so this shows both halves of the rule: an unknown key opens
  // nothing and leaves the open page alone.
  panel.ShowDestinationInfo("nowhere");
  panel.ShowPanoramaInfo("nowhere", "x");
  EXPECT_EQ(Shown(), "1") << "an unknown key shows nothing and hides nothing";
  panel.ShowDestinationWithoutNav("nowhere");
  EXPECT_EQ(Shown(), "1 5") << "the default page opens without hiding the others";
  panel.Hide({});
  EXPECT_EQ(Shown(), "");

  // The flag is read when a page is filled, so each page is requested again after a change of
  // language.
  ResourceManager::IsEnglishVersion = true;
  panel.ShowDestinationInfo("cishita");
  EXPECT_EQ(TextOf("Name"), "Main hall") << "the English fields while the language flag is set";
  EXPECT_EQ(TextOf("Bot"), "Steps lead up to its door.");
  panel.ShowPanoramaInfo("285Cave", "inside");
  EXPECT_EQ(TextOf("navigation"), "Panorama");
  ResourceManager::IsEnglishVersion = false;
  panel.ShowPanoramaInfo("285Cave", "inside");
  EXPECT_EQ(TextOf("navigation"), "全景体验");
  // The two are the Chinese and the English request for "cishita". The lookup of "nowhere" adds
  // none, and neither do the panorama and no-navigation requests.
  EXPECT_EQ(Logged("nav_info_new is null"), 2) << "each built-in destination page says the cloud had none";
}

// The order of the steps is the test: each page leaves something filled that the next must clear,
// or something hidden that the next must bring back. Reordering or dropping a step can remove such
// a pair without any failure.
TEST_F(BuildingInfoTest, EachPageShowsOnlyItsOwnRecordAfterAnyEarlierPage) {
  // No blanking between the pages: each must set what it shows and empty what it does not.
  Open();
  UIBuildingInfo& panel = Panel();
  enum class IconIs { Shown, Empty };
  struct Step {
    const char* what;
    std::function<void()> show;
    std::function<bool()> settled;                           // frames run until it holds
    std::vector<std::pair<const char*, const char*>> texts;  // path, text shown ("" : emptied and hidden)
    IconIs icon;
  };
  // For example, the panorama page fills "Middle" and leaves the scrolled text empty, and the
  // built-in page after it does the reverse. "court" and "pond" leave the icon hidden, so the
  // following "cishita" has to show it again.
  const std::vector<Step> steps = {
      {"a panorama page",
       [&] { panel.ShowPanoramaInfo("285Cave", "inside"); },
       {},
       {{"Name", "大殿内景"},
        {"Scroll View/Viewport/Content/Middle", ""},
        {"Middle", "大殿内部的全景。"},
        {"Bot", "可在全景中四处观看。"}},
       IconIs::Shown},
      {"a built-in page",
       [&] { panel.ShowDestinationInfo("cishita"); },
       {},
       {{"Name", "大殿"},
        {"Scroll View/Viewport/Content/Middle", "大殿是园区最大的建筑。"},
        {"Middle", ""},
        {"Bot", "大殿门前有台阶。"}},
       IconIs::Shown},
      {"a cloud page without a picture",
       [&] { panel.ShowDestinationInfo("court"); },
       {},
       {{"Name", "Court (cloud)"},
        {"Scroll View/Viewport/Content/Middle", "From the list"},
        {"Middle", ""},
        {"Bot", ""}},
       IconIs::Empty},
      {"a cloud page whose picture fails",
       [&] { panel.ShowDestinationInfo("pond"); },
       [&] { return LoggedStartingWith("Download Error:  Url:" + server_.Url("poi/missing.png")); },
       {{"Name", "Pond"}, {"Scroll View/Viewport/Content/Middle", "Koi"}, {"Middle", ""}, {"Bot", ""}},
       IconIs::Empty},
      {"a built-in page after the failed picture",
       [&] { panel.ShowDestinationInfo("cishita"); },
       {},
       {{"Name", "大殿"},
        {"Scroll View/Viewport/Content/Middle", "大殿是园区最大的建筑。"},
        {"Middle", ""},
        {"Bot", "大殿门前有台阶。"}},
       IconIs::Shown},
      {"a no-navigation page",
       [&] { panel.ShowDestinationWithoutNav("kuqu"); },
       {},
       {{"Name", "库区"},
        {"Scroll View/Viewport/Content/Middle", ""},
        {"Middle", "库区不对游客开放。"},
        {"Bot", "请沿步道继续参观。"}},
       IconIs::Shown},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.show();
    // Only the step with a download sets `settled`; the other pages must be complete as soon as
    // the request returns. The extra frames after the error line let the panel finish reacting
    // before the icon is judged.
    if (step.settled) {
      ASSERT_TRUE(FramesUntil(step.settled));
      Settle();
    }
    EXPECT_EQ(Shown(), "0");
    for (const auto& [path, text] : step.texts) {
      EXPECT_EQ(TextOf(path), text) << path << " shows this record's text, or nothing";
      // An unused text must be hidden as well as emptied, so an expected "" also means that the
      // element is off.
      EXPECT_EQ(ShownOnPage(0, path), *text != '\0') << path << " is shown exactly when the record fills it";
    }
    if (step.icon == IconIs::Shown) {
      ASSERT_TRUE(Icon().sprite()) << "the record's picture is set";
      EXPECT_TRUE(Icon().gameObject().activeSelf()) << "and shown, whatever an earlier page left";
    } else {
      EXPECT_FALSE(Icon().sprite()) << "no picture of an earlier record stays";
      EXPECT_FALSE(Icon().gameObject().activeSelf());
    }
  }
}

// Checks the elements around the texts: which buttons a record turns on, whether they stop acting
// for an earlier record, and where each kind of page takes its icon from.
TEST_F(BuildingInfoTest, PageElementsAndIconsFollowTheRecord) {
  Open();
  UIBuildingInfo& panel = Panel();
  struct Case {
    const char* key;
    bool audio, experience;
  };
  // The buttons follow the addresses in the record, not the files behind them. "pond" shows its
  // audio button although its file does not exist.
  for (const Case& c : {Case{"hall", true, true}, Case{"gate", false, true}, Case{"pond", true, false},
                        Case{"court", false, false}}) {
    SCOPED_TRACE(c.key);
    panel.ShowDestinationInfo(c.key);
    EXPECT_EQ(ShownOnPage(0, "yuyin"), c.audio) << "the audio button only for a record with audio";
    EXPECT_EQ(ShownOnPage(0, "tiyan"), c.experience)
        << "the experience button only with a full-screen picture";
  }

  // No element keeps acting for an earlier record: what a page variant does not use is hidden and idle.
  panel.ShowDestinationInfo("gate");  // a cloud page without audio hides "yuyin"
  panel.ShowDestinationInfo("cishita");
  EXPECT_TRUE(ShownOnPage(0, "tiyan")) << "the built-in page's experience button is back";
  panel.ShowDestinationInfo("hall");
  panel.ShowDestinationInfo("cishita");
  EXPECT_FALSE(ShownOnPage(0, "yuyin")) << "a built-in page has no audio guide";
  // The hidden button is switched on by hand so that it can be pressed at all. "hall", which has
  // audio, was shown just before, so an action left over from it would start a load, and the
  // frames that follow would let it play.
  Page(0).Find("yuyin")->gameObject().SetActive(true);
  Press(0, "yuyin");
  Settle();
  EXPECT_FALSE(Audio().isPlaying()) << "nor the audio action of the cloud page before it";
  panel.ShowPanoramaInfo("285Cave", "inside");
  panel.ShowDestinationInfo("hall");
  EXPECT_FALSE(ShownOnPage(0, "Button")) << "the panorama row does not stay on a destination page";
  EXPECT_FALSE(ShownOnPage(0, "navigation"));
  panel.ShowPanoramaInfo("285Cave", "inside");
  EXPECT_FALSE(ShownOnPage(0, "daohang")) << "the panorama page does not navigate";

  // Built-in icons: the whole picture, pivot at the lower left; without a picture no icon shows.
  panel.ShowDestinationInfo("cishita");
  ASSERT_TRUE(Icon().sprite());
  EXPECT_TRUE(Icon().gameObject().activeSelf());
  EXPECT_EQ(Icon().sprite()->rect().width, 64);
  EXPECT_EQ(Icon().sprite()->rect().height, 48);
  EXPECT_EQ(Icon().sprite()->normalizedPivot().x, 0);
  EXPECT_EQ(Icon().sprite()->normalizedPivot().y, 0);
  // Kept to compare with the panorama's icon further down. The page without a picture in between
  // empties the icon, so the later sprite must have been set by the panorama page itself.
  const auto navigationIcon = Icon().sprite();
  panel.ShowDestinationInfo("longzongmen");  // no "Pictures/Navigation/longzongmen"
  EXPECT_FALSE(Icon().sprite()) << "no built-in picture: the earlier record's icon does not stay";
  EXPECT_FALSE(Icon().gameObject().activeSelf());
  panel.ShowPanoramaInfo("285Cave", "inside");
  ASSERT_TRUE(Icon().sprite());
  EXPECT_NE(Icon().sprite(), navigationIcon) << "panorama pages take their icon from \"Pictures/Cave/\"";
  EXPECT_TRUE(ShownOnPage(0, "navigation"));
  EXPECT_TRUE(ShownOnPage(0, "Button"));
  // Follows a panorama page directly, which had just switched this row on.
  panel.ShowDestinationWithoutNav("kuqu");
  EXPECT_FALSE(ShownOnPage(0, "navigation")) << "the no-navigation page hides the panorama row";
  EXPECT_FALSE(ShownOnPage(0, "Button"));
}

// Follows one picture address through its states: loading, held in m_PicDic, shared by a second
// record, failed, and arriving late.
TEST_F(BuildingInfoTest, BackgroundPicturesAreLoadedOncePerAddressAndAFailedOneLeavesTheIconHidden) {
  Open();
  UIBuildingInfo& panel = Panel();
  panel.ShowDestinationInfo("hall");
  EXPECT_FALSE(Icon().gameObject().activeSelf()) << "hidden while the picture loads";
  ASSERT_TRUE(FramesUntil([&] { return Icon().gameObject().activeSelf(); })) << "the picture arrives";
  ASSERT_TRUE(Icon().sprite());
  // 40 is the width hall_bg.png was made with in SetUp, so the icon shows the downloaded picture
  // and not a built-in one.
  EXPECT_EQ(Icon().sprite()->rect().width, 40);
  EXPECT_EQ(panel.m_PicDic.size(), 1u);

  panel.ShowDestinationInfo("gate");  // the same background address
  // No frame runs between the request and this check, so the picture can only come from the ones
  // already held. The frames after it would let a second download reach the server and be counted.
  EXPECT_TRUE(Icon().gameObject().activeSelf()) << "a held picture is shown at once";
  Settle();
  EXPECT_EQ(server_.RequestCount("poi/hall_bg.png"), 1u) << "one download for both records";

  panel.ShowDestinationInfo("pond");
  ASSERT_TRUE(FramesUntil(
      [&] { return LoggedStartingWith("Download Error:  Url:" + server_.Url("poi/missing.png")); }));
  Settle();
  EXPECT_FALSE(Icon().gameObject().activeSelf()) << "a picture that fails to load leaves the icon hidden";

  // A picture that arrives after the page moved on is kept, not shown on the other record's page.
  NavigationManager::m_NavigationDicNew["late"] = Poi("Late", "late", "", "poi/late_bg.png", "", "");
  panel.ShowDestinationInfo("late");
  // Requested before any frame has run, so the answer for "late" finds another record on the page.
  // The wait below ends when that picture is held, which proves that it did arrive.
  panel.ShowDestinationInfo("pond");  // its own picture fails: the icon stays hidden
  ASSERT_TRUE(FramesUntil([&] { return panel.m_PicDic.count(server_.Url("poi/late_bg.png")) == 1u; }));
  EXPECT_FALSE(Icon().gameObject().activeSelf()) << "the late picture does not appear on the pond's page";
}

// Opens two records in a row before pressing, so actions that piled up on the shared buttons would
// show as a second panorama line in the log.
TEST_F(BuildingInfoTest, ButtonsActForTheRecordShownNowAndCloseOnce) {
  Open();
  UIBuildingInfo& panel = Panel();
  panel.ShowDestinationInfo("hall");
  panel.ShowDestinationInfo("gate");
  ASSERT_TRUE(Press(0, "tiyan"));
  EXPECT_EQ(PanoramaControl::Instance()->pic_url, server_.Url("poi/gate_full.jpg"))
      << "the experience button opens the picture of the record shown last only";
  EXPECT_EQ(Logged("PanoramaControl::showPanoramaNew : Gate"), 1);
  EXPECT_EQ(Logged("PanoramaControl::showPanoramaNew : Main hall"), 0);
  EXPECT_EQ(Shown(), "") << "and hides the page";

  panel.ShowDestinationInfo("hall");
  ClearLog();
  ASSERT_TRUE(Press(0, "close"));
  EXPECT_EQ(Shown(), "");
  // The one message comes from the press on the gate's page above. ClearLog empties the engine's
  // log lines but not the messages the host recorded.
  EXPECT_EQ(host_->MessagesOf("startPanorama").size(), 1u) << "close opens nothing";

  panel.ShowDestinationInfo("cishita");
  ASSERT_TRUE(Press(0, "tiyan"));
  EXPECT_EQ(Logged("PanoramaControl::showPanorama : beta"), 1)
      << "a built-in page opens the panorama \"beta\"";
  panel.ShowPanoramaInfo("285Cave", "inside");
  ASSERT_TRUE(Press(0, "Button"));
  EXPECT_EQ(Logged("PanoramaControl::showPanorama : inside"), 1) << "the panorama page opens its panorama";
  EXPECT_EQ(Shown(), "");
  panel.ShowDestinationWithoutNav("kuqu");
  Press(0, "Button");
  // The count is still the one from the panorama page, so the button did not keep that page's
  // action.
  EXPECT_EQ(Logged("PanoramaControl::showPanorama : inside"), 1)
      << "the no-navigation page's button does nothing";

  // This request uses page 2, the same page as ShowDunHuang97DestinationInfo.
  panel.ShowDunHuang209DestinationInfo();
  ASSERT_TRUE(Press(2, "209-2"));
  DigitalPictureWindowControl& window = *UILobby::Instance()->m_PicWindowControl;
  EXPECT_TRUE(window.gameObject().activeSelf()) << "a picture button shows its image in the picture window";
  EXPECT_EQ(window.transform().Find("Image")->localScale().x, 2);
  ASSERT_TRUE(Press(2, "Button"));
  EXPECT_EQ(Logged("PanoramaControl::showPanorama : mgk2"), 1);
}

TEST_F(BuildingInfoTest, TheCloudNavigateButtonSendsItsEventBeforeTheHostMessageAndTheBuiltInNone) {
  Open();
  UIBuildingInfo& panel = Panel();
  panel.ShowDestinationInfo("hall");
  // Leaves only lines of the coming press in the log, so the indexes compared below belong to it.
  ClearLog();
  ASSERT_TRUE(Press(0, "daohang"));
  ASSERT_EQ(host_->ProductEvents().size(), 1u);
  EXPECT_EQ(host_->ProductEvents()[0].type, "1021");
  const auto asks = host_->MessagesOf("tuneUpNavigate");
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].args.at(0).asText(), "Main hall");
  EXPECT_DOUBLE_EQ(asks[0].args.at(1).asDouble(), 351200);
  EXPECT_DOUBLE_EQ(asks[0].args.at(2).asDouble(), 3456816);
  EXPECT_DOUBLE_EQ(asks[0].args.at(3).asDouble(), 4);
  // The host keeps analytics events and messages in separate lists, which say nothing about their
  // order to each other. The order is therefore read from the log lines.
  const int event = IndexOf("AndroidBridge setProductEvent: 1021");
  const int ask = IndexOf("点击导航：Main hall pos: ", true);
  // Both lines must exist before they are compared: a missing event would give -1, and -1 is less
  // than any index.
  ASSERT_GE(event, 0);
  ASSERT_GE(ask, 0);
  EXPECT_LT(event, ask) << "the analytics event goes before the navigation request";
  EXPECT_EQ(Shown(), "") << "the button hides the page";

  for (auto show : std::vector<std::function<void()>>{[&] { panel.ShowDestinationInfo("cishita"); },
                                                      [&] { panel.ShowSanjiaodiDestinationInfo(); }}) {
    show();
    // The page now open picks the button: "daohang" on the common page, "Button" on the route
    // page. This relies on the press before having hidden its page, or Shown() would give "0 1"
    // for the second request.
    ASSERT_TRUE(Press(Shown() == "1" ? 1 : 0, Shown() == "1" ? "Button" : "daohang"));
  }
  EXPECT_EQ(host_->ProductEvents().size(), 1u) << "built-in destinations send no analytics event";
  const auto all = host_->MessagesOf("tuneUpNavigate");
  // One from "hall" and two from the loop, in the order of the presses.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].args.at(0).asText(), "大殿") << "the built-in name in the app's language";
  EXPECT_DOUBLE_EQ(all[1].args.at(2).asDouble(), 3456816);
  EXPECT_EQ(all[2].args.at(0).asText(), "三角地") << "the route page navigates to \"sanjiaodi\"";
}

// Calls the panel's navigation methods directly and sets the two state flags by hand, so no route
// has to be fetched. One flag is set at a time, which ties each refusal to its own cause.
TEST_F(BuildingInfoTest, ANavigationRequestWhileRoutingOrNavigatingNeverReachesTheHost) {
  Open();
  UIBuildingInfo& panel = Panel();
  NavigationManager& navigation = *NavigationManager::Instance();
  navigation.m_IsGettingNavigationInfo = true;
  panel.GetDestinationInfo("cishita");
  EXPECT_EQ(Logged("Obtaining route information, please wait a while"), 1) << "a route is fetched: a notice";
  navigation.m_IsGettingNavigationInfo = false;
  NavigationManager::m_IsNavigating = true;
  panel.GetDestinationInfoNew("hall");
  EXPECT_EQ(Logged("正在导航中，无法再次发起导航"), 1);
  const auto errors = host_->MessagesOf("fireNavigationError");
  // Exactly one, so the refusal while a route is being fetched told the host nothing and only
  // logged its notice.
  ASSERT_EQ(errors.size(), 1u) << "a navigation is active: error 18";
  EXPECT_EQ(errors[0].args.at(0).asInt(), 18);
  EXPECT_TRUE(host_->MessagesOf("tuneUpNavigate").empty());
  // With both flags down, the unknown key is the only reason left for no request being sent.
  NavigationManager::m_IsNavigating = false;
  panel.GetDestinationInfo("nowhere");
  panel.GetDestinationInfoNew("nowhere");
  EXPECT_TRUE(host_->MessagesOf("tuneUpNavigate").empty()) << "an unknown key asks for nothing";
}

// One button both plays and stops. The test walks through its states in order: idle, playing,
// failed load, and stopped while a load is still on the way. Each part starts from the state the
// part before it left.
TEST_F(BuildingInfoTest, TheAudioGuidePlaysStopsAtOnceAndAFailedLoadLeavesItReadyToPlay) {
  Open();
  UIBuildingInfo& panel = Panel();
  panel.ShowDestinationInfo("hall");
  ASSERT_TRUE(Press(0, "yuyin"));
  EXPECT_FALSE(panel.isAudioPlay) << "the flag is set when playback starts, not at the tap";
  ASSERT_TRUE(FramesUntil([&] { return Audio().isPlaying(); })) << "the first tap plays";
  EXPECT_TRUE(panel.isAudioPlay);
  EXPECT_FALSE(Audio().playOnAwake()) << "the audio source does not start by itself";

  ASSERT_TRUE(Press(0, "close"));
  Frame();
  EXPECT_TRUE(Audio().isPlaying()) << "closing the page leaves the audio playing";

  panel.ShowDestinationInfo("hall");
  // The guide is still playing from the first tap although its page was closed and opened again,
  // so the next tap is a stop. The count is taken first to show that this tap asks the server for
  // nothing.
  const std::size_t requests = server_.RequestCount("poi/hall.mp3");
  ASSERT_TRUE(Press(0, "yuyin"));
  // Checked before any frame runs, so the stop does not wait for the next update.
  EXPECT_FALSE(Audio().isPlaying()) << "a stop tap stops at once";
  EXPECT_FALSE(panel.isAudioPlay);
  Settle();
  EXPECT_FALSE(Audio().isPlaying());
  EXPECT_EQ(server_.RequestCount("poi/hall.mp3"), requests) << "a stop tap loads nothing";

  struct Case {
    const char* key;
    const char* why;
  };
  // The two fail at different points: the first in the download, the second only when the 2000
  // bytes that did arrive are read as audio.
  for (const Case& c : {Case{"pond", "an audio file the server does not have"},
                        Case{"noise", "a file that holds no MPEG audio"}}) {
    SCOPED_TRACE(c.why);
    panel.ShowDestinationInfo(c.key);
    ASSERT_TRUE(Press(0, "yuyin"));
    Settle();
    EXPECT_FALSE(Audio().isPlaying()) << "nothing plays";
    EXPECT_FALSE(panel.isAudioPlay) << "the flag is not left set";
  }
  EXPECT_TRUE(LoggedStartingWith("Download Error:  Url:" + server_.Url("poi/missing.mp3")))
      << "the failed loads are logged";

  // After a failed load one tap plays again.
  panel.ShowDestinationInfo("hall");
  ASSERT_TRUE(Press(0, "yuyin"));
  ASSERT_TRUE(FramesUntil([&] { return Audio().isPlaying(); })) << "one tap plays after a failed load";

  // A second tap while the first tap's load is on the way stops the guide: it never starts, not even when
  // the load arrives afterwards. The next tap plays, and the one after it stops.
  ASSERT_TRUE(Press(0, "yuyin"));  // stops the guide playing
  ASSERT_FALSE(Audio().isPlaying());
  ASSERT_TRUE(Press(0, "yuyin"));  // plays: the cached guide is read on the next frame
  // No frame runs between the two taps, so the first one's load is still pending when this one
  // lands.
  ASSERT_TRUE(Press(0, "yuyin"));  // stops before it starts
  Settle();
  EXPECT_FALSE(Audio().isPlaying()) << "a tap while the guide loads stops it";
  EXPECT_FALSE(panel.isAudioPlay);
  // The cancelled start must count as stopped. If the button still took itself for playing, this
  // tap would stop again and nothing would play.
  ASSERT_TRUE(Press(0, "yuyin"));
  ASSERT_TRUE(FramesUntil([&] { return Audio().isPlaying(); })) << "the tap after the stop plays";
  EXPECT_TRUE(panel.isAudioPlay);
  ASSERT_TRUE(Press(0, "yuyin"));
  EXPECT_FALSE(Audio().isPlaying());
  Settle();
  EXPECT_FALSE(Audio().isPlaying()) << "no earlier load starts the guide again";

  // The same while the guide downloads: a guide not yet cached, held by the server.
  server_.Put("poi/slow.mp3", Mp3Bytes());
  // Holds the first answer for 0.3 s, which leaves time for the second tap to land during the
  // download.
  server_.kit().InjectFailure("/poi/slow.mp3", {.delaySeconds = 0.3, .times = 1});
  NavigationManager::m_NavigationDicNew["slow"] = Poi("Slow", "slow", "", "", "", "poi/slow.mp3");
  panel.ShowDestinationInfo("slow");
  ASSERT_TRUE(Press(0, "yuyin"));
  // Waits until the server has the request, so the next tap falls inside the held download and not
  // before it.
  ASSERT_TRUE(FramesUntil([&] { return server_.RequestCount("poi/slow.mp3") == 1u; }));
  ASSERT_TRUE(Press(0, "yuyin"));
  // The answer is held longer than the roughly 0.2 s of Settle, so the end of the load is awaited
  // first. Only then do the extra frames show that the finished load starts nothing.
  ASSERT_TRUE(
      FramesUntil([&] { return !ResourceManager::Instance()->IsLoading(server_.Url("poi/slow.mp3")); }));
  Settle();
  EXPECT_FALSE(Audio().isPlaying()) << "a tap while the guide downloads stops it";
  EXPECT_FALSE(panel.isAudioPlay);
}

}  // namespace
}  // namespace uitest
