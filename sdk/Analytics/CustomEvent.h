/*
 * Fixes the names of custom analytics events as compile-time strings, to be passed as the event
 * type to a sender such as AnalyticsInit::CustomEvent.
 */
#pragma once

namespace Tandrel {

// Names of the custom analytics events.
struct CustomEvent {
  static constexpr const char* INTER_CALLBACK = "inter_callback";
  // The text sent does not follow the constant's name here, so look for the string when matching
  // recorded events.
  static constexpr const char* COFFEE_BREAK_RW_BUTTON = "coffee_break_rw_process_completed";
  static constexpr const char* SHOP_ACTIVE_EVENT = "shop_active_event";
  static constexpr const char* SHOP_DEACTIVE_EVENT = "shop_deactive_event";
  static constexpr const char* SHOP_DIRECT_ACCESS_EVENT = "shop_direct_access_event";
  static constexpr const char* SHOP_TICKET_TAB_EVENT = "shop_ticket_tab_event";
  static constexpr const char* SHOP_MONEY_TAB_EVENT = "shop_money_tab_event";
  static constexpr const char* FREE_SHOP_MONEY_BUTTON = "free_shop_money_button";
  static constexpr const char* FREE_TICKET_BUTTON = "free_ticket_button";
};

}  // namespace Tandrel
