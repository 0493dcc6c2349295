#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// Draws an image's sprite as the game's flat icon: a tile in the kind's colour with a symbol of
// the font on it. The renderer knows no sprite pictures; the sprite name picks the look.
class IconView : public engine::Component {
 public:
  engine::Ref<engine::Image> tile;
  engine::Ref<engine::Text> symbol;
  // Pieces of the lock picture, shown for a lock sprite instead of the symbol.
  engine::Ref<engine::GameObject> lockPicture;

  struct Look {
    const char* symbol;
    engine::Color tile;
    engine::Color ink;
    bool lock = false;
  };
  // The look of a sprite, by keywords in its name ("spike", "saw", "lock", ...); unknown names
  // show their first letter on a grey tile.
  static Look LookOf(const std::string& sprite);

  void LateUpdate() override;
  void Refresh();

 private:
  std::string shown_ = "\x01";
};
