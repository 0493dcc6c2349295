#include "modules/CrossPromo/GameInfo.h"

#include <nlohmann/json.hpp>

#include "services/http/bounded_json.h"

namespace {
// A list of the studio's games is small and flat; anything past these is not one, and a document
// of nested brackets would otherwise be built whole (gigabytes from the download limit).
constexpr services::JsonLimits kListLimits{.maxBytes = 1u << 20, .maxDepth = 4, .maxMembers = 256};

std::string Member(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

std::optional<GameList> GameList::Parse(std::string_view text, std::string& error) {
  nlohmann::json json;
  std::string why;
  if (!services::ParseBoundedJson(text, kListLimits, json, why)) {
    error = "the document is " + why;
    return std::nullopt;
  }
  auto games = json.is_object() ? json.find("games") : json.end();
  if (!json.is_object() || games == json.end() || !games->is_array()) {
    error = "the document has no \"games\" list";
    return std::nullopt;
  }
  GameList list;
  for (const nlohmann::json& game : *games) {
    if (!game.is_object()) {
      list.games.emplace_back();  // keeps the funnel's indices pointing at the right games
      continue;
    }
    list.games.push_back({Member(game, "gameName"), Member(game, "videoURL"), Member(game, "playStoreLink"),
                          Member(game, "appStoreLink")});
  }
  return list;
}
