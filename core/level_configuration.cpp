/*
 * Gives the level record its content names: one function registers the words for the nested
 * enumerations, the other binds each field to a string key. The filled records sit in LevelSetup's
 * list, where the one with the wanted name is applied. LevelSetup also copies the weather
 * enumerations into SavedValues as plain integers, so their numeric values matter as much as their
 * names.
 */
#include "core/level_configuration.hpp"

#include "core/enemy_battle_comand.hpp"
#include "engine/content/binder.hpp"

namespace game {

void LevelConfiguration::registerNames() {
  using L = LevelConfiguration;
  // LevelWeatherManager switches on these values as integers through constants of its own, so
  // renumbering Daytime means changing those too. Night, for example, is stored as 1 and compared
  // with kNight.
  eng::registerEnum<L::Daytime>("LevelConfiguration.Daytime", {{"Afternoon", L::Daytime::Afternoon},
                                                                {"Night", L::Daytime::Night},
                                                                {"Evening", L::Daytime::Evening},
                                                                {"Morning", L::Daytime::Morning}});
  // Rain, Fog and Snow share the words None to High; the type name in front keeps the three sets
  // apart.
  eng::registerEnum<L::Rain>("LevelConfiguration.Rain", {{"None", L::Rain::None},
                                                          {"Low", L::Rain::Low},
                                                          {"Medium", L::Rain::Medium},
                                                          {"High", L::Rain::High}});
  eng::registerEnum<L::Fog>("LevelConfiguration.Fog",
                            {{"None", L::Fog::None}, {"Low", L::Fog::Low}, {"Medium", L::Fog::Medium}, {"High", L::Fog::High}});
  // The numbers double as intensity levels: Medium is stored as 2, which is entry 1 of a weather
  // object list.
  eng::registerEnum<L::Snow>("LevelConfiguration.Snow", {{"None", L::Snow::None},
                                                          {"Low", L::Snow::Low},
                                                          {"Medium", L::Snow::Medium},
                                                          {"High", L::Snow::High}});
}

void LevelConfiguration::describe(eng::Binder<LevelConfiguration>& b) {
  using L = LevelConfiguration;
  // There is no base call because the record is a plain class and not a component. The keys are
  // separate string literals, so renaming a C++ member does not rename its key.
  b.field("_NameOfLevel", &L::_NameOfLevel)
      .field("_NumberOfLevel", &L::_NumberOfLevel)
      .field("_LevelMoneyBudget", &L::_LevelMoneyBudget)
      .field("_LevelMoneyBudgetGerOverride", &L::_LevelMoneyBudgetGerOverride)
      .field("_CameraPosition", &L::_CameraPosition)
      .field("_CameraPositionGerOverride", &L::_CameraPositionGerOverride)
      .field("_ObjectToShow", &L::_ObjectToShow)
      .field("_ObjectToShowGerOverride", &L::_ObjectToShowGerOverride)
      .field("_TimeToEnemyAttack", &L::_TimeToEnemyAttack)
      .field("_EnemyCommand", &L::_EnemyCommand)
      .field("_EnemyBattleComand", &L::_EnemyBattleComand)
      .field("_LeftCameraLimit", &L::_LeftCameraLimit)
      .field("_RightCameraLimit", &L::_RightCameraLimit)
      .field("_LeftCameraLimitGERMAN", &L::_LeftCameraLimitGERMAN)
      .field("_RightCameraLimitGERMAN", &L::_RightCameraLimitGERMAN)
      .field("_NextScene", &L::_NextScene)
      .field("_NextLevel", &L::_NextLevel)
      .field("_OppositeDirection", &L::_OppositeDirection)
      .field("_LevelBloomColor", &L::_LevelBloomColor)
      .field("_FogColor", &L::_FogColor)
      .field("_FogDensity", &L::_FogDensity)
      .field("_BloomAmount", &L::_BloomAmount)
      .field("_Daytime", &L::_Daytime)
      .field("_Rain", &L::_Rain)
      .field("_Fog", &L::_Fog)
      .field("_Snow", &L::_Snow)
      .field("_3starMaxDeaths", &L::_3starMaxDeaths)
      .field("_2starMaxDeaths", &L::_2starMaxDeaths)
      .field("_OverrideImpostorColor", &L::_OverrideImpostorColor)
      .field("_OverridenImpostorColor", &L::_OverridenImpostorColor)
      .field("_PlayEpicLevelMusic", &L::_PlayEpicLevelMusic)
      .field("_XpReward", &L::_XpReward);
}

}  // namespace game
