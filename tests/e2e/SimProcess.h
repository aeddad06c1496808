// Runs the built vessa-sim as a separate process, as a user does, for the end-to-end tests: the arguments
// are each quoted for the shell, stdout and stderr are captured together (or apart, RunApart). Also the
// tests' scratch folder and the sample visit as a document to derive scenarios from. Needs VESSA_SIM_BINARY
// defined.
//
// Threads: the test thread.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct SimProcess {
  int status = -1;       // exit status, -1 when the process did not exit normally
  std::string output;    // stdout and stderr (RunApart: stdout alone)
  std::string errors;    // RunApart: stderr
  bool started = false;  // false when the process could not be started at all
  double seconds = 0;    // real seconds from the start to the end of the process (to catch a run that hangs)

  // `wrapper`: a command that runs vessa-sim (e.g. as another user), placed before it.
  static SimProcess Run(const std::vector<std::string>& args, const std::vector<std::string>& wrapper = {}) {
    return Start(Command(args, wrapper) + " 2>&1");
  }

  // Same, with stdout in `output` and stderr in `errors`, to tell which stream a text went to.
  static SimProcess RunApart(const std::vector<std::string>& args) {
    std::string file = (std::filesystem::temp_directory_path() / "vessa-e2e-stderr-XXXXXX").string();
    const int fd = ::mkstemp(file.data());
    if (fd < 0) return {};
    ::close(fd);
    SimProcess o = Start(Command(args, {}) + " 2>'" + file + "'");
    std::ifstream in(file, std::ios::binary);
    o.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return o;
  }

 private:
  static std::string Command(const std::vector<std::string>& args, const std::vector<std::string>& wrapper) {
    std::string command;
    for (const auto& w : wrapper)
      command += "'" + w + "' ";
    command += std::string("'") + VESSA_SIM_BINARY + "'";
    for (const auto& a : args)
      command += " '" + a + "'";
    return command;
  }

  static SimProcess Start(const std::string& command) {
    SimProcess o;
    const auto begin = std::chrono::steady_clock::now();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return o;
    o.started = true;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
      o.output.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (raw != -1 && WIFEXITED(raw)) o.status = WEXITSTATUS(raw);
    return o;
  }
};

// A fresh folder under the temporary folder, removed with the object.
class SimScratch {
 public:
  SimScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vessa-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~SimScratch() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  SimScratch(const SimScratch&) = delete;
  SimScratch& operator=(const SimScratch&) = delete;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// One played visit: what it printed and the summary it wrote.
struct SimVisit {
  using Json = nlohmann::ordered_json;
  SimProcess run;
  Json summary;  // null when no summary.json was written

  // Plays with --out and --data in `folder` (made as needed) and the extra arguments, run through `wrapper`
  // when one is given (SimProcess::Run).
  static SimVisit Play(const std::filesystem::path& folder, std::vector<std::string> extra = {},
                       const std::vector<std::string>& wrapper = {}) {
    std::vector<std::string> args = {"--out", (folder / "out").string(), "--data",
                                     (folder / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    SimVisit v;
    v.run = SimProcess::Run(args, wrapper);
    const auto file = folder / "out" / "summary.json";
    if (std::filesystem::exists(file)) {
      std::ifstream in(file);
      v.summary = Json::parse(in);
    }
    return v;
  }
  // Writes `scenario` to folder/scenario.json and plays it.
  static SimVisit PlayScenario(const std::filesystem::path& folder, const Json& scenario) {
    std::filesystem::create_directories(folder);
    const auto file = folder / "scenario.json";
    std::ofstream(file) << scenario.dump(2);
    return Play(folder, {"--scenario", file.string()});
  }

  // The sample visit's scenario document.
  static Json Sample() {
    std::ifstream in(std::string(VESSA_SOURCE_DIR) + "/assets/sim/sample-visit.json");
    return Json::parse(in);
  }
};
