#pragma once
// BuildingController: the build phase. It turns the chosen army's stored slot lists into the six slot
// buttons, keeps the selected unit type (or the delete tool) and the slots still usable, and shows only the
// slots the selected type can use.
//
// A stored slot value outside the army's unit types counts as an empty slot: its button is hidden and its
// type is never read.
#include <memory>
#include <vector>

#include "core/enums/global_enums.hpp"
#include "engine/content/asset.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiRect;
struct Sprite;
}  // namespace eng

namespace game {

class Army;
class BuildSlot;
class Ranks;

class BuildingController : public eng::Component {
 public:
  static inline eng::Ref<BuildingController> Instance;

  eng::Asset<Army> _Army;      // the chosen army
  eng::Asset<Ranks> _ActivRank;  // what a tap on a slot buys; none until a valid slot is selected
  std::vector<eng::Ref<eng::UiRect>> _MenuList;  // the six slot buttons
  std::shared_ptr<eng::Sprite> _BgImage;
  std::shared_ptr<eng::Sprite> _CoinIconGray;
  std::shared_ptr<eng::Sprite> _CoinIcon;
  std::shared_ptr<eng::Sprite> _ActivBgImage;  // kept for content
  bool _ActivBuild = true;                     // false: the delete tool is selected
  std::vector<eng::Ref<BuildSlot>> _BuildSlots;  // slots that can still be used
  eng::Ref<BuildSlot> _BuildSlotTankTemplate;
  eng::Ref<BuildSlot> _BuildSlotPlaneTemplate;
  GlobalEnums::TypeOfSpawnPoint _TypeOfSpawnPoint = GlobalEnums::TypeOfSpawnPoint::None;
  int _NumberingOfFlag = 0;  // kept for content

  static GlobalEnums::TypeOfSpawnPoint SpawnPointTypeOf(int rank);
  // The unit type at rank index `rank` of the army, or null outside its list.
  Ranks* RankAt(int rank) const;

  void SetDefaultUnitIndex0();
  void SpawnSlotSoldier(int pButtonIndex);
  void DeleteSoldier();
  void LoadIcons();
  void LateStart();
  void SelectUnitSpawnPoint(GlobalEnums::TypeOfSpawnPoint pType);
  void ResetBgImage();
  int ActivSlots() const;
  BuildSlot* CreateBuildSlot(const eng::Transform& pTransform, GlobalEnums::TypeOfSpawnPoint pTypeOfSpawnPoint);
  const std::vector<eng::Ref<BuildSlot>>& BuildSlots() const { return _BuildSlots; }

  void onCreate() override;
  void onStart() override;

  static void describe(eng::Binder<BuildingController>& b);

 private:
  void selectSlotButton(int index, bool announce);
  bool duplicate_ = false;
};

}  // namespace game
