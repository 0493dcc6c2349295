/*
 * Turns a configuration into JSON text and back. FromJson is lenient about the tag but strict
 * about the entries, and fills a local object, so a throw never hands the caller a half-read
 * configuration.
 */
#include "sdk/RemoteConfig/RemoteParameters.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Tandrel {

std::string RemoteParameters::ToJson() const {
  // Made an array explicitly: with no parameters a default value would be written as null, which
  // FromJson refuses as not a list.
  nlohmann::ordered_json params = nlohmann::ordered_json::array();
  for (const RemoteKey& k : remoteParams) params.push_back({{"key", k.key}, {"value", k.value}});
  nlohmann::ordered_json doc;
  doc["tag"] = tag;
  doc["remoteParams"] = std::move(params);
  return doc.dump(4);
}

RemoteParameters RemoteParameters::FromJson(const std::string& text) {
  // Malformed text throws the library's own parse_error, which is not a std::runtime_error;
  // catching std::exception covers both.
  nlohmann::json doc = nlohmann::json::parse(text);
  if (!doc.is_object()) throw std::runtime_error("the remote parameters are not a JSON object");
  RemoteParameters out;
  if (auto tag = doc.find("tag"); tag != doc.end() && tag->is_string()) out.tag = tag->get<std::string>();
  auto params = doc.find("remoteParams");
  if (params == doc.end()) return out;
  if (!params->is_array()) throw std::runtime_error("\"remoteParams\" is not a list");
  for (const auto& entry : *params) {
    if (!entry.is_object()) throw std::runtime_error("a remote parameter is not an object");
    auto key = entry.find("key");
    auto value = entry.find("value");
    if (key == entry.end() || !key->is_string()) throw std::runtime_error("a remote parameter has no text key");
    // Values must be JSON strings: "5" passes, a bare 5 throws.
    if (value == entry.end() || !value->is_string())
      throw std::runtime_error("the remote parameter \"" + key->get<std::string>() + "\" has no text value");
    out.remoteParams.push_back({key->get<std::string>(), value->get<std::string>()});
  }
  return out;
}

}  // namespace Tandrel
