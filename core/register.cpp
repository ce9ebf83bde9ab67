// Registers this folder's component and record types with the engine's type registry.
#include "core/activate_object.hpp"
#include "core/animation_water.hpp"
#include "core/army.hpp"
#include "core/army_icons.hpp"
#include "core/array_modifier.hpp"
#include "core/battle_commands.hpp"
#include "core/battle_commands_ally.hpp"
#include "core/battle_commands_enemy.hpp"
#include "core/briefing_edit_updater.hpp"
#include "core/briefing_text_fader.hpp"
#include "core/build_array.hpp"
#include "core/build_enemy_formation.hpp"
#include "core/build_slot.hpp"
#include "core/building_controller.hpp"
#include "core/button_conditional_formating.hpp"
#include "core/chapter_conditionable.hpp"
#include "core/cutscene_activator.hpp"
#include "core/cutscene_skipper.hpp"
#include "core/cutscener.hpp"
#include "core/deactivate_by_games_won.hpp"
#include "core/destroy_object.hpp"
#include "core/enemy_battle_comand.hpp"
#include "core/enums/global_enums.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/info_box.hpp"
#include "core/info_controller.hpp"
#include "core/level_configuration.hpp"
#include "core/level_setup.hpp"
#include "core/level_weather_manager.hpp"
#include "core/lobby_controller.hpp"
#include "core/lobby_fade_press.hpp"
#include "core/long_click_button.hpp"
#include "core/material_color_manager.hpp"
#include "core/material_switcher.hpp"
#include "core/mode_manager.hpp"
#include "core/money_manager.hpp"
#include "core/money_text_update.hpp"
#include "core/move_between_positions.hpp"
#include "core/pause_controller.hpp"
#include "core/rain_template_activator.hpp"
#include "core/ranks.hpp"
#include "core/ranks_avatars_list.hpp"
#include "core/scenes_controller.hpp"
#include "core/settings.hpp"
#include "core/simple_motions.hpp"
#include "core/snowy_map_material.hpp"
#include "core/sprite_renderer_color_fade.hpp"
#include "core/side_flag.hpp"
#include "core/strategy_marker.hpp"
#include "core/tutorial_controller.hpp"
#include "core/unit_type_records.hpp"
#include "core/update_post_processing.hpp"
#include "core/victory_rating_activator.hpp"
#include "core/voiceover_manager.hpp"
#include "core/water_check.hpp"
#include "core/water_tiling_from_scale.hpp"
#include "core/win_loss_checker.hpp"
#include "engine/anim/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/register.hpp"
#include "units/initial_player_stats.hpp"

namespace game {

// Runs straight through with no branches and returns nothing, so each type and name table below is
// registered by a single call. Each registerType line pairs a C++ class with a text name and needs
// the full class definition, which is why the headers above are included. A new class needs both
// its include and a line in the group that fits it.
void registerCoreTypes() {
  // The lobby's fade is an animator; its content cannot load without the engine's animation classes.
  eng::registerAnimationTypes();

  // The text is a separate literal, not derived from the class. Renaming the C++ class leaves the
  // registered name as it was, while editing the text changes the name that content has to use.
  eng::registerType<LobbyController>("LobbyController");
  eng::registerType<LobbyFadePress>("LobbyFadePress");
  eng::registerType<Settings>("Settings");
  eng::registerType<UpdatePostProcessing>("UpdatePostProcessing");
  eng::registerType<LevelSetup>("LevelSetup");

  // The hub, scene flow, pause and info boxes, and the classes the hub's fields name. Battle scenes are
  // widgets and one-shot sounds too.
  eng::registerUiTypes();
  // Engine classes come in through the engine's own grouped functions, while the game's classes
  // are listed one by one.
  eng::registerAudioTypes();
  // GlobalEnums has no registerType line of its own: it supplies enum types that several classes
  // share, such as the Faction in SavedValues and the EditMode in SandboxController. That is why
  // this call stands with the general set-up and not beside one component.
  GlobalEnums::registerNames();
  eng::registerType<GameController>("GameController");
  eng::registerType<ScenesController>("ScenesController");
  eng::registerType<PauseController>("PauseController");
  eng::registerType<InfoController>("InfoController");
  eng::registerType<InfoBox>("InfoBox");
  eng::registerType<ModeManager>("ModeManager");
  eng::registerType<TutorialController>("TutorialController");
  eng::registerType<FactionController>("FactionController");
  eng::registerType<BuildingController>("BuildingController");
  eng::registerType<MoneyManager>("MoneyManager");
  eng::registerType<BuildEnemyFormation>("BuildEnemyFormation");
  // The single t in the last word is part of the registered name. Correcting only the text would
  // register the class under a different name, and content using the present spelling would no
  // longer match.
  eng::registerType<ButtonConditionalFormating>("ButtonConditionalFormating");
  eng::registerType<StrategyMarker>("StrategyMarker");
  // This class takes two calls: this one for the type, and registerNames at the head of the next
  // group. Moving or removing the class means dealing with both.
  eng::registerType<VoiceoverManager>("VoiceoverManager");

  // Sides, armies and battle commands. The unit-type records name unit templates, whose classes the units
  // folder registers.
  VoiceoverManager::registerNames();
  eng::registerType<Ranks>("Ranks");
  eng::registerType<Army>("Army");
  // Spelled with one m, unlike the BattleCommands entries below; the two spellings are different
  // names and must not be unified on one side only.
  eng::registerType<EnemyBattleComand>("EnemyBattleComand");
  eng::registerType<UnitTypeRecords>("UnitTypeRecords");
  eng::registerType<RanksAvatarsList>("RanksAvatarsList");
  eng::registerType<ArmyIcons>("ArmyIcons");
  // The general class and its two side-specific classes each get an entry, because a registration
  // covers just the one type it names. The underscore belongs to the name.
  eng::registerType<BattleCommands>("BattleCommands");
  eng::registerType<BattleCommands_Ally>("BattleCommands_Ally");
  eng::registerType<BattleCommands_Enemy>("BattleCommands_Enemy");

  // Level set-up, build phase and money.
  LevelConfiguration::registerNames();
  // The battle scene's choice of configuration travels between scenes as text in
  // SavedValues::_LevelToLoad, not as an object.
  eng::registerType<LevelConfiguration>("LevelConfiguration");
  eng::registerType<BuildSlot>("BuildSlot");
  eng::registerType<LongClickButton>("LongClickButton");
  eng::registerType<MoneyTextUpdate>("MoneyTextUpdate");
  eng::registerType<BuildArray>("BuildArray");

  // Weather, time of day and water.
  MaterialColorManager::registerNames();
  eng::registerType<LevelWeatherManager>("LevelWeatherManager");
  eng::registerType<MaterialColorManager>("MaterialColorManager");
  eng::registerType<RainTemplateActivator>("RainTemplateActivator");
  eng::registerType<SnowyMapMaterial>("SnowyMapMaterial");
  eng::registerType<MaterialSwitcher>("MaterialSwitcher");
  eng::registerType<AnimationWater>("AnimationWater");
  eng::registerType<WaterTilingFromScale>("WaterTilingFromScale");
  eng::registerType<WaterCheck>("WaterCheck");

  // Small behaviours any scene's content puts on objects.
  ArrayModifier::registerNames();
  // Registering a behaviour only makes its name known; nothing here creates an instance. Variants
  // such as the timed and the random activation are types of their own, so a further variant needs
  // a further line.
  eng::registerType<ActivateObject>("ActivateObject");
  eng::registerType<DeactivateObject>("DeactivateObject");
  eng::registerType<ActivateObjectAfterTime>("ActivateObjectAfterTime");
  eng::registerType<ActivateObjectRandomly>("ActivateObjectRandomly");
  // The lower-case s is part of the name, in contrast to the capitals in DeactivateOnAwake.
  eng::registerType<ActivateOnstart>("ActivateOnstart");
  eng::registerType<DeactivateOnAwake>("DeactivateOnAwake");
  // Destroy and DestroyObject are two distinct types with similar names; neither entry stands in
  // for the other.
  eng::registerType<Destroy>("Destroy");
  eng::registerType<DestroyObject>("DestroyObject");
  // No platform condition surrounds this line, so the name is registered in builds for other
  // platforms as well.
  eng::registerType<DestroyOnIos>("DestroyOnIos");
  eng::registerType<MoveBetweenPositions>("MoveBetweenPositions");
  eng::registerType<PulsingScale>("PulsingScale");
  eng::registerType<RandomRotation>("RandomRotation");
  eng::registerType<RepositionByActiveObject>("RepositionByActiveObject");
  eng::registerType<RotateObject>("RotateObject");
  eng::registerType<RotateToCam>("RotateToCam");
  eng::registerType<SlerpToOrigin>("SlerpToOrigin");
  eng::registerType<SpriteRendererColorFade>("SpriteRendererColorFade");
  eng::registerType<ArrayModifier>("ArrayModifier");

  // Battle end and rewards, the tutorial, cutscenes and briefing, and two visibility rules.
  CutsceneActivator::registerNames();
  ChapterConditionable::registerNames();
  // The name tables of CutsceneActivator and ChapterConditionable are filled just above, ahead of
  // the types that own them.
  eng::registerType<WinLossChecker>("WinLossChecker");
  eng::registerType<VictoryRatingActivator>("VictoryRatingActivator");
  eng::registerType<CutsceneActivator>("CutsceneActivator");
  eng::registerType<Cutscener>("Cutscener");
  eng::registerType<CutsceneSkipper>("CutsceneSkipper");
  eng::registerType<BriefingEditUpdater>("BriefingEditUpdater");
  eng::registerType<BriefingTextFader>("BriefingTextFader");
  eng::registerType<DeactivateByGamesWon>("DeactivateByGamesWon");
  eng::registerType<ChapterConditionable>("ChapterConditionable");
  // The battle start's counter snapshot belongs with the units; it is registered here while the units'
  // own registration is being reworked.
  eng::registerType<InitialPlayerStats>("InitialPlayerStats");
  // presentationOnly is chained onto what registerType returns, so it marks this one entry. No
  // other type in this function carries the mark, and it must stay attached if the line is moved.
  eng::registerType<SideFlag>("SideFlag").presentationOnly();
}

}  // namespace game
