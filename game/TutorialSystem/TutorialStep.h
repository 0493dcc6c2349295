#pragma once
#include <cstdint>
#include <string>

enum class TutorialStep : int32_t { BuyStep = 0, LocateStep = 1, RotateStep = 2 };

struct TutorialStepMessage {
  TutorialStep Step = TutorialStep::BuyStep;
  // shown in the info box for that step
  std::string tutorialInfoMessage;
};
