// The cross-promotion document as fetched, and the video addresses it names, resolved against
// the document's own address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "modules/CrossPromo/CrossPromoController.h"
#include "modules/CrossPromo/GameInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<GameList> list = GameList::Parse(input, error);
  if (!list && error.empty()) __builtin_trap();  // a refusal says why
  // "<document address>\0<video address>": any pair of texts resolves without fault.
  const size_t split = input.find('\0');
  const std::string documentUrl(input.substr(0, split == std::string_view::npos ? 0 : split));
  const std::string address(split == std::string_view::npos ? input : input.substr(split + 1));
  const std::string resolved = CrossPromoController::Resolve(documentUrl, address);
  // An address that names its own scheme is kept as it is.
  if (address.find("://") != std::string::npos && resolved != address) __builtin_trap();
  if (list)
    for (const GameInfo& game : list->games) (void)CrossPromoController::Resolve(documentUrl, game.videoURL);
  return 0;
}
