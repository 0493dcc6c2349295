/*
 * Converts a remote configuration to JSON text and back. Both directions spell out the same member
 * names, so a change to one has to be made in the other. Reading is all or nothing: one malformed
 * entry throws and the caller gets no partial list.
 */
#include "sdk/RemoteConfig/RemoteParameters.h"

#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "services/http/bounded_json.h"
#include "services/remote_config/remote_config_service.h"

namespace Tandrel {

std::string RemoteParameters::ToJson() const {
  nlohmann::ordered_json params = nlohmann::ordered_json::array();
  for (const RemoteKey& k : remoteParams) params.push_back({{"key", k.key}, {"value", k.value}});
  nlohmann::ordered_json doc;
  doc["tag"] = tag;
  doc["remoteParams"] = std::move(params);
  // Invalid UTF-8 in a key or value is written as replacement characters; with the library's
  // default handler dump would throw.
  return doc.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

RemoteParameters RemoteParameters::FromJson(const std::string& text) {
  // The file's size is bounded by its reader; its shape is {"remoteParams": [{"key", "value"}]}, one
  // entry per key the service may deliver.
  const services::JsonLimits limits{std::numeric_limits<std::size_t>::max(), 8,
                                    services::RemoteConfigService::kMaxKeys};
  nlohmann::json doc;
  std::string why;
  if (!services::ParseBoundedJson(text, limits, doc, why)) throw std::runtime_error("the text is " + why);
  if (!doc.is_object()) throw std::runtime_error("the remote parameters are not a JSON object");
  RemoteParameters out;
  // A tag that is absent or not text leaves the default NO_TAG in place instead of throwing.
  if (auto tag = doc.find("tag"); tag != doc.end() && tag->is_string()) out.tag = tag->get<std::string>();
  auto params = doc.find("remoteParams");
  // The text {} is therefore accepted and gives an empty list, with which QuarnRemoteConfig
  // empties its store.
  if (params == doc.end()) return out;
  if (!params->is_array()) throw std::runtime_error("\"remoteParams\" is not a list");
  for (const auto& entry : *params) {
    if (!entry.is_object()) throw std::runtime_error("a remote parameter is not an object");
    auto key = entry.find("key");
    auto value = entry.find("value");
    if (key == entry.end() || !key->is_string()) throw std::runtime_error("a remote parameter has no text key");
    if (value == entry.end() || !value->is_string())
      throw std::runtime_error("the remote parameter \"" + key->get<std::string>() + "\" has no text value");
    out.remoteParams.push_back({key->get<std::string>(), value->get<std::string>()});
  }
  return out;
}

}  // namespace Tandrel
