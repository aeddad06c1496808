// Downloads the recognition files (the configuration, 2D models, 3D object databases, effect bundles) into
// the recognition folder, one at a time: new items first, in the order they were asked for; an item whose
// download fails waits 2 s and is retried once no new item is queued; after controlErrorCount failed
// attempts it is dropped without a callback. A failed write of the downloaded bytes counts as a failed
// attempt. Progress of the download in flight goes to the one class-wide listener.
//
// Threads: main thread (frame update, download routines and their HTTP completions).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace platform::io {
class HttpClient;
class HttpRequestOperation;
}  // namespace platform::io

class FileLoader : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;
  static constexpr int controlErrorCount = 3;  // attempts after which an item is given up

  // One requested file.
  struct LoadItem {
    std::string load_url;                              // download address; the key of the item in the queue
    std::string save_url;                              // target folder, ending in a path separator
    std::string file_name;                             // target file name
    std::function<void(const std::string&)> callback;  // gets the written file's full path; may be empty
    bool started = false;       // a download routine is running or has run for the item
    bool downComplete = false;  // the item's request has completed (false while it runs)
    std::shared_ptr<platform::io::HttpRequestOperation> m_webRequest;
    int errorCount = 0;  // failed attempts so far
  };

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    downloadProgressEvent = {};
    _instance = {};
  }
  // The loader; on first use creates the object "FileLoader" (kept across scene changes) with it.
  static FileLoader* Instance();

  // Progress of the download in flight: (file name, 0..1). One listener.
  static inline std::function<void(const std::string& fileName, float progress)> downloadProgressEvent;

  // Queues one download, unless save_url + file_name is a regular file already, an item of load_url is
  // queued already (the first caller's callback stays), or file_name is not a plain file name (refused and
  // logged). A callback is called only after a successful download and write.
  void LoadFile(const std::string& load_url, const std::string& save_url, const std::string& file_name,
                std::function<void(const std::string&)> callback);

  void Update() override;
  void OnDestroy() override;

  std::vector<std::shared_ptr<LoadItem>> LoadDic;    // new items, in insertion order
  std::vector<std::shared_ptr<LoadItem>> errorList;  // items waiting for a retry, oldest first
  std::shared_ptr<LoadItem> curLoadItem;             // the item whose download is in flight

 private:
  platform::engine::Routine ILoadFile(std::shared_ptr<LoadItem> item);
  // A failed attempt (network, HTTP or write): counted, and the item dropped or put up for a retry.
  void Failed(const std::shared_ptr<LoadItem>& item, const std::string& error);
  void StartItem(const std::shared_ptr<LoadItem>& item);
  static void Report(const std::string& fileName, float progress);
  platform::io::HttpClient& client();

  std::unique_ptr<platform::io::HttpClient> client_;
  static inline platform::engine::Handle<FileLoader> _instance;
};
