#pragma once
#include <map>
#include <string>

#include "content/ui/ui_kit.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/Localization/TextName.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace content::modules {

// A label that shows a text of the active language and follows it.
engine::Text& LocalLabel(engine::RectTransform& rect, Tandrel::TextName text, int size, engine::Color color,
                         bool bold = true, engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
engine::Text& LocalLabelIn(engine::Transform& parent, const std::string& name, Tandrel::TextName text, int size,
                           engine::Color color, bool bold = true);

// Keeps an existing label on a text of the active language, written into `format` ("\u25B6 {0}").
void FollowLanguage(engine::Text& label, Tandrel::TextName text, const std::string& format = {});

// The renderer draws no sprite pictures: the sprite name of an image picks its colour and, on a
// label over it, a symbol of the font.
class SpriteLook : public engine::Component {
 public:
  struct Look {
    engine::Color color;
    std::string glyph;
  };
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Text> glyph;
  std::map<std::string, Look, std::less<>> looks;

  void LateUpdate() override;

 private:
  std::string shown_ = "\x01";
};

// The short money format of the game (1.5K).
std::string ShortNumber(int value);

}  // namespace content::modules
