#pragma once
#include <ranges>

namespace TandrelExtension {

class DictionaryExt {
 public:
  DictionaryExt() = delete;

  // Position of key in the dictionary's enumeration order, -1 when absent. Works on any range of
  // key/value pairs: std::map (key order), an insertion-ordered map, a vector of pairs.
  template <std::ranges::input_range D, class K>
  static int IndexOf(const D& dictionary, const K& key) {
    int index = 0;
    for (const auto& entry : dictionary) {
      if (entry.first == key) return index;
      ++index;
    }
    return -1;
  }
};

}  // namespace TandrelExtension
