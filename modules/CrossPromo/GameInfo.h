#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One promoted game; the field names are the document's member names.
struct GameInfo {
  std::string gameName;
  std::string videoURL;
  std::string playStoreLink;
  // Read from the document, not used.
  std::string appStoreLink;
  bool operator==(const GameInfo&) const = default;
};

// The cross-promotion document: {"games": [GameInfo, ...]} in document order.
struct GameList {
  std::vector<GameInfo> games;

  // None with the reason when the text is not JSON, not an object, or has no "games" list.
  // Members the records do not name are ignored; a member that is no text reads as empty.
  static std::optional<GameList> Parse(std::string_view text, std::string& error);
};
