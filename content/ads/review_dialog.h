#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class World;
}  // namespace engine

namespace content {

// The platform's rating dialog as a phone shows it over the game: a title, five stars and "not
// now". It is up while the review stand-in has a launched flow waiting for the player's answer;
// a star or "not now" answers it.
class ReviewDialogView : public engine::Component {
 public:
  engine::Ref<engine::GameObject> dialog;

  void LateUpdate() override;
  // The player's answer: 1..5 stars, 0 for "not now".
  void Answer(int stars);
  bool IsShowing() const;
};

// On a canvas of its own, over everything else of the game scene.
void BuildReviewDialog(engine::World& world);

}  // namespace content
