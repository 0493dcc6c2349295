/*
 * Gives an object the position and scale meant for the device in hand, during Awake if setOnStart
 * is set, or when SetSize is called. ChooseSet picks the pair and the UI or world setter applies
 * it.
 */
#include "framework/DeviceClass/ObjectSizeSetter.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "framework/Scripts/Managers/SystemControlManager.h"
#include "framework/Scripts/TandrelManagers.h"

namespace Tandrel {

void ObjectSizeSetter::Awake() {
  if (setOnStart) SetSize();
}

void ObjectSizeSetter::SetSize() {
  if (sizeSetterType == SizeSetterType::World) SetWorldSize();
  else SetUISize();
}

void ObjectSizeSetter::ChooseSet(engine::Vec3& position, engine::Vec3& scale) const {
  SystemControlManager* systemControlManager = TandrelManagers::Instance()->SystemControlManager();
  // Without the asset the questions still have answers: they only read the screen.
  SystemControlManager fallback;
  const SystemControlManager& device = systemControlManager ? *systemControlManager : fallback;
  if (device.IsIpad()) {
    position = iPadPos;
    scale = iPadScale;
  } else if (device.AboveIphone8()) {
    position = highPhonePos;
    scale = highPhoneScale;
  } else {
    position = lowPhonePos;
    scale = lowPhoneScale;
  }
}

void ObjectSizeSetter::SetUISize() {
  engine::Vec3 position, scale;
  ChooseSet(position, scale);
  // Without a RectTransform the position is dropped and only the scale applies.
  if (auto* rect = GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition3D(position);
  transform().SetLocalScale(scale);
}

void ObjectSizeSetter::SetWorldSize() {
  engine::Vec3 position, scale;
  ChooseSet(position, scale);
  transform().SetPosition(position);
  // The scale is local even here, so a scaled parent still affects the final size.
  transform().SetLocalScale(scale);
}

}  // namespace Tandrel
