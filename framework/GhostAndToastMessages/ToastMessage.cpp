/*
 * Shows one notice at a time on a shared panel: Message sets the text, puts the panel back at its
 * resting place and tweens it upward, and the end of that tween starts CloseToastIE, which waits
 * and hides the panel. Awake has to run first, because it records the resting position that each
 * toast starts from and hooks Message to the ShowToastMessage event.
 */
#include "framework/GhostAndToastMessages/ToastMessage.h"

#include <nlohmann/json.hpp>

#include "engine/diagnostics/trace.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "framework/Scripts/ActionManager.h"

namespace Tandrel {

namespace {
engine::RectTransform* RectOf(engine::GameObject* go) { return go ? go->GetComponent<engine::RectTransform>() : nullptr; }
}  // namespace

void ToastMessage::Awake() {
  if (auto* rect = RectOf(toastMessageGO.Get())) defaultToastPos = rect->anchoredPosition3D();
  ActionManager::ShowToastMessage.Add(this, &ToastMessage::Message);
}

void ToastMessage::Message(const std::string& toastInfo) {
  if (engine::Trace::Enabled()) engine::Trace::Emit("toast", {{"text", toastInfo}});
  engine::GameObject* panel = toastMessageGO.Get();
  // The toast on screen may be rising or holding, so both are stopped; a hold left running would
  // hide the new toast too early.
  if (panel) engine::Tween::Kill(panel->HashCode());
  if (toastCoroutine) {
    StopSequence(toastCoroutine);
    toastCoroutine = {};
  }
  if (auto* text = toastMessageText.Get()) text->SetText(toastInfo);
  engine::RectTransform* rect = RectOf(panel);
  if (!panel || !rect) return;
  rect->SetAnchoredPosition3D(defaultToastPos);
  panel->SetActive(true);
  engine::Ref<engine::RectTransform> target(rect);
  engine::Ref<ToastMessage> self(this);
  engine::Vec3 start = defaultToastPos;
  // Only y moves: from a resting y of 100 the panel goes to 300.
  engine::Tween::FromTo(
      [target, start](float y) {
        if (auto* r = target.Get()) r->SetAnchoredPosition3D({start.x, y, start.z});
      },
      start.y, start.y + RISE_DISTANCE, RISE_SECONDS)
      .SetEase(engine::Ease::Linear)
      .SetUpdate(engine::UpdateMode::Unscaled)
      .SetId(panel->HashCode())
      .SetLink(panel)
      .OnComplete([self] {
        if (ToastMessage* toast = self.Get(); toast && toast->isActiveAndEnabled())
          toast->toastCoroutine = toast->StartSequence(toast->CloseToastIE());
      });
}

engine::Sequence ToastMessage::CloseToastIE() {
  co_await engine::WaitRealSeconds{HOLD_SECONDS};
  if (engine::GameObject* panel = toastMessageGO.Get()) panel->SetActive(false);
  // Cleared so that the next Message does not try to stop a sequence that has run out.
  toastCoroutine = {};
}

}  // namespace Tandrel
