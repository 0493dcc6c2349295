/*
 * Holds the look-ups for the two registries a world builds from: scenes in a list searched front
 * to back, template factories in a sorted map. Registering a known name replaces its entry, and a
 * failed look-up gives null.
 */
#include "engine/core/scenes.h"

#include "engine/core/templates.h"

namespace engine {

void Scenes::Register(std::string name, int buildIndex, std::function<void(World&)> build) {
  for (auto& s : scenes_) {
    if (s.name == name) {
      s.buildIndex = buildIndex;
      s.build = std::move(build);
      return;
    }
  }
  // Growing the vector can move its elements, so a pointer from Find lasts only until a new scene
  // is added.
  scenes_.push_back({std::move(name), buildIndex, std::move(build)});
}

const SceneInfo* Scenes::Find(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s.name == name) return &s;
  return nullptr;
}

const SceneInfo* Scenes::Find(int buildIndex) const {
  for (const auto& s : scenes_)
    if (s.buildIndex == buildIndex) return &s;
  return nullptr;
}

void Templates::Register(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }
bool Templates::Contains(std::string_view name) const { return factories_.find(name) != factories_.end(); }
const Templates::Factory* Templates::Find(std::string_view name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : &it->second;
}

}  // namespace engine
