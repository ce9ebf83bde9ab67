/*
 * Tells the binder which fields make up a unit type's record, from price and templates to bonuses,
 * texts and pictures.
 */
#include "core/ranks.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"
#include "frontend/localization_text.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {

// No base is named because the record is not a component. A member added to the class stays
// unknown to the binder until it gets an entry here.
void Ranks::describe(eng::Binder<Ranks>& b) {
  b.field("_Name", &Ranks::_Name)
      .field("_RecruitmentPrice", &Ranks::_RecruitmentPrice)
      .field("_TemplateSoldiersRank", &Ranks::_TemplateSoldiersRank)
      .field("_TemplateForFPS", &Ranks::_TemplateForFPS)
      .field("_Rank", &Ranks::_Rank)
      .field("_Health", &Ranks::_Health)
      .field("_Damage", &Ranks::_Damage)
      .field("_HealthBonusPerLevel", &Ranks::_HealthBonusPerLevel)
      .field("_DamageBonusPerLevel", &Ranks::_DamageBonusPerLevel)
      .field("_Benefits", &Ranks::_Benefits)
      .field("_LightboxViewImage", &Ranks::_LightboxViewImage)
      .field("_SmallIcon", &Ranks::_SmallIcon)
      .field("_LocalizedNameText", &Ranks::_LocalizedNameText)
      .field("_LocalizedBenefitsText", &Ranks::_LocalizedBenefitsText);
}

}  // namespace game
