// One visit played by the built vessa-sim for the end-to-end tests: a scratch folder removed with the object,
// and a run with --out and --data in it whose summary.json is read back (null when none was written).
//
// Threads: the test thread.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

// A fresh folder under the temporary folder, removed with the object.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vessa-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// One played visit: what it printed and the summary it wrote.
struct Visit {
  SimProcess run;
  nlohmann::ordered_json summary;  // null when no summary.json was written
};

// Plays vessa-sim with its output and data under scratch/name and the extra arguments.
inline Visit Play(const Scratch& scratch, const std::string& name, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--out", (scratch.dir() / name / "out").string(), "--data",
                                   (scratch.dir() / name / "data").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  Visit v;
  v.run = SimProcess::Run(args);
  const auto file = scratch.dir() / name / "out" / "summary.json";
  if (std::filesystem::exists(file)) {
    std::ifstream in(file);
    v.summary = nlohmann::ordered_json::parse(in);
  }
  return v;
}
