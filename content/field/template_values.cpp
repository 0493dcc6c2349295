/*
 * Reads designer values from one member of a JSON resource and hands them out by key, each with a
 * fallback. ReadTemplateValues wraps the member, the getters check the shape of a value before
 * converting it, and Child steps into a nested object. A missing key is silent, a value of the
 * wrong shape is logged, and both end in the fallback, so a caller needs no error path.
 */
#include "content/field/template_values.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace content {

void TemplateValues::Report(const char* key, const char* wanted) const {
  engine::LogError(source_ + ": \"" + key + "\" must be " + wanted + "; the built-in value is used");
}

float TemplateValues::Float(const char* key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (!it->is_number() || !std::isfinite(it->get<double>())) {
    Report(key, "a number");
    return fallback;
  }
  return it->get<float>();
}

engine::Vec3 TemplateValues::Vec3(const char* key, engine::Vec3 fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // The size is tested before the elements, because indexing a constant JSON array past its end is
  // undefined.
  if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number()) {
    Report(key, "three numbers");
    return fallback;
  }
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

engine::Color TemplateValues::Color(const char* key, const char* fallbackHex) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Seven characters are a # with six digits, nine add two more for alpha. Other forms are
    // reported and fall through to the fallback below.
    if (it->is_string() && (it->get<std::string>().size() == 7 || it->get<std::string>().size() == 9) &&
        it->get<std::string>()[0] == '#')
      return engine::Color::FromHex(it->get<std::string>().c_str());
    Report(key, "a colour \"#RRGGBB\"");
  }
  return engine::Color::FromHex(fallbackHex);
}

std::string TemplateValues::Text(const char* key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (!it->is_string()) {
    Report(key, "a text");
    return fallback;
  }
  return it->get<std::string>();
}

// A member that is no object becomes an empty one in the constructor, without a report. The key is
// added to the source, so messages read like "Obstacles/BallThrower.template.ball".
TemplateValues TemplateValues::Child(const char* key) const {
  auto it = values_.find(key);
  return TemplateValues(it == values_.end() ? nlohmann::json::object() : *it, source_ + "." + key);
}

TemplateValues ReadTemplateValues(const std::string& resourcePath, const char* member) {
  // Only the member is parsed, and nothing of the file is kept: its typed asset may be cached already.
  nlohmann::json values;
  switch (engine::World::Current().resources().ReadMember(resourcePath, member, values)) {
    case engine::MemberRead::Found: return TemplateValues(std::move(values), resourcePath + "." + member);
    case engine::MemberRead::Absent: return TemplateValues(nlohmann::json::object(), resourcePath + "." + member);
    case engine::MemberRead::Failed: break;
  }
  // The constructor turns the empty value into an empty object, so after a failed read the getters
  // still work and return their fallbacks.
  return TemplateValues({}, resourcePath);
}

}  // namespace content
