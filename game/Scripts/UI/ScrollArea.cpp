/*
 * Shows the hidden button panel when the game starts and initialises the buttons that Start
 * collected, so Start has to run before the GameStart event.
 */
#include "game/Scripts/UI/ScrollArea.h"

#include "engine/tween/tween.h"
#include "framework/Scripts/GameManager.h"
#include "game/Scripts/UI/ObstacleButton.h"

void ScrollArea::Awake() { Tandrel::GameManager::Instance()->GameStart.Add(this, &ScrollArea::OnGameStart); }

void ScrollArea::Start() {
  obstacleButtons.clear();
  for (ObstacleButton* b : GetComponentsInChildren<ObstacleButton>(true)) obstacleButtons.emplace_back(b);
  if (engine::GameObject* v = visual.Get()) v->SetActive(false);
}

void ScrollArea::OnGameStart() {
  if (engine::GameObject* v = visual.Get()) v->SetActive(true);
  for (auto& b : obstacleButtons)
    if (ObstacleButton* button = b.Get()) button->Init();
  pulse_.Kill();
  const engine::Vec3 scale = transform().localScale();
  // Two yoyo loops shrink the panel to nine tenths and bring it back, 0.2 seconds in all, on
  // unscaled time.
  pulse_ = engine::Tween::Scale(transform(), scale * 0.9f, 0.1f)
               .SetLoops(2, engine::LoopType::Yoyo)
               .SetUpdate(engine::UpdateMode::Unscaled);
}
