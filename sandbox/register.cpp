// Registers this folder's component and record types with the engine's type registry.
#include "engine/content/binder.hpp"
#include "sandbox/apply_sandbox_army_direction.hpp"
#include "sandbox/cable_rig.hpp"
#include "sandbox/item.hpp"
#include "sandbox/orvel_auto_fence.hpp"
#include "sandbox/orvel_auto_trench.hpp"
#include "sandbox/pole_controller.hpp"
#include "sandbox/proposed_connection.hpp"
#include "sandbox/place_rotate_object.hpp"
#include "sandbox/player_cover_points_manager.hpp"
#include "sandbox/purchasable_sandbox_item_button.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_default_level_objects.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_item.hpp"
#include "sandbox/sandbox_pause_menu_button_update.hpp"
#include "sandbox/sandbox_scene_objects_loaded_setter.hpp"
#include "sandbox/sandbox_selector.hpp"
#include "sandbox/sandbox_text_trigger.hpp"
#include "sandbox/snap_point.hpp"
#include "sandbox/snappable.hpp"
#include "sandbox/snapping_button.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "sandbox/save_button_press.hpp"
#include "sandbox/scene_data.hpp"
#include "sandbox/sign_text_controller.hpp"
#include "sandbox/trench_builder.hpp"
#include "sandbox/trench_manager.hpp"
#include "sandbox/undo_redo_button_updater.hpp"

namespace game {
// Gives each type the name the registry knows it by, which here is the same as its C++ class name.
// The type is a template argument, so a new entry needs both a line here and an include that
// declares the type. The string is independent of the class: renaming a class in C++ leaves the
// registered name alone unless the string is edited as well.
void registerSandboxTypes() {
  eng::registerType<SandboxTextTrigger>("SandboxTextTrigger");
  eng::registerType<SandboxItem>("SandboxItem");
  eng::registerType<Item>("Item");
  eng::registerType<SandboxHistory>("SandboxHistory");
  eng::registerType<UndoRedoButtonUpdater>("UndoRedoButtonUpdater");
  eng::registerType<SandboxDefaultLevelObjects>("SandboxDefaultLevelObjects");
  eng::registerType<SandboxSceneObjectsLoadedSetter>("SandboxSceneObjectsLoadedSetter");
  eng::registerType<SandboxSelector>("SandboxSelector");
  eng::registerType<SandboxController>("SandboxController");
  // Its fields refer to SandboxItem and SandboxController, both registered further up.
  eng::registerType<PurchasableSandboxItemButton>("PurchasableSandboxItemButton");
  eng::registerType<ApplySandboxArmyDirection>("ApplySandboxArmyDirection");
  eng::registerType<PlaceRotateObject>("PlaceRotateObject");
  eng::registerType<Snappable>("Snappable");
  eng::registerType<SandboxWeatherManager>("SandboxWeatherManager");
  eng::registerType<TrenchManager>("TrenchManager");
  eng::registerType<PoleController>("PoleController");
  // A plain record and not a component: its describe names no base type, unlike that of
  // PoleController.
  eng::registerType<ProposedConnection>("ProposedConnection");
  eng::registerType<CableRig>("CableRig");
  // PoleNode and CableNetworkManager have no include under their own names; their declarations
  // arrive through the other headers. The same goes for FenceManager, TrenchConnectPoint, ItemData
  // and SaveList below, so dropping an include that looks unrelated can break this function.
  eng::registerType<PoleNode>("PoleNode");
  eng::registerType<CableNetworkManager>("CableNetworkManager");
  eng::registerType<OrvelAutoFence>("OrvelAutoFence");
  eng::registerType<FenceManager>("FenceManager");
  eng::registerType<OrvelAutoTrench>("OrvelAutoTrench");
  eng::registerType<TrenchBuilder>("TrenchBuilder");
  eng::registerType<TrenchConnectPoint>("TrenchConnectPoint");
  eng::registerType<PlacingScaleFlipper>("PlacingScaleFlipper");
  eng::registerType<ItemData>("ItemData");
  eng::registerType<SceneData>("SceneData");
  eng::registerType<SaveButtonPress>("SaveButtonPress");
  eng::registerType<SaveList>("SaveList");
  eng::registerType<PlayerCoverPointsManager>("PlayerCoverPointsManager");
  eng::registerType<SignTextController>("SignTextController");
  eng::registerType<SetSignFillingText>("SetSignFillingText");
  eng::registerType<SandboxPauseMenuButtonUpdate>("SandboxPauseMenuButtonUpdate");
  // SnapPoint is the one type here with a step of its own, and that step runs just ahead of its
  // registration.
  SnapPoint::registerNames();
  eng::registerType<SnapPoint>("SnapPoint");
  eng::registerType<SnappingButton>("SnappingButton");
}
}  // namespace game
