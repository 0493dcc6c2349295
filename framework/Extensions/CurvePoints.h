#pragma once
#include <concepts>
#include <cstddef>
#include <ranges>
#include <span>
#include <type_traits>

#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace TandrelExtension {

// The control points of a curve: transforms whose world positions are read at each call.
// Borrows the caller's array like a span (pass it straight to the call); holds raw pointers or weak handles.
class CurvePoints {
 public:
  using TransformRef = engine::Ref<engine::Transform>;

  template <std::ranges::contiguous_range R>
    requires std::same_as<std::remove_cv_t<std::ranges::range_value_t<R>>, engine::Transform*>
  CurvePoints(const R& points) : raw_(std::ranges::data(points), std::ranges::size(points)) {}

  template <std::ranges::contiguous_range R>
    requires std::same_as<std::remove_cv_t<std::ranges::range_value_t<R>>, TransformRef>
  CurvePoints(const R& points) : refs_(std::ranges::data(points), std::ranges::size(points)), useRefs_(true) {}

  size_t size() const { return useRefs_ ? refs_.size() : raw_.size(); }

  // A missing or destroyed transform reads as the origin, so a curve never follows a dead object.
  engine::Vec3 Position(size_t index) const {
    const engine::Transform* t = useRefs_ ? refs_[index].Get() : raw_[index];
    return t ? t->position() : engine::Vec3{};
  }

 private:
  std::span<engine::Transform* const> raw_;
  std::span<const TransformRef> refs_;
  bool useRefs_ = false;
};

}  // namespace TandrelExtension
