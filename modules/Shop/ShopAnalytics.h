#pragma once
#include <functional>
#include <string>

// The shop's custom analytics events, through the analytics sender: the event name with the
// current level, no parameters.
struct ShopAnalytics {
  static void Send(const std::string& name, int level);
  // Sees every event as it goes out (tests).
  static inline std::function<void(const std::string& name, int level)> observer;
};
