#pragma once
#include <algorithm>
#include <ranges>

namespace TandrelExtension {

class IListExt {
 public:
  IListExt() = delete;

  // True when the list exists and holds at least one element; a missing list is nullptr.
  template <std::ranges::range L>
  static bool Any(const L* list) {
    return list != nullptr && !std::ranges::empty(*list);
  }
  template <std::ranges::range L>
  static bool Any(const L& list) {
    return !std::ranges::empty(list);
  }

  template <std::ranges::input_range L, class T>
  static bool Contains(const L& list, const T& item) {
    return std::ranges::find(list, item) != std::ranges::end(list);
  }
};

}  // namespace TandrelExtension
