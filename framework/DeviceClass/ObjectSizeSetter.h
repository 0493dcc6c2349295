#pragma once
#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace Tandrel {

enum class SizeSetterType : int { UI = 0, World = 1 };

// One position and scale per device class, applied for the device in hand.
class ObjectSizeSetter : public engine::Component {
 public:
  SizeSetterType sizeSetterType = SizeSetterType::UI;
  engine::Vec3 lowPhonePos, highPhonePos, iPadPos;
  engine::Vec3 lowPhoneScale{1, 1, 1}, highPhoneScale{1, 1, 1}, iPadScale{1, 1, 1};
  bool setOnStart = true;

  void Awake() override;
  void SetSize();

 private:
  void SetUISize();
  void SetWorldSize();
  // The set for this device: tablet first, then a tall phone, else a low phone.
  void ChooseSet(engine::Vec3& position, engine::Vec3& scale) const;
};

}  // namespace Tandrel
