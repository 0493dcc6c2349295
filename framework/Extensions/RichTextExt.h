#pragma once
#include <concepts>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/math/vec.h"
#include "engine/time/sequence.h"

namespace TandrelExtension {

// A text component whose font size can be stepped.
template <class T>
concept FontSizedText = std::derived_from<T, engine::Component> && requires(T& text, const T& view, int size) {
  { view.fontSize() } -> std::convertible_to<int>;
  text.SetFontSize(size);
};

class RichTextExt {
 public:
  RichTextExt() = delete;

  // "<color=#RRGGBBAA>message</color>", each channel * 255, rounded and held within 0..255.
  static std::string RichColored(std::string_view message, engine::Color color);

  // Steps the font size by `increamentCount` once per physics step until it equals `size`, the first
  // check in the calling frame. Ends only on equality, so the step must point towards `size` and land
  // on it. Runs on the text component and stops with it.
  template <FontSizedText Text>
  static void DoFontSize(Text& text, int size, int increamentCount = 1) {
    engine::World::Current().sequences().Start(DoFontSizeIE(text, size, increamentCount), text.Id());
  }

  // The same sequence, not started.
  template <FontSizedText Text>
  static engine::Sequence DoFontSizeIE(Text& text, int size, int increamentCount = 1) {
    return FontSizeSteps<Text>(engine::Ref<Text>(text), size, increamentCount);
  }

 private:
  // Holds the text weakly: the sequence may start long after it was made.
  template <class Text>
  static engine::Sequence FontSizeSteps(engine::Ref<Text> text, int size, int increamentCount) {
    for (;;) {
      Text* target = text.Get();
      if (!target || target->fontSize() == size) co_return;
      target->SetFontSize(target->fontSize() + increamentCount);
      co_await engine::NextFixedStep{};
    }
  }
};

}  // namespace TandrelExtension
