#pragma once
// Ranks: the content record of one unit type of one army: its price, the AI and first-person templates,
// base health and damage with their upgrade bonuses, and the texts and pictures the menus show. Shared for
// the run: every unit of the type points at the same record.
#include <memory>
#include <string>

#include "core/enums/global_enums.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
struct Sprite;
}  // namespace eng

namespace game {

class LocalizationText;
class SoldierWW1;
class SoldierWW1_FPS;

class Ranks {
 public:
  std::string _Name;
  int _RecruitmentPrice = 0;                    // build-phase price
  eng::Ref<SoldierWW1> _TemplateSoldiersRank;   // the AI unit
  eng::Ref<SoldierWW1_FPS> _TemplateForFPS;     // the body when the player takes the unit over
  GlobalEnums::Rank _Rank = GlobalEnums::Rank::Infantryman;  // also the index in the army's list
  int _Health = 0;
  int _Damage = 0;
  int _HealthBonusPerLevel = 10;  // per upgrade level above 1
  int _DamageBonusPerLevel = 5;
  std::string _Benefits;
  std::shared_ptr<eng::Sprite> _LightboxViewImage;
  std::shared_ptr<eng::Sprite> _SmallIcon;
  eng::Ref<LocalizationText> _LocalizedNameText;
  eng::Ref<LocalizationText> _LocalizedBenefitsText;

  static void describe(eng::Binder<Ranks>& b);
};

}  // namespace game
