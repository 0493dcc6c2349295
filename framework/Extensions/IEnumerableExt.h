#pragma once
#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <utility>

#include "engine/core/world.h"
#include "engine/platform/random.h"

namespace TandrelExtension {

class IEnumerableExt {
 public:
  IEnumerableExt() = delete;

  // A uniformly chosen element, none for an empty sequence. Every call first reseeds the world's
  // shared generator from the hash code of a fresh identifier, which also moves every other user of
  // that generator on.
  template <std::ranges::forward_range R>
  static std::optional<std::ranges::range_value_t<R>> RandomAt(R&& items) {
    engine::World& world = engine::World::Current();
    return RandomAt(std::forward<R>(items), world.random(), world.guids());
  }

  // The same with a given generator and identifier source.
  template <std::ranges::forward_range R>
  static std::optional<std::ranges::range_value_t<R>> RandomAt(R&& items, engine::Random& random,
                                                               engine::GuidSource& guids) {
    random.InitState(static_cast<uint32_t>(guids.Next().HashCode()));
    const auto count = std::ranges::distance(items);
    if (count <= 0) return std::nullopt;
    const int index = random.Range(0, static_cast<int>(count));
    return *std::ranges::next(std::ranges::begin(items), index);
  }
};

}  // namespace TandrelExtension
