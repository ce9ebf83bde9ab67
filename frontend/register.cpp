// Registers this folder's component and record types with the engine's type registry.
#include "engine/content/binder.hpp"
#include "frontend/ad_manager.hpp"
#include "frontend/audio_manager.hpp"
#include "frontend/avatar_slot_ui.hpp"
#include "frontend/auto_hide_if_overflow.hpp"
#include "frontend/auto_translater.hpp"
#include "frontend/barracks_camera.hpp"
#include "frontend/barracks_equip_manager.hpp"
#include "frontend/barracks_menu_controller.hpp"
#include "frontend/buying_popup_controller.hpp"
#include "frontend/canvas_group_lerp_alpha.hpp"
#include "frontend/ddol_script.hpp"
#include "frontend/fonts_setup.hpp"
#include "frontend/language.hpp"
#include "frontend/level_menu_button.hpp"
#include "frontend/localization_menu.hpp"
#include "frontend/localization_scale_changer.hpp"
#include "frontend/localization_text.hpp"
#include "frontend/lumen_mobile_notifications.hpp"
#include "frontend/main_menu_manager.hpp"
#include "frontend/menu_back_from_community_maps.hpp"
#include "frontend/menu_chapter_controller.hpp"
#include "frontend/menu_character_rotate.hpp"
#include "frontend/menu_controller.hpp"
#include "frontend/music_manager.hpp"
#include "frontend/new_instance_audio_source.hpp"
#include "frontend/offer_timer_ui.hpp"
#include "frontend/options_menu.hpp"
#include "frontend/random_sound.hpp"
#include "frontend/rate_game_controller.hpp"
#include "frontend/rating_activator.hpp"
#include "frontend/rating_stars_update.hpp"
#include "frontend/scroll_rect_arrows.hpp"
#include "frontend/scroll_snap.hpp"
#include "frontend/ui_offset.hpp"
#include "frontend/ui_overflow_observer.hpp"
#include "frontend/version_text.hpp"
#include "frontend/player_profile_updater.hpp"
#include "frontend/stats_ui.hpp"
#include "frontend/xp_manager.hpp"

namespace game {
// Each string repeats the spelling of its C++ type, but the two are separate: renaming a class
// leaves the registered name as it was until the string is edited too. What a type exposes is not
// listed here; ScrollSnap, StatsUI and XpManager, for example, name their fields and methods in
// their own static describe. ResolutionManager from the same folder has no entry because its
// constructor is deleted and its one method is static, so no instance of it can exist.
void registerFrontendTypes() {
  registerLanguageEnum();

  // Localization
  eng::registerType<LocalizationText>("LocalizationText");
  eng::registerType<FontsSetup>("FontsSetup");
  eng::registerType<LocalizationScaleChanger>("LocalizationScaleChanger");
  // UiOffset binds fields and no methods: it does its work from onStart, with nothing to call by
  // name.
  eng::registerType<UiOffset>("UiOffset");
  eng::registerType<LocalizationMenu>("LocalizationMenu");
  eng::registerType<MainMenuManager>("MainMenuManager");
  eng::registerType<AutoTranslater>("AutoTranslater");

  // Sound
  eng::registerType<AudioManager>("AudioManager");
  eng::registerType<MusicManager>("MusicManager");
  eng::registerType<NewInstanceAudioSource>("NewInstanceAudioSource");
  eng::registerType<RandomSound>("RandomSound");

  // Progression
  eng::registerType<XpManager>("XpManager");
  // StatsUI takes its level count from a bound field that defaults to 0, and both campaign
  // percentages read 0 until content sets it.
  eng::registerType<StatsUI>("StatsUI");
  // An enum is registered with a table of names and values rather than a name alone. PlayerLevel
  // is the one pair listed, so an enumerator added to AvatarUnlockType needs its own pair here to
  // have a registered name.
  eng::registerEnum<AvatarUnlockType>("AvatarUnlockType", {{"PlayerLevel", AvatarUnlockType::PlayerLevel}});
  eng::registerType<AvatarSlotUI>("AvatarSlotUI");
  eng::registerType<AvatarPopupManager>("AvatarPopupManager");
  eng::registerType<MainMenuProfileUpdater>("MainMenuProfileUpdater");
  eng::registerType<PlayerProfileUpdater>("PlayerProfileUpdater");
  eng::registerType<TextCleaner>("TextCleaner");

  // Adverts and reminders
  eng::registerType<AdManager>("AdManager");
  // The Android and iOS types are both registered with no platform condition around them, so both
  // have to compile on every target that builds this function.
  eng::registerType<LumenMobileNotificationsAndroid>("LumenMobileNotificationsAndroid");
  eng::registerType<LumenMobileNotificationsIos>("LumenMobileNotificationsIos");

  // Widgets
  eng::registerType<AutoHideIfOverflow>("AutoHideIfOverflow");
  eng::registerType<UIOverflowObserver>("UIOverflowObserver");
  eng::registerType<CanvasGroupLerpAlpha>("CanvasGroupLerpAlpha");
  eng::registerType<OfferTimerUI>("OfferTimerUI");
  // Content can also call UpdateArrows by name, though the component already runs it every frame.
  eng::registerType<ScrollRectArrows>("ScrollRectArrows");
  // Of the two ScrollSnap methods bound by name, SnapToIndexInstantly takes an int, the position
  // in _Banners.
  eng::registerType<ScrollSnap>("ScrollSnap");

  // Menus, options, level select and the rate prompt
  eng::registerType<MenuController>("MenuController");
  eng::registerType<MenuChapterController>("MenuChapterController");
  eng::registerType<LevelMenuButton>("LevelMenuButton");
  eng::registerType<RatingActivator>("RatingActivator");
  // The row starts empty on each enable, so a call that fills it has to come after the object is
  // enabled.
  eng::registerType<RatingStarsUpdate>("RatingStarsUpdate");
  eng::registerType<MenuCharacterRotate>("MenuCharacterRotate");
  eng::registerType<MenuBackFromCommunityMaps>("MenuBackFromCommunityMaps");
  eng::registerType<OptionsMenu>("OptionsMenu");
  eng::registerType<RateGameController>("RateGameController");
  eng::registerType<VersionText>("VersionText");
  eng::registerType<DDOLscript>("DDOLscript");

  // Barracks
  eng::registerType<BarracksMenuController>("BarracksMenuController");
  eng::registerType<BarracksEquipManager>("BarracksEquipManager");
  eng::registerType<BuyingPopupController>("BuyingPopupController");
  eng::registerType<BuyUnitPopupOnEnable>("BuyUnitPopupOnEnable");
  eng::registerType<LockedButtonCheck>("LockedButtonCheck");
  eng::registerType<BarracksCamera>("BarracksCamera");
}
}  // namespace game
