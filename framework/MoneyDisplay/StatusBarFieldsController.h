#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "framework/Scripts/Enums.h"

struct StatusBarField {
  CurrencyType currencyType = CurrencyType::Gold;
  // that currency's counter: where flying coins land
  engine::Ref<engine::Transform> fieldTR;
};

// The status bar's counters, found by currency through the hub query GetCurrencyPlaceTR.
class StatusBarFieldsController : public engine::Component {
 public:
  std::vector<StatusBarField> statusBarFields;

  void Awake() override;
  // None when no field has that currency.
  engine::Transform* GetCurrencyPlaceTR(CurrencyType cType);
};
