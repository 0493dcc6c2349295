/*
 * Hands out class ids counting up from 1 and fills the shared table of pointer shifts that
 * CastByTypeId reads.
 */
#include "engine/core/type_id.h"

namespace engine {

namespace detail {
TypeId NextTypeId() {
  // 0 stays "unknown"
  static TypeId next = 0;
  return ++next;
}
}  // namespace detail

void TypeCasts::Learn(TypeId concrete, TypeId asked, int32_t shift) {
  if (concrete >= rows_.size()) rows_.resize(concrete + 1);
  std::vector<int32_t>& row = rows_[concrete];
  // Gaps are filled with kUnknown, because 0 is a valid shift.
  if (asked >= row.size()) row.resize(asked + 1, kUnknown);
  row[asked] = shift;
}

TypeCasts& TypeCasts::Shared() {
  static TypeCasts casts;
  return casts;
}

}  // namespace engine
