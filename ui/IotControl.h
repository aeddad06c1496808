// The IoT information sign: a component on content objects (office-building and meeting-room signs) that
// asks the IoT information service once, when it starts, for the readings of its place and shows them on
// its 3D text labels (children "Temperature", "Humidity", "Formaldehyde", "PM2Dot5", "PM10", "Nop",
// "RoomName", "Description", "Time"); "wendu1" is shown in the Chinese version and "wendu2" in the English
// one.
//
// The service and its access token are deployment settings of the configuration: IotServiceUrl (the base
// address) and IotToken. The token identifies the app to that service only, so a sign's address must lie
// under the base address (a relative address is taken relative to it), over https, or over http to
// 127.0.0.1; any other address is refused before anything is sent. Readings are read with "." as the
// decimal point whatever the process locale. A null value is no reading: its label shows the text it had
// before the sign first wrote it (the template's placeholder), and the other labels are filled as always. A
// value the sign shows that is neither a number nor a text nor null (an object, an array, a truth value)
// fails the reply like an unreadable reading: its label keeps its last text.
//
// Threads: main thread; the answer arrives through the resource hub on the main thread.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"

namespace platform::render {
class TextMesh;
}

class IotControl : public platform::engine::Component {
 public:
  // Registers the component type "IotControl" (field "url") for content bundles (idempotent).
  static void RegisterType();

  // The address of this sign's readings, set where the content is authored: absolute, or relative to the
  // configuration's IotServiceUrl. Empty: no request.
  std::string url;

  void Start() override;
  void OnEnable() override;

  // Asks the service for `httpUrl` (nothing when empty).
  void Show(const std::string& httpUrl);
  // Sends the request with the token to the checked address; a refused address is logged, nothing sent.
  void LoadIotInfo(const std::string& address);
  // Fills the labels from a reply text.
  void DealIotInfo(const std::string& text);

  // The address a sign's `address` is requested at, or none (with the reason in `why`) when the token may
  // not go there: no base address configured, a base address or an address that is not https (http only to
  // 127.0.0.1), user information in the authority, an address outside the base address's scheme, host,
  // port and path, or "." / ".." path segments (also percent-encoded).
  static std::optional<std::string> RequestUrl(const std::string& address, std::string* why = nullptr);
  // "MM.dd HH:mm" of a time text that starts with yyyyMMddHHmm; std::invalid_argument when shorter.
  static std::string ConvertTime(const std::string& time);
  // A reading (a JSON number or a text of one, "." as the decimal point) with `decimals` decimals, to the
  // nearest; std::invalid_argument when it is not a number.
  static std::string Reading(const nlohmann::json& value, int decimals);
  // The text a label shows for a value that is not a reading (people count, room name, meeting topic and
  // times): a text as it is, a number as written; std::invalid_argument for anything else (null, an object,
  // an array, a truth value), which fails the reply like an unreadable reading, so the label keeps its text.
  // The reply's null values never get here: they show the placeholder.
  static std::string LabelText(const nlohmann::json& value);

 private:
  // The label child, its placeholder noted when the sign first reaches it; std::runtime_error when missing.
  platform::render::TextMesh& Label(const char* child);
  // The label shows `text`, or its placeholder when there is none (no reading).
  void SetLabel(const char* child, const std::optional<std::string>& text);
  void ShowChild(const char* child, bool on);

  // The text each label had when the sign first wrote it, by child name.
  std::map<std::string, std::string, std::less<>> placeholders_;
};
