/*
 * Shows one toast at a time: Awake registers Message with the hook, and Message shows the panel
 * and starts CloseToastIE, which hides it after the hold time. They share toastCoroutine, through
 * which a new message cancels the previous countdown.
 */
#include "sdk/Startup/SDKToastMessage.h"

#include <nlohmann/json.hpp>

#include "engine/diagnostics/trace.h"
#include "engine/ui/rect_transform.h"
#include "sdk/Startup/SDKActions.h"

namespace Tandrel {

namespace {
engine::RectTransform* RectOf(engine::GameObject* go) { return go ? go->GetComponent<engine::RectTransform>() : nullptr; }
}  // namespace

void SDKToastMessage::Awake() {
  if (auto* rect = RectOf(toastMessageGO.Get())) defaultToastPos = rect->anchoredPosition3D();
  SDKActions::SDKToastMessage.Set(this, &SDKToastMessage::Message);
}

void SDKToastMessage::Message(const std::string& toastInfo) {
  if (engine::Trace::Enabled()) engine::Trace::Emit("toast", {{"text", toastInfo}});
  // Otherwise the earlier countdown would run on and hide the new message too soon.
  if (toastCoroutine) StopSequence(toastCoroutine);
  if (auto* text = toastMessageText.Get()) text->SetText(toastInfo);
  engine::GameObject* panel = toastMessageGO.Get();
  if (!panel) return;
  if (auto* rect = RectOf(panel)) rect->SetAnchoredPosition3D(defaultToastPos);
  panel->SetActive(true);
  toastCoroutine = StartSequence(CloseToastIE());
}

engine::Sequence SDKToastMessage::CloseToastIE() {
  co_await engine::WaitRealSeconds{HOLD_SECONDS};
  if (engine::GameObject* panel = toastMessageGO.Get()) panel->SetActive(false);
  // Forgets the ended sequence, so the next Message has nothing to stop.
  toastCoroutine = {};
}

}  // namespace Tandrel
