#pragma once
// The barracks' unlock purchase: the lock cover on a unit button opens the popup (only when the gold
// suffices; otherwise a pop is all that happens), the popup shows the unit type and its price, and the
// confirm re-checks the gold, unlocks and pays, and saves in every case before closing. Covers remove
// themselves once their unit type is unlocked.
#include <array>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

class BarracksMenuController;

class BuyingPopupController : public eng::Component {
 public:
  static constexpr int kReturnPanel = 0;
  static constexpr int kPopupPanel = 2;

  std::vector<eng::Ref<eng::Object>> _MenuTransforms;  // 0 the barracks panel, 2 the buy popup
  int _UnitBuyingIndex = -1;
  std::vector<int> _UnitPrices{0, 0, 0, 0, 500, 1000, 3000, 5000};  // only these unit types can be bought

  // A unit type without a price is not buyable: logged, nothing else happens.
  void OpenBuyPopup(int u);
  void PressYesBuyPopup();
  void PressNoBuyPopup();
  void CloseAllMenus();
  int GetBuyingUnitIndex() const { return _UnitBuyingIndex; }

  // The price of u; false when u has none.
  bool priceOf(int u, int& price) const;

  static void describe(eng::Binder<BuyingPopupController>& b);

 private:
  void showPanel(int i);
};

class BuyUnitPopupOnEnable : public eng::Component {
 public:
  eng::Ref<BarracksMenuController> _BarracksMenuController;
  eng::Ref<BuyingPopupController> _BuyingPopupController;
  eng::Ref<eng::UiText> _CostText;
  eng::Ref<eng::UiText> _UnitNameText;
  eng::Ref<eng::UiText> _BenefitsText;
  eng::Ref<eng::UiImage> _UnitImage;

  void onEnable() override;
  void onDisable() override;

  static void describe(eng::Binder<BuyUnitPopupOnEnable>& b);
};

// On the lock cover of one unit button.
class LockedButtonCheck : public eng::Component {
 public:
  static constexpr float kFirstCheck = 0.05f;
  static constexpr float kCheckEvery = 0.2f;

  int _ButtonIndex = 0;

  void UpdateButton();

  void onEnable() override;
  void onStart() override;

  static void describe(eng::Binder<LockedButtonCheck>& b);
};

}  // namespace game
