/*
 * Keeps a label in step with the balance: Awake finds the label, subscribes to the hub's money
 * event and fills the text once without waiting for a change.
 */
#include "framework/MoneyDisplay/MoneyUIController.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

void MoneyUIController::Awake() {
  moneyText = GetComponentInChildren<engine::Text>(true);
  Tandrel::ActionManager::OnMoneyChanged.Add(this, &MoneyUIController::UpdateMoneyText);
  UpdateMoneyText();
}

void MoneyUIController::UpdateMoneyText() {
  if (engine::Text* text = moneyText.Get()) text->SetText("$" + std::to_string(Tandrel::PrefManager::GetMoney()));
}
