#pragma once
#include <iterator>
#include <ranges>
#include <type_traits>

namespace TandrelExtension {

class ArrayExt {
 public:
  ArrayExt() = delete;

  // The first element that satisfies match, or nullptr. Points into the array, so the array must outlive it.
  template <std::ranges::forward_range R, class Predicate>
    requires std::ranges::borrowed_range<R>
  static auto* Find(R&& array, Predicate match) {
    using Element = std::remove_reference_t<std::ranges::range_reference_t<R>>;
    for (auto& element : array)
      if (match(element)) return static_cast<Element*>(&element);
    return static_cast<Element*>(nullptr);
  }

  // Position of the first element equal to value, -1 when absent.
  template <std::ranges::input_range R, class T>
  static int IndexOf(const R& array, const T& value) {
    int index = 0;
    for (const auto& element : array) {
      if (element == value) return index;
      ++index;
    }
    return -1;
  }

  // True for an array without elements, or no array at all.
  template <std::ranges::sized_range R>
  static bool IsEmpty(const R& array) {
    return std::ranges::empty(array);
  }
  template <std::ranges::sized_range R>
  static bool IsEmpty(const R* array) {
    return array == nullptr || std::ranges::empty(*array);
  }
};

}  // namespace TandrelExtension
