/*
 * Turns the text of the promotion document into game records; a refusal comes back as an empty
 * optional with its reason in error.
 */
#include "modules/CrossPromo/GameInfo.h"

#include <nlohmann/json.hpp>

namespace {
std::string Member(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

std::optional<GameList> GameList::Parse(std::string_view text, std::string& error) {
  // The false argument turns exceptions off, so broken text gives a discarded value for the next
  // check to catch.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    error = "the document is not JSON";
    return std::nullopt;
  }
  auto games = json.is_object() ? json.find("games") : json.end();
  // The object test comes first, so the iterator is dereferenced only when "games" was found in an
  // object.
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
