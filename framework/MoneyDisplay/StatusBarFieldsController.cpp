/*
 * Registers at wake-up to answer the hub's place query; the first entry with the currency decides,
 * even when its reference is empty.
 */
#include "framework/MoneyDisplay/StatusBarFieldsController.h"

#include "framework/Scripts/ActionManager.h"

void StatusBarFieldsController::Awake() {
  Tandrel::ActionManager::GetCurrencyPlaceTR.Add(this, &StatusBarFieldsController::GetCurrencyPlaceTR);
}

engine::Transform* StatusBarFieldsController::GetCurrencyPlaceTR(CurrencyType cType) {
  for (const StatusBarField& field : statusBarFields)
    if (field.currencyType == cType) return field.fieldTR.Get();
  return nullptr;
}
