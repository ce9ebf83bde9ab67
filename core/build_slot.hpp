#pragma once
// BuildSlot: a placement spot of the build phase (an infantry flag, a tank pad or a plane pad). A tap buys
// the selected unit type there. While enabled it keeps its tap collider in step with the delete tool every
// 0.6 s, and an infantry flag keeps its officer badge current every 0.65 s; one chain of each per slot, so a
// re-enable replaces the pending one.
#include <string>
#include <vector>

#include "core/enums/global_enums.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/ui/collider_pointer.hpp"

namespace eng {
template <class T>
class Binder;
class Collider;
class SpriteRenderer;
class UiText;
}  // namespace eng

namespace game {

class SoldierWW1;

class BuildSlot : public eng::Component, public eng::ColliderPointerHandler {
 public:
  eng::Ref<eng::SpriteRenderer> _SpriteRenderer;
  bool _MassSpawnPoint = false;  // usable any number of times
  GlobalEnums::TypeOfSpawnPoint _Type = GlobalEnums::TypeOfSpawnPoint::None;
  std::vector<eng::Ref<SoldierWW1>> _SoldierUnderFlag;  // units bought here
  eng::Color _StartColor{1, 1, 1, 1};                   // the sprite's colour when last enabled
  eng::Color _ActiveColor{0, 1, 0, 1};
  eng::Ref<eng::Collider> _SpawnPointTriggerCollider;
  bool _IsGasMaskedFlag = false;
  eng::Ref<eng::Object> _GasMaskEquippedOnFlagSign;  // kept for content
  eng::Ref<eng::Object> _HpDmgBuffVisual;
  eng::Ref<eng::UiText> _HpBuffText;
  eng::Ref<eng::UiText> _DmgBuffText;
  eng::Ref<eng::Object> _SingleGrenadeBuff;
  eng::Ref<eng::Object> _DoubleGrenadeBuff;

  // Buys one unit of the selected type here.
  void CreateSoldier();
  // The tap collider is on unless the delete tool is selected, so that its taps reach the units here.
  void UpdateBuildSlotCollider();
  void UpdateOfficerStatus();
  void UpdateSoldierGasMasks();

  void onEnable() override;
  void onFrame() override;
  void onPointerEnter() override;
  void onPointerExit() override;
  void onPointerPress() override;
  void onPointerRelease() override;

  static void describe(eng::Binder<BuildSlot>& b);

 private:
  void setSpriteColor(const eng::Color& color);
};

}  // namespace game
