#pragma once
#include <initializer_list>
#include <ranges>
#include <type_traits>
#include <vector>

namespace TandrelExtension {

class ListExt {
 public:
  ListExt() = delete;

  // Appends every item in order.
  template <class T, class A, std::ranges::input_range R>
  static void AddRange(std::vector<T, A>& list, const R& items) {
    if constexpr (std::is_same_v<R, std::vector<T, A>>) {
      // A list added to itself: growing it would invalidate what is being read.
      if (&items == &list) {
        std::vector<T, A> copy(list);
        list.insert(list.end(), copy.begin(), copy.end());
        return;
      }
    }
    if constexpr (std::ranges::sized_range<R>) list.reserve(list.size() + std::ranges::size(items));
    for (const auto& item : items) list.push_back(item);
  }
  template <class T, class A>
  static void AddRange(std::vector<T, A>& list, std::initializer_list<T> items) {
    list.insert(list.end(), items.begin(), items.end());
  }
};

}  // namespace TandrelExtension
