// One lottery draw answer of the red-envelope campaign.
#pragma once

#include <string>

struct LotteryResult {
  bool LuckyDraw = false;  // a prize was won
  std::string ticketPic;   // not filled by the service's answer
  std::string ticketText;  // the prize name
  std::string ticketDescription;
};
