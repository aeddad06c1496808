/*
 * Downloads files one at a time, with one list for new requests and another for failed ones.
 * LoadFile only queues; Update picks the front item and starts the routine ILoadFile, which
 * fetches the file, writes it and then runs the callback. An item stays in its list, marked as
 * started, until it is written or has failed, and this holds back the items behind it. Failed
 * moves an item to the retry list or, at the error limit, drops it.
 */
#include "recognition/FileLoader.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>

#include "foundation/GlobalStatic.h"
#include "foundation/VireLog.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/HttpRequest.h"
#include "platform/io/HttpRequestOperation.h"
#include "recognition/DetectManager.h"
#include "world/ResourceManager.h"

namespace {

using Item = std::shared_ptr<FileLoader::LoadItem>;

// The item must not be a reference to an element of the same list, since std::remove shifts
// elements while it still compares with it. Callers pass the routine's own pointer.
void Remove(std::vector<Item>& list, const Item& item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

FileLoader* FileLoader::Instance() {
  if (FileLoader* loader = _instance.get()) return loader;
  auto object = platform::engine::SceneObject::Create("FileLoader");
  FileLoader& added = object->AddComponent<FileLoader>();
  _instance = platform::engine::Handle<FileLoader>(&added);
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  return &added;
}

// The client is made on first use, so OnDestroy has to allow for there being none.
platform::io::HttpClient& FileLoader::client() {
  if (!client_) client_ = std::make_unique<platform::io::HttpClient>();
  return *client_;
}

void FileLoader::OnDestroy() {
  if (_instance.get() == this) _instance = {};
  if (client_) client_->Shutdown();
}

void FileLoader::LoadFile(const std::string& load_url, const std::string& save_url,
                          const std::string& file_name, std::function<void(const std::string&)> callback) {
  // The name is appended to the folder: anything but a plain name could write elsewhere.
  if (!DetectManager::IsPlainFileName(file_name)) {
    VireLog::LogError("DetectBinFileLoader refuses the file name \"" + file_name + "\" of " + load_url);
    return;
  }
  // A file that is already present ends the request here, without a download and without running
  // the callback.
  if (platform::io::Files::IsRegularFile(save_url + file_name)) return;
  // The address alone identifies a waiting request. A second one for the same address adds
  // nothing, and its callback is not kept.
  const bool queued = std::any_of(LoadDic.begin(), LoadDic.end(),
                                  [&](const Item& item) { return item->load_url == load_url; });
  if (queued) return;
  auto item = std::make_shared<LoadItem>();
  item->load_url = load_url;
  item->save_url = save_url;
  item->file_name = file_name;
  item->callback = std::move(callback);
  LoadDic.push_back(std::move(item));
}

void FileLoader::Report(const std::string& fileName, float progress) {
  if (downloadProgressEvent) downloadProgressEvent(fileName, progress);
}

void FileLoader::StartItem(const Item& item) {
  curLoadItem = item;
  item->started = true;
  StartRoutine(ILoadFile(item));
}

void FileLoader::Update() {
  if (curLoadItem) {
    if (curLoadItem->m_webRequest)
      Report(curLoadItem->file_name,
             curLoadItem->downComplete ? 1.0f : curLoadItem->m_webRequest->downloadProgress());
    return;
  }
  // The started test matters once curLoadItem is cleared: the front item may still be waiting out
  // a failure, and must not be started twice.
  if (!LoadDic.empty() && !LoadDic.front()->started) StartItem(LoadDic.front());
  // Retries only while no new item is queued.
  if (!curLoadItem && LoadDic.empty() && !errorList.empty() && !errorList.front()->started)
    StartItem(errorList.front());
}

// The item is taken by value so that the routine shares ownership across its waits and after the
// item has left both lists.
platform::engine::Routine FileLoader::ILoadFile(Item item) {
  item->downComplete = false;
  auto request = client().SendAsync(platform::io::HttpRequest::Download(item->load_url));
  item->m_webRequest = request;
  co_await request;
  Report(item->file_name, 1.0f);
  // Two frames pass between the report of full progress and the file write, which then runs
  // without a pause.
  co_await platform::engine::NextFrame{};
  co_await platform::engine::NextFrame{};
  // Ends the progress reports for this item. It does not free its list, because the item is still
  // at the front and marked as started.
  curLoadItem = nullptr;
  item->downComplete = true;

  const platform::io::HttpResult& result = request->result();
  if (!result.succeeded()) {
    const std::string error = result.error;
    // The item stays marked as started during the wait, so its next attempt comes no sooner than
    // two seconds after the failure.
    co_await platform::engine::WaitForSeconds{2.0f};
    Failed(item, error);
    co_return;
  }

  VireLog::Log("ILoadFile_Begin!!!!!!");
  const std::string path = item->save_url + item->file_name;
  ResourceManager::ShowResLoaingAni(2.0f);
  const auto& body = result.body;
  // CreateFile writes through a temporary file and answers nothing when the write failed.
  const auto written = GlobalStatic::CreateFile(
      item->save_url, item->file_name,
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
  ResourceManager::HideResLoaingAni();
  if (!written) {
    VireLog::LogError("DetectBinFileLoader ILoadFile error: cannot write " + path);
    co_await platform::engine::WaitForSeconds{2.0f};
    Failed(item, "cannot write " + path);
    co_return;
  }
  // Off the queues before the caller hears of it: a callback that fails must not hold the queue.
  Remove(LoadDic, item);
  // A first attempt sits in LoadDic and a retry in errorList, so removing from both covers either
  // case.
  Remove(errorList, item);
  try {
    if (item->callback) item->callback(path);
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("DetectBinFileLoader ILoadFile error: ") + e.what());
  }
  VireLog::Log("ILoadFile_End!!!!!!     " + item->save_url);
}

void FileLoader::Failed(const Item& item, const std::string& error) {
  item->started = false;
  VireLog::Log("DetectBinFileLoader Download Error:" + error);
  item->errorCount += 1;
  // The count includes the first attempt: with a limit of 3, two failures lead to retries and the
  // third drops the item without running its callback.
  if (item->errorCount >= controlErrorCount) {
    Remove(errorList, item);
    Remove(LoadDic, item);
    VireLog::Log("DetectBinFileLoader Download Error Count " + std::to_string(controlErrorCount) +
                 " !fileName = " + item->file_name + " file url info = " + item->load_url);
    return;
  }
  Remove(LoadDic, item);
  item->downComplete = false;
  item->m_webRequest = nullptr;
  // A failed retry is already listed and keeps its place at the front, so it is tried until it
  // succeeds or reaches the limit before the next failed item gets a turn.
  if (std::find(errorList.begin(), errorList.end(), item) == errorList.end()) errorList.push_back(item);
}
