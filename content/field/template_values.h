#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/math/vec.h"

namespace content {

// Designer values of a template, read from a JSON object with a fallback for each missing member.
// A member of the wrong shape is reported once through `problems` and the fallback is used.
class TemplateValues {
 public:
  TemplateValues() = default;
  TemplateValues(nlohmann::json values, std::string source) : values_(std::move(values)), source_(std::move(source)) {
    if (!values_.is_object()) values_ = nlohmann::json::object();
  }

  float Float(const char* key, float fallback) const;
  engine::Vec3 Vec3(const char* key, engine::Vec3 fallback) const;
  engine::Color Color(const char* key, const char* fallbackHex) const;
  std::string Text(const char* key, const std::string& fallback) const;
  TemplateValues Child(const char* key) const;
  const nlohmann::json& json() const { return values_; }

 private:
  void Report(const char* key, const char* wanted) const;

  nlohmann::json values_ = nlohmann::json::object();
  std::string source_;
};

// The object at `member` of a resource's JSON file; empty (and logged) when it cannot be read.
TemplateValues ReadTemplateValues(const std::string& resourcePath, const char* member);

}  // namespace content
