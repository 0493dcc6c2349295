#pragma once
#include <string>

// The shop's custom analytics events: the event name with the current level, no parameters.
struct ShopAnalytics {
  static void Send(const std::string& name, int level);
};
