#include "framework/PlayButton/PlayButton.h"

#include "engine/core/game_object.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/TandrelManagers.h"

namespace Tandrel {

void PlayButton::Awake() { TandrelManagers::Instance()->Init(); }

void PlayButton::OnPointerDown(engine::PointerEventData&) { ButtonClick(); }

void PlayButton::ButtonClick() {
  PrefManager::SetByPass(false);
  // Hidden at once, so a second touch cannot start the game twice.
  gameObject().SetActive(false);
  GameManager* gm = GameManager::Instance();
  if (gm->GameStart) gm->GameStart();
}

}  // namespace Tandrel
