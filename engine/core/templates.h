#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class World;

// Named factories standing in for prefabs. A factory builds a fresh hierarchy and returns its root.
class Templates {
 public:
  using Factory = std::function<GameObject&(World&)>;
  void Register(std::string name, Factory factory);
  bool Contains(std::string_view name) const;
  const Factory* Find(std::string_view name) const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

// A designer's reference to a template, by name ("none" when empty).
struct TemplateRef {
  std::string name;
  bool empty() const { return name.empty(); }
};

}  // namespace engine
