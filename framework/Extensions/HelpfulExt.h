#pragma once
#include <ranges>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace TandrelExtension {

class HelpfulExt {
 public:
  HelpfulExt() = delete;

  // Activates or deactivates every scene object of the array; empty and destroyed entries are skipped.
  template <std::ranges::input_range R>
  static void SetActiveElements(const R& objects, bool active) {
    for (const auto& object : objects)
      if (engine::GameObject* g = Resolve(object)) g->SetActive(active);
  }

 private:
  static engine::GameObject* Resolve(engine::GameObject* g) { return g; }
  static engine::GameObject* Resolve(const engine::Ref<engine::GameObject>& g) { return g.Get(); }
};

}  // namespace TandrelExtension
