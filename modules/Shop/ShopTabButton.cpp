/*
 * Slides a tab between its resting and its selected place and hands presses to the controller. A
 * press calls ShopController::TabButton, which in turn calls ButtonActive on each live tab in its
 * list. Awake has to record initialPos before the first slide, since a deselected tab returns
 * there.
 */
#include "modules/Shop/ShopTabButton.h"

#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "modules/Shop/ShopController.h"

void ShopTabButton::Awake() {
  rectTransform = GetComponent<engine::RectTransform>();
  if (engine::RectTransform* rect = rectTransform.Get()) initialPos = rect->anchoredPosition3D();
  shopController = GetComponentInParent<ShopController>();
  image = GetComponent<engine::Image>();
  // Starts in the normal look until the controller selects a tab.
  if (engine::Image* look = image.Get()) look->SetSprite(buttonSprites[1]);
  if (auto* button = GetComponent<engine::Button>()) button->onClick().AddListener(*this, [this] { TabButtonListener(); });
}

void ShopTabButton::TabButtonListener() {
  // Searches again in case Awake found no controller above this tab.
  if (!shopController) shopController = GetComponentInParent<ShopController>();
  if (ShopController* controller = shopController.Get()) controller->TabButton(this, true);
}

void ShopTabButton::ButtonActive(bool isActive) {
  // Ends a slide still under way, so two tweens do not pull at one position; the new slide starts
  // from wherever the tab stands.
  engine::Tween::Kill(HashCode());
  if (engine::Image* look = image.Get()) look->SetSprite(buttonSprites[isActive ? 0 : 1]);
  engine::RectTransform* rect = rectTransform.Get();
  if (!rect) return;
  engine::Ref<engine::RectTransform> ref = rect;
  engine::Tween::To([ref] { return ref ? ref->anchoredPosition3D() : engine::Vec3{}; },
                    [ref](engine::Vec3 p) {
                      if (ref) ref->SetAnchoredPosition3D(p);
                    },
                    isActive ? activeAnchorPos : initialPos, kSlideDuration)
      .SetEase(engine::Ease::Linear)
      .SetUpdate(engine::UpdateMode::Unscaled)
      .SetId(HashCode())
      .SetLink(this);
}
