#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  std::function<void(World&)> build;
};

// The scenes of the build, by name and build index.
class Scenes {
 public:
  void Register(std::string name, int buildIndex, std::function<void(World&)> build);
  const SceneInfo* Find(std::string_view name) const;
  const SceneInfo* Find(int buildIndex) const;
  size_t Count() const { return scenes_.size(); }

 private:
  std::vector<SceneInfo> scenes_;
};

}  // namespace engine
