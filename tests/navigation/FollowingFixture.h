// Following a shown route step by step: routes drawn as ASCII art (letters are the route's points in
// alphabetical order, digits the stops of the walk in order; every character is 2 m, north up, east to the
// right, set in the sample site's court and garden so that a re-plan asks the route stand-in for a real
// route), a walker who goes straight from stop to stop in steps of a chosen length (one following step each,
// a frame of 1/30 s on the manager's clock), optionally a fixed distance to one side of the stops, and the
// progress the manager reported on the way.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/navigation/NavFixture.h"

namespace navtest {

constexpr std::int64_t kSecond = 10'000'000;   // ticks
constexpr std::int64_t kFrameTicks = 333'333;  // a frame of 1/30 s
constexpr double kCell = 2.0;                  // metres per character
constexpr double kWestEdge = 351176.0;         // easting of the art's first column
constexpr double kNorthEdge = 3456814.0;
constexpr double kGround = 4.0;
constexpr double kEyeHeight = 1.5;

struct Art {
  std::vector<Vector3d> route;  // UTM
  std::vector<Vector3d> stops;  // UTM, at eye height
};

// Metres east and north by which a character's point is moved off its cell (finer than the art's 2 m).
using Nudges = std::map<char, std::pair<double, double>>;

// `walk` names the stops in order, digits and letters alike (a letter: the walker passes that route point);
// empty: the digits in order.
inline Art Read(const std::vector<std::string>& lines, const Nudges& nudges = {},
                const std::string& walk = "") {
  std::map<char, Vector3d> letters, digits;
  for (std::size_t row = 0; row < lines.size(); ++row)
    for (std::size_t col = 0; col < lines[row].size(); ++col) {
      const char c = lines[row][col];
      Vector3d at(kWestEdge + kCell * static_cast<double>(col), kNorthEdge - kCell * static_cast<double>(row),
                  kGround);
      if (const auto nudge = nudges.find(c); nudge != nudges.end()) {
        at.x += nudge->second.first;
        at.y += nudge->second.second;
      }
      if (c >= 'A' && c <= 'Z') letters[c] = at;
      if (c >= '1' && c <= '9') digits[c] = Vector3d(at.x, at.y, kGround + kEyeHeight);
    }
  Art art;
  for (const auto& [c, p] : letters)
    art.route.push_back(p);
  if (walk.empty()) {
    for (const auto& [c, p] : digits)
      art.stops.push_back(p);
  } else {
    for (char c : walk) {
      const bool letter = c >= 'A' && c <= 'Z';
      const Vector3d p = letter ? letters.at(c) : digits.at(c);
      art.stops.emplace_back(p.x, p.y, kGround + kEyeHeight);
    }
  }
  return art;
}

// The walk `metres` to the left of the stops (negative: to the right), as a walker keeps that distance from
// the line they follow: outside a turn they go round its corner (two points, each `metres` from it), inside
// it they turn where the two parallels meet. Stops at the same place count once.
inline std::vector<Vector3d> Aside(const std::vector<Vector3d>& stops, double metres) {
  std::vector<Vector3d> line;
  for (const Vector3d& p : stops)
    if (line.empty() || std::hypot(p.x - line.back().x, p.y - line.back().y) > 1e-9) line.push_back(p);
  if (metres == 0 || line.size() < 2) return line;
  auto left = [metres](const Vector3d& a, const Vector3d& b) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    return std::pair{-(b.y - a.y) / length * metres, (b.x - a.x) / length * metres};
  };
  std::vector<Vector3d> walk;
  const auto [x0, y0] = left(line[0], line[1]);
  walk.emplace_back(line[0].x + x0, line[0].y + y0, line[0].z);
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    const Vector3d &a = line[i - 1], &p = line[i], &b = line[i + 1];
    const auto [ix, iy] = left(a, p);
    const auto [ox, oy] = left(p, b);
    // The turn's side: positive to the left, seen walking from a through p to b.
    const double turn = (p.x - a.x) * (b.y - p.y) - (p.y - a.y) * (b.x - p.x);
    if (turn * metres > 0) {
      // Inside: where the parallel of a-p meets the parallel of p-b, along the sum of their normals.
      const double cosine = (ix * ox + iy * oy) / (metres * metres);
      walk.emplace_back(p.x + (ix + ox) / (1 + cosine), p.y + (iy + oy) / (1 + cosine), p.z);
    } else {
      walk.emplace_back(p.x + ix, p.y + iy, p.z);
      if (turn != 0) walk.emplace_back(p.x + ox, p.y + oy, p.z);
    }
  }
  const auto [xn, yn] = left(line[line.size() - 2], line.back());
  walk.emplace_back(line.back().x + xn, line.back().y + yn, line.back().z);
  return walk;
}

class Following : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    LocalMode();
    manager_->SetTickSource([this] { return ticks_; });
    manager_->RegisterNavigationListener([this](const NavigationStatus& s) {
      reports_.push_back(s);
      if (s.isArrive) ++arrivals_;
      if (forwardToHost_) APITest::UpdateNavigationInfo(s);
    });
  }

  // The data of a route of `points` points: straight on, turns as given, the end.
  static std::vector<NavigationManager::NaviData> Data(std::size_t points, std::vector<int> statuses = {}) {
    if (statuses.empty()) statuses.assign(points, 1);
    statuses.back() = 9;
    std::vector<NavigationManager::NaviData> data;
    for (int s : statuses)
      data.push_back({"", "1", s});
    return data;
  }

  // Shows the art's route with the walker at its first stop.
  void ShowRoute(const Art& art, std::vector<int> statuses = {}) {
    StartShowing(art);
    manager_->Show(art.route, std::vector<double>(art.route.size(), 0.0),
                   Data(art.route.size(), std::move(statuses)));
  }

  // Shows the art's route as the route answer reader hands it on: its points written as an answer's
  // "path", with their heights or (`heights` false) without any.
  void ShowAnswer(const Art& art, bool heights) {
    StartShowing(art);
    nlohmann::ordered_json path = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < art.route.size(); ++i) {
      nlohmann::ordered_json point = {{"x", art.route[i].x}, {"y", art.route[i].y}};
      if (heights) point["z"] = art.route[i].z;
      point["status"] = i + 1 == art.route.size() ? 9 : 1;
      path.push_back(std::move(point));
    }
    manager_->DealNavigationData(
        nlohmann::ordered_json{{"path", path}}.dump(),
        [this](bool success, const std::vector<Vector3d>& points, const std::vector<double>& headings,
               const std::vector<NavigationManager::NaviData>& data) {
          ASSERT_TRUE(success) << "the route answer must read";
          manager_->Show(points, headings, data);
        });
  }

  // One following step with the walker at a UTM point.
  void Step(const Vector3d& at, bool tracking = true) {
    ticks_ += kFrameTicks;
    PlaceUser(at);
    const std::size_t before = reports_.size();
    manager_->FollowStep(tracking, SceneF(at));
    ++steps_;
    // How much the remaining distance rose beyond the user's own movement since the last report, and how
    // far it climbed back above the least it has been.
    if (reports_.size() == before + 1 && !reports_.back().isArrive) {
      const double distance = std::stod(reports_.back().distance);
      if (lastReport_) {
        const double moved = std::hypot(at.x - lastReport_->first.x, at.y - lastReport_->first.y);
        worstRise_ = std::max(worstRise_, distance - lastReport_->second - moved);
      }
      lastReport_ = std::pair{at, distance};
      least_ = std::min(least_, distance);
      worstClimb_ = std::max(worstClimb_, distance - least_);
    }
  }

  // Walks from stop to stop in steps of at most `stepMetres`, landing on every stop (where the tracking
  // reports the walker: moved by `noise_` when set); `each` runs after every step with the index of the stop
  // walked to, and the walk ends when it answers false.
  void Walk(const std::vector<Vector3d>& stops, const std::function<bool(std::size_t)>& each = {},
            double stepMetres = 0.5) {
    for (std::size_t k = 1; k < stops.size(); ++k) {
      const Vector3d a = stops[k - 1], b = stops[k];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      const int n = std::max(1, static_cast<int>(std::ceil(length / stepMetres - 1e-9)));
      for (int i = 1; i <= n; ++i) {
        const double f = static_cast<double>(i) / n;
        const Vector3d at(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z);
        Step(noise_ ? noise_(at) : at);
        if (each && !each(k)) return;
      }
    }
  }
  void Walk(const Art& art, const std::function<bool(std::size_t)>& each = {}) { Walk(art.stops, each); }

  // Nothing of the route is drawn: no segment, no end marker.
  bool NothingDrawn() const {
    for (const auto& segment : manager_->m_NavigationObjs)
      if (segment->activeSelf()) return false;
    return !manager_->m_EndTargetObj->activeSelf();
  }

  std::int64_t ticks_ = 0;
  int steps_ = 0;
  std::vector<NavigationStatus> reports_;
  int arrivals_ = 0;
  // The most the remaining distance rose between two progress reports beyond the walker's movement, and
  // the most it climbed back above the least it had been (metres).
  double worstRise_ = -std::numeric_limits<double>::infinity();
  double worstClimb_ = 0;
  bool forwardToHost_ = true;                       // the reports also go to the host link's listener
  std::function<Vector3d(const Vector3d&)> noise_;  // where the tracking reports a walker standing at a point

 private:
  void StartShowing(const Art& art) {
    PlaceUser(art.stops.front());
    NavigationManager::m_IsNavigating = true;
    manager_->m_CurrentDestinationName = "Hall";
    manager_->m_DestinationPostion = art.route.back();
    arrivals_ = 0;
    lastReport_.reset();
    worstRise_ = -std::numeric_limits<double>::infinity();
    worstClimb_ = 0;
    least_ = std::numeric_limits<double>::infinity();
  }

  std::optional<std::pair<Vector3d, double>> lastReport_;  // where the last report was, and its distance
  double least_ = std::numeric_limits<double>::infinity();
};

}  // namespace navtest
