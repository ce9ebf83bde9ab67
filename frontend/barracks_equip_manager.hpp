#pragma once
// BarracksEquipManager: the equip screen. A slot press puts the selected unit type into that slot (u + 1,
// saved at once) and plays a short animation: the big button flies to the slot and shrinks while the slot's
// picture, its price text and the disappearing image fade out; the screen closes by itself after 1.4 s.
// Slot presses during the animation are ignored, and every opening starts idle and opaque.
#include <memory>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiGroup;
class UiImage;
class UiText;
struct Sprite;
}  // namespace eng

namespace game {

class BarracksMenuController;

class BarracksEquipManager : public eng::Component {
 public:
  static constexpr int kSlots = 6;
  static constexpr int kPriceTextGroups = 7;
  static constexpr float kExitDelay = 1.4f;

  eng::Ref<BarracksMenuController> _BarracksMenuController;
  std::vector<eng::Ref<eng::UiImage>> _ButtonImages;
  eng::Ref<eng::UiImage> _SelectedUnitButtonImage;
  eng::Ref<eng::UiText> _SelectedUnitPriceText;
  eng::Ref<eng::UiText> _SelectedUnitNameText;
  std::vector<eng::Ref<eng::UiText>> _PriceTexts;
  std::vector<eng::Ref<eng::UiText>> _UnitNameTexts;
  std::vector<eng::Ref<eng::UiGroup>> _PriceTextCanvasGroups = std::vector<eng::Ref<eng::UiGroup>>(kPriceTextGroups);
  std::shared_ptr<eng::Sprite> _EmptySprite;
  bool _SomeUnitButtonPressed = false;
  eng::Vec3 _SelectedButtonDestination{0, 0, 0};
  eng::Vec3 _SelectedButtonStartScale{1, 1, 1};
  eng::Ref<eng::Object> _SelectedButtonStartPosition;  // its transform marks the start
  eng::Ref<eng::UiGroup> _DissapearCanvasGroup;
  eng::Ref<eng::UiImage> _DissapearButtonImage;
  int _ButtonPressedIndex = 0;

  void UpdateButtons();
  // k is the slot number, 1 to 6; another number is ignored with a warning.
  void EquipUnitToButton(int k);
  void InvokeExitEquipping();

  void onEnable() override;
  void onFrame() override;

  static void describe(eng::Binder<BarracksEquipManager>& b);
};

}  // namespace game
