// The scripted side of the business service's activity endpoints (campaign switch, participation, lottery
// draw): per endpoint a sequence of result codes answered in order, "0" once a sequence is used up; the
// draws counted; and every answer given, in order. A code other than "0" is answered without the success
// members, as the service does. The service's codes: "90000003" no such lottery, "90000004" lottery not
// started, "20220003" the user has reached the most draws, kNoDrawRight the user has no right to draw,
// "20220005" a draw without a prize (sent with blanks around it, as the service writes it: " 20220005 ").
//
// Threads: any (guarded); the business service calls it from its server threads.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace standins::cloud::business {

class ActivityScript {
 public:
  enum class Endpoint { Config, Involve, Draw };

  static constexpr const char* kOk = "0";
  static constexpr const char* kNoSuchLottery = "90000003";
  static constexpr const char* kLotteryNotStarted = "90000004";
  static constexpr const char* kMostDrawsReached = "20220003";
  static constexpr const char* kNoDrawRight = "20220002";
  static constexpr const char* kNoPrize = " 20220005 ";

  struct Answered {
    Endpoint endpoint = Endpoint::Config;
    std::string code;
  };

  // Replaces the codes still to come for `endpoint`.
  void Script(Endpoint endpoint, std::vector<std::string> codes);
  // The code of the next answer of `endpoint` (kOk when none is scripted), recorded as answered.
  std::string Next(Endpoint endpoint);
  // Draw requests answered so far.
  int draws() const;
  std::vector<Answered> answered() const;
  static const char* Name(Endpoint endpoint);  // "config", "involve", "draw"

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> codes_[3];
  std::vector<Answered> answered_;
  int draws_ = 0;
};

}  // namespace standins::cloud::business
