// The holder of a web view that a content click opens. What such a web view should show is not settled
// for this app, so the holder's operations do nothing; Instance still makes the holder from its template
// so that a click reaches it.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class WebController : public platform::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "WebController";

  // The holder; on first use a copy of the built-in template "WebController" with its WebController.
  // nullptr, with nothing logged, when the template is missing (the app then has no web views).
  static WebController* Instance();
  // Registers the component type "WebController" (idempotent).
  static void RegisterType();
  static void ResetStatics();

  void Init() {}
  void ShowWebView(const std::string& url) { (void)url; }
  void HideWebView() {}

  std::string lastUrl;  // kept for the template's data; not used

 private:
  static inline platform::engine::Handle<WebController> _instance;
};
