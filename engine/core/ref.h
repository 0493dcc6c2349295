/*
 * Stores an ObjectId instead of a pointer and looks it up in the table of live objects on every
 * access, so a Ref does not keep its target alive and gives null once the target is gone.
 */
#pragma once
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

// Weak reference to an object: reads as empty once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
  Ref(T& target) : id_(static_cast<const Object&>(target).Id()) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : id_(other.Id()) {}

  T* Get() const {
    Object* o = Object::Resolve(id_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Compares ids, not what they resolve to: a Ref to a destroyed object differs from an empty Ref,
  // though both read as null.
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return Get() == p; }

  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

 private:
  ObjectId id_;
};

}  // namespace engine
