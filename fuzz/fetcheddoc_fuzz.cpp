// Documents as the game fetches them from a server: the remote configuration (bounded while it is
// parsed, then turned into key/value texts) and the video clips of the cross-promotion card.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/http/bounded_json.h"
#include "services/remote_config/remote_config_service.h"
#include "services/video/VideoClip.h"

using services::RemoteConfigService;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  RemoteConfigService::Values values;
  std::string why;
  if (RemoteConfigService::ParseDocument(input, values, why)) {
    if (values.size() > RemoteConfigService::kMaxKeys) __builtin_trap();
    std::set<std::string_view> keys;
    for (const auto& [key, value] : values)
      if (!keys.insert(key).second) __builtin_trap();  // each key once
  } else if (why.empty() || !values.empty()) {
    __builtin_trap();  // a refusal always says why and leaves nothing behind
  }

  // Small bounds, so that the fuzzer reaches each of them with short inputs.
  const services::JsonLimits tight{64, 3, 4};
  nlohmann::json doc;
  if (services::ParseBoundedJson(input, tight, doc, why)) {
    if (input.size() > tight.maxBytes) __builtin_trap();
    (void)doc.dump();
  } else if (!doc.is_null()) {
    __builtin_trap();
  }

  std::string error;
  if (std::optional<services::VideoClip> clip = services::VideoClip::Parse(input, error)) {
    if (clip->frames.empty() || clip->frames.size() > static_cast<size_t>(services::VideoClip::kMaxFrames)) __builtin_trap();
    for (const auto& frame : clip->frames)
      if (frame.size() != static_cast<size_t>(clip->width) * static_cast<size_t>(clip->height)) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
