/*
 * Turns an action name carried by content into a call on the lobby, a viewer, a player or another
 * shared object. Table pairs each name with an action, Find looks it up through an index, and
 * OnClick runs it and records the outcome in static members before telling the Dispatched
 * listener. An action answers false when its target is absent, which is how OnClick knows to
 * report no handler. Table and index are built on first use and then stay fixed.
 */
#include "world/ClickMethodControl.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <utility>

#include "ui/RedPackageInterface.h"
#include "ui/UILobby.h"
#include "world/MicGugong_controller.h"
#include "world/PanoramaControl.h"
#include "world/VideoPlayController.h"
#include "world/WebController.h"
#include "world/xiangerlu_controller.h"

using platform::engine::SceneObject;

namespace {

// One row's action: runs the operation and answers whether it ran (false when its target is absent).
using Action = std::function<bool(const std::string& args, SceneObject* handle)>;

// handler is only text for reports; the call itself is made in action, so a change to one needs
// the same change in the other.
struct Row {
  std::string name;     // the action name content carries
  std::string handler;  // the operation it reaches, "" for the names without an action
  Action action;
};

Action Destination(std::string key) {
  // The key is fixed in the closure and the click's own arguments are ignored; the lobby is looked
  // up at click time, not when the table is built.
  return [key = std::move(key)](const std::string&, SceneObject*) -> bool {
    UILobby* lobby = UILobby::Instance();
    if (!lobby) return false;
    lobby->ShowDestinationInfo(key, true);
    return true;
  };
}

Action PanoramaInfo(std::string type) {
  // Both parts count here: the cave name fixed in the row is the type, and the click's arguments
  // are passed on with it.
  return [type = std::move(type)](const std::string& args, SceneObject*) -> bool {
    UILobby* lobby = UILobby::Instance();
    if (!lobby) return false;
    lobby->ShowPanoramaInfo(type, args, true);
    return true;
  };
}

Action NoAction() {
  // Answering false makes OnClick leave lastHandler empty, as it does for an unknown name.
  return [](const std::string&, SceneObject*) -> bool { return false; };
}

// The table, in the order the names are listed for content authors. Built once, on first use.
const std::vector<Row>& Table() {
  // Find keeps pointers to these rows, so the vector must not change once built.
  static const std::vector<Row> table = [] {
    std::vector<Row> t;
    const std::string destination = "UILobby.ShowDestinationInfo";
    // Place names open the destination panel for the fixed key; the two toilets drop the underscore.
    for (const char* place : {"longzongmen", "shibahuai", "cishita", "kelvanu", "bingjiao"})
      t.push_back({place, destination, Destination(place)});
    t.push_back({"man_toilet", destination, Destination("mantoilet")});
    t.push_back({"woman_toilet", destination, Destination("womantoilet")});
    // The key comes from the click here: the arguments "cishita" open the same panel as the name
    // cishita does with any arguments.
    t.push_back({"signclickevent", destination, [](const std::string& args, SceneObject*) -> bool {
                   UILobby* lobby = UILobby::Instance();
                   if (!lobby) return false;
                   lobby->ShowDestinationInfo(args, true);
                   return true;
                 }});
    for (const char* cave : {"428Cave", "285Cave", "61Cave"})
      t.push_back({cave, "UILobby.ShowPanoramaInfo", PanoramaInfo(cave)});
    t.push_back({"kuquclick", "UILobby.ShowNoNavInfo", [](const std::string& args, SceneObject*) -> bool {
                   UILobby* lobby = UILobby::Instance();
                   if (!lobby) return false;
                   lobby->ShowNoNavInfo(args, true);
                   return true;
                 }});
    t.push_back({"picturewindow", "UILobby.ShowPictureWindow",
                 [](const std::string& args, SceneObject* handle) -> bool {
                   UILobby* lobby = UILobby::Instance();
                   if (!lobby) return false;
                   lobby->ShowPictureWindow(handle, ClickMethodControl::PictureWindowSize(args));
                   return true;
                 }});
    t.push_back({"objswitch", "UILobby.ObjectSwitch", [](const std::string&, SceneObject* handle) -> bool {
                   UILobby* lobby = UILobby::Instance();
                   if (!lobby) return false;
                   lobby->ObjectSwitch(handle);
                   return true;
                 }});
    t.push_back({"panoramalzx", "PanoramaControl.showPanorama", [](const std::string&, SceneObject*) -> bool {
                   // The lobby must exist although the call goes to the panorama viewer.
                   if (!UILobby::Instance()) return false;
                   PanoramaControl* viewer = PanoramaControl::Instance();
                   if (!viewer) return false;
                   viewer->showPanorama(true, "gugong2");  // the argument is not used by this action
                   return true;
                 }});
    t.push_back({"2DVideo", "VideoPlayController.play2dVideo",
                 [](const std::string& args, SceneObject* handle) -> bool {
                   VideoPlayController* player = VideoPlayController::Instance();
                   if (!player) return false;
                   player->play2dVideo(args, handle);
                   return true;
                 }});
    t.push_back({"webview", "WebController.ShowWebView", [](const std::string& args, SceneObject*) -> bool {
                   // Empty arguments are refused before the holder is looked up, and the click
                   // counts as not run.
                   if (args.empty()) return false;
                   WebController* holder = WebController::Instance();
                   if (!holder) return false;
                   holder->ShowWebView(args);
                   return true;
                 }});
    t.push_back({"Micdetectonclick", "MicGugong_controller.detectonclick",
                 [](const std::string& args, SceneObject* handle) -> bool {
                   MicGugong_controller* site = MicGugong_controller::Instance.get();
                   if (!site) return false;
                   site->detectonclick(args, handle);
                   return true;
                 }});
    t.push_back({"XELdetectonclick", "xiangerlu_controller.detectonclick",
                 [](const std::string& args, SceneObject* handle) -> bool {
                   xiangerlu_controller* site = xiangerlu_controller::Instance.get();
                   if (!site) return false;
                   site->detectonclick(args, handle);
                   return true;
                 }});
    t.push_back(
        {"RedPackageEnvove", "RedPackageInterface.CheckEnvove", [](const std::string&, SceneObject*) -> bool {
           RedPackageInterface* campaign = RedPackageInterface::instance.get();
           if (!campaign) return false;
           campaign->CheckEnvove();
           return true;
         }});
    t.push_back(
        {"DrawRedPackage", "RedPackageInterface.DoLuckyDraw", [](const std::string&, SceneObject*) -> bool {
           RedPackageInterface* campaign = RedPackageInterface::instance.get();
           if (!campaign) return false;
           campaign->DoLuckyDraw();
           return true;
         }});
    // Recognised names that content uses as markers; they have no action.
    for (const char* marker : {"j2", "j3", "j4", "j5", "j6", "j7", "j10", "sanjiaodi"})
      t.push_back({marker, "", NoAction()});
    return t;
  }();
  return table;
}

const Row* Find(const std::string& name) {
  // Maps names to pointers into Table, whose static lifetime keeps them valid. Matching is exact
  // and case-sensitive, and emplace would keep the first of two equal names.
  static const std::map<std::string, const Row*, std::less<>> index = [] {
    std::map<std::string, const Row*, std::less<>> m;
    for (const Row& row : Table())
      m.emplace(row.name, &row);
    return m;
  }();
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

bool IsSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

// Name and arguments are recorded and the old handler cleared before the action runs, so no
// handler from the previous click remains if this one is unknown or fails. For example,
// picturewindow without a lobby leaves lastHandler empty.
void ClickMethodControl::OnClick(const std::string& onClickMethod, const std::string& onClickArgs,
                                 SceneObject* handle) {
  lastMethod = onClickMethod;
  lastArgs = onClickArgs;
  lastHandler.clear();
  if (const Row* row = Find(onClickMethod); row && row->action(onClickArgs, handle))
    lastHandler = row->handler;
  // The listener hears of unknown and failed clicks too, with an empty handler.
  if (Dispatched) Dispatched(onClickMethod, onClickArgs, lastHandler);
}

// Reads the whole text as a signed 32-bit decimal number and falls back to 1 when it isn't one. "
// -12 " gives -12 and "007" gives 7, while "+", "3x" and "+-5" give 1. Zero and negative sizes are
// returned as they are.
int ClickMethodControl::PictureWindowSize(const std::string& args) {
  std::size_t begin = 0;
  std::size_t end = args.size();
  while (begin < end && IsSpace(args[begin]))
    ++begin;
  while (end > begin && IsSpace(args[end - 1]))
    --end;
  if (begin == end) return 1;
  bool negative = false;
  if (args[begin] == '+' || args[begin] == '-') {
    negative = args[begin] == '-';
    ++begin;
  }
  if (begin == end) return 1;
  // Digits only; from_chars alone would also take a second sign or stop early at a letter.
  for (std::size_t i = begin; i < end; ++i)
    if (args[i] < '0' || args[i] > '9') return 1;
  std::int64_t magnitude = 0;
  // The limit is tested after each digit, so the 64-bit value can't overflow however long the text
  // is.
  for (std::size_t i = begin; i < end; ++i) {
    magnitude = magnitude * 10 + (args[i] - '0');
    if (magnitude > std::int64_t{2147483648}) return 1;  // beyond 32 bits: not such a number
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // The loop lets 2147483648 through because its negative is a valid 32-bit value; without the
  // minus sign it is refused here.
  if (value > std::int64_t{2147483647}) return 1;
  return static_cast<int>(value);
}

// Names come in table order, markers included.
std::vector<std::string> ClickMethodControl::ActionNames() {
  std::vector<std::string> names;
  for (const Row& row : Table())
    names.push_back(row.name);
  return names;
}

// Reads the table without running the action, so it names a handler even when the target is
// absent; unknown names and markers give an empty string.
std::string ClickMethodControl::HandlerName(const std::string& onClickMethod) {
  const Row* row = Find(onClickMethod);
  return row ? row->handler : std::string();
}

// The listener is dropped as well, so it has to be set again after a reset.
void ClickMethodControl::ResetStatics() {
  lastMethod.clear();
  lastArgs.clear();
  lastHandler.clear();
  Dispatched = nullptr;
}
