/*
 * Gives each object a slot in one shared table and an id made of slot index and generation.
 * Destruction raises the generation and frees the slot, so an id kept from before no longer
 * matches the slot's next user.
 */
#include "engine/core/object.h"

#include <vector>

namespace engine {
namespace {

// The table of live objects; slots are recycled, generations are not.
struct ObjectTable {
  std::vector<ObjectSlot> slots{ObjectSlot{}};  // slot 0 is never used
  std::vector<uint32_t> freeList;
  size_t live = 0;
  int32_t nextInstanceId = 1;
};

ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

}  // namespace

Object::Object() {
  ObjectTable& t = Table();
  uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
    // push_back may have moved the array, so the shared pointer and count are renewed.
    slots_ = t.slots.data();
    slotCount_ = static_cast<uint32_t>(t.slots.size());
  }
  t.slots[index].object = this;
  id_ = {index, t.slots[index].generation};
  instanceId_ = t.nextInstanceId++;
  ++t.live;
}

Object::~Object() {
  ObjectTable& t = Table();
  Slot& s = t.slots[id_.index];
  s.object = nullptr;
  // Skips 0 on wrap-around.
  if (++s.generation == 0) s.generation = 1;
  t.freeList.push_back(id_.index);
  --t.live;
}

size_t Object::LiveCount() { return Table().live; }

}  // namespace engine
