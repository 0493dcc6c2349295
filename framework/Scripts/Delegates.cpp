/*
 * Holds the non-template side of slots: token numbering, registry membership and the
 * unanswered-query warning. Slots add and erase their own bare pointers in the registry, so it
 * must outlive them.
 */
#include "framework/Scripts/Delegates.h"

#include <string>

#include "engine/platform/log.h"

namespace Tandrel {

ListenerToken ListenerToken::New() {
  // Counting starts at 1 because value 0 marks an empty token.
  static uint64_t last = 0;
  return ListenerToken(++last);
}

// The name is kept as a pointer, so its text must outlive the slot.
SlotBase::SlotBase(SlotRegistry& registry, const char* name) : registry_(&registry), name_(name ? name : "") {
  registry.slots_.push_back(this);
}

SlotBase::~SlotBase() {
  if (registry_) std::erase(registry_->slots_, this);
}

void SlotRegistry::ClearAll() {
  for (SlotBase* slot : slots_) slot->Clear();
}

SlotBase* SlotRegistry::Find(std::string_view name) const {
  for (SlotBase* slot : slots_)
    if (name == slot->name()) return slot;
  return nullptr;
}

namespace detail {

void ReportMissingProvider(const char* slotName) {
  std::string text = "Query ";
  text += (slotName && *slotName) ? slotName : "(unnamed)";
  text += " has no provider; answering the default value";
  engine::LogWarning(text);
}

}  // namespace detail
}  // namespace Tandrel
