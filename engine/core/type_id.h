#pragma once
#include <climits>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

// A small dense number per class, handed out on first use: lookups by type compare integers.
using TypeId = uint32_t;

namespace detail {
TypeId NextTypeId();
}

template <class T>
TypeId TypeIdOf() {
  static const TypeId id = detail::NextTypeId();
  return id;
}

// What a class of object can be looked up as: for each (concrete class, asked-for class) pair, the
// pointer shift to the asked-for part, or "not one". Learnt once per pair with the language's own
// cast, then read from the table. Facts about classes, so one table serves every world.
class TypeCasts {
 public:
  static constexpr int32_t kUnknown = INT32_MIN;
  static constexpr int32_t kNotOne = INT32_MIN + 1;

  int32_t Find(TypeId concrete, TypeId asked) const {
    if (concrete < rows_.size()) {
      const std::vector<int32_t>& row = rows_[concrete];
      if (asked < row.size()) return row[asked];
    }
    return kUnknown;
  }
  void Learn(TypeId concrete, TypeId asked, int32_t shift);

  static TypeCasts& Shared();

 private:
  std::vector<std::vector<int32_t>> rows_;
};

// `object` seen as a T, or null. `concrete` is the id of the object's own class (0: unknown, then
// the language's cast answers every time).
template <class T, class Base>
T* CastByTypeId(Base* object, TypeId concrete) {
  if (!object) return nullptr;
  if constexpr (std::is_base_of_v<Base, T>) {
    if (concrete == TypeIdOf<T>()) return static_cast<T*>(object);
  }
  if (concrete == 0) return dynamic_cast<T*>(object);
  TypeCasts& casts = TypeCasts::Shared();
  const TypeId asked = TypeIdOf<T>();
  int32_t shift = casts.Find(concrete, asked);
  if (shift == TypeCasts::kUnknown) {
    T* t = dynamic_cast<T*>(object);
    shift = t ? static_cast<int32_t>(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(object))
              : TypeCasts::kNotOne;
    casts.Learn(concrete, asked, shift);
    return t;
  }
  if (shift == TypeCasts::kNotOne) return nullptr;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + shift);
}

}  // namespace engine
