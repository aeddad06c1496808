// The content server on 127.0.0.1, built on the cloud kit: serves the files of a folder by their relative
// path (world descriptions, content bundles, pictures, audio, video, recognition files) with a content type
// by extension, plus files put in memory by tests (which take precedence), and the local-mode manifest
// "AssetBundles/manifest.xml": the folder's own file when it has one, otherwise a manifest listing every
// served file with its timestamp (set per path, or the first 16 hex digits of the MD5 of its bytes).
// Requests are recorded and failures injected through kit(). A path with a ".." segment is answered 404.
//
// Threads: configure and read from any thread; requests are answered on the kit's server threads.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "standins/cloud/kit/CloudKit.h"

namespace standins::cloud::content {

class ContentServer {
 public:
  static constexpr const char* kManifestPath = "AssetBundles/manifest.xml";

  // Serves `root` (may be empty: only files put in memory are served).
  explicit ContentServer(std::filesystem::path root = {});
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Starts the kit on `port` (0: a free one); throws when it cannot bind.
  void Start(int port = 0);
  void Stop();
  // "http://127.0.0.1:<port>/": the base address to which relative content paths are appended.
  std::string contentUrl() const { return kit_.baseUrl() + "/"; }
  // contentUrl() + relative path.
  std::string Url(const std::string& relative) const { return contentUrl() + relative; }
  kit::CloudKit& kit() { return kit_; }

  // A file served from memory at `relative` (replacing what was there, also a folder file).
  void Put(const std::string& relative, std::string bytes);
  // Hides `relative` (memory or folder): it is answered 404 until put again.
  void Remove(const std::string& relative);
  // The manifest timestamp of `relative` (instead of its content digest).
  void SetTimestamp(const std::string& relative, std::string timestamp);
  // The generated manifest (what is served when the folder has no manifest file).
  std::string ManifestXml() const;
  // Requests received for `relative`.
  std::size_t RequestCount(const std::string& relative) const;

  static std::string ContentType(const std::string& relative);

 private:
  kit::KitResponse Serve(const kit::KitRequest& request) const;
  std::optional<std::string> Read(const std::string& relative) const;  // locked by the caller
  std::vector<std::string> ListLocked() const;

  std::filesystem::path root_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> memory_;
  std::map<std::string, std::string> timestamps_;
  std::vector<std::string> removed_;
  kit::CloudKit kit_;
};

}  // namespace standins::cloud::content
