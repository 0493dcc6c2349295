/*
 * Stores named colours and floats in two unsorted lists that are searched from the front. Setters
 * overwrite a match or append, so a name appears at most once in each list. The two built-in
 * colour names bypass the lists and go straight to the public fields.
 */
#include "engine/render/material.h"

#include <algorithm>

namespace engine {
namespace {

template <class T>
auto FindEntry(std::vector<std::pair<std::string, T>>& list, std::string_view name) {
  return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == name; });
}
template <class T>
auto FindEntry(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
  return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == name; });
}

}  // namespace

void Material::SetColor(std::string_view property, Color value) {
  // Returning here keeps built-in names out of colors_, so a field and its property cannot
  // disagree.
  if (property == kColor) {
    color = value;
    return;
  }
  if (property == kEmissionColor) {
    emissionColor = value;
    return;
  }
  auto it = FindEntry(colors_, property);
  if (it != colors_.end()) it->second = value;
  else colors_.emplace_back(std::string(property), value);
}

Color Material::GetColor(std::string_view property) const {
  if (property == kColor) return color;
  if (property == kEmissionColor) return emissionColor;
  auto it = FindEntry(colors_, property);
  return it != colors_.end() ? it->second : Color::Clear();
}

void Material::SetFloat(std::string_view property, float value) {
  // Floats have no built-in names: setting "_Color" here adds a float entry and leaves the colour
  // field alone.
  auto it = FindEntry(floats_, property);
  if (it != floats_.end()) it->second = value;
  else floats_.emplace_back(std::string(property), value);
}

float Material::GetFloat(std::string_view property) const {
  auto it = FindEntry(floats_, property);
  return it != floats_.end() ? it->second : 0.0f;
}

bool Material::HasProperty(std::string_view property) const {
  // The built-in names count as present even if nobody set them.
  return property == kColor || property == kEmissionColor || FindEntry(colors_, property) != colors_.end() ||
         FindEntry(floats_, property) != floats_.end();
}

}  // namespace engine
