// Registers this folder's component and record types with the engine's type registry.
#include "engine/content/binder.hpp"
#include "units/animations_lod_set_camera.hpp"
#include "units/animator_lod.hpp"
#include "units/animator_lod_manager.hpp"
#include "units/animator_lod_settings.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/bone.hpp"
#include "units/crew_ground_stick.hpp"
#include "units/face_changer.hpp"
#include "units/plane_path_trigger.hpp"
#include "units/player_manager.hpp"
#include "units/selected_unit_manager.hpp"
#include "units/skinned_mesh_merger.hpp"
#include "units/soldier_animations.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_ai.hpp"
#include "units/soldier_ww1_bomber.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_military_vehicle.hpp"
#include "units/soldier_ww1_officer.hpp"
#include "units/soldier_ww1_plane.hpp"
#include "units/soldier_ww1_private.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/soldier_ww1_tank.hpp"
#include "units/tank_gyro.hpp"
#include "units/tank_physics_controller.hpp"
#include "units/tank_random_number.hpp"
#include "units/switch_lod_settings.hpp"
#include "units/tank_turret_controller.hpp"
#include "units/unit_followers.hpp"
#include "units/unit_selector.hpp"
#include "units/vehicle_track.hpp"
#include "units/weapons.hpp"

namespace game {

// Infantry types register in their own file.
void registerInfantryCombatTypes();

// Ties each C++ type to a string, spelled here like the class. The two are independent: renaming a
// class leaves the string as it was, and changing the string breaks content that still uses the
// old one. A new type needs its header above as well as its line here.
void registerUnitsTypes() {
  // The unit class tree; abstract classes too, so that content can refer to units by their base.
  eng::registerType<SoldierWW1>("SoldierWW1");
  eng::registerType<SoldierWW1_AI>("SoldierWW1_AI");
  eng::registerType<SoldierWW1_Soldier>("SoldierWW1_Soldier");
  eng::registerType<SoldierWW1_Officer>("SoldierWW1_Officer");
  eng::registerType<SoldierWW1_ArtilleryCrew>("SoldierWW1_ArtilleryCrew");
  eng::registerType<SoldierWW1_Private>("SoldierWW1_Private");
  eng::registerType<SoldierWW1_MilitaryVehicle>("SoldierWW1_MilitaryVehicle");
  eng::registerType<SoldierWW1_Plane>("SoldierWW1_Plane");
  eng::registerType<SoldierWW1_Tank>("SoldierWW1_Tank");
  eng::registerType<SoldierWW1_FPS>("SoldierWW1_FPS");
  // AutoShootTarget and Bone refer back to SoldierWW1 and SoldierWW1_Soldier, both of which are
  // registered by this point.
  eng::registerType<AutoShootTarget>("AutoShootTarget");
  eng::registerType<Bone>("Bone");
  eng::registerType<FaceChanger>("FaceChanger");
  // Declared by hand above, not through a header, so changing its name or parameters in one place
  // alone fails only at link time.
  registerInfantryCombatTypes();
  // A static call, so it needs no tank to exist. The tank's type is registered before its names,
  // whereas the track's names on the next line come before its type.
  SoldierWW1_Tank::registerNames();
  VehicleTrack::registerNames();
  eng::registerType<TankTurretController>("TankTurretController");
  eng::registerType<VehicleTrack>("VehicleTrack");
  eng::registerType<CrewGroundStick>("CrewGroundStick");
  eng::registerType<TankGyro>("TankGyro");
  eng::registerType<TankPhysicsController>("TankPhysicsController");
  eng::registerType<TankRandomNumber>("TankRandomNumber");
  // A plain record, not a component. It has its own entry because AnimatorLODSettings holds a
  // vector of these bands, and it is registered ahead of that owner.
  eng::registerType<LodSetting>("LodSetting");
  // Also no component: its binding names no base, and its load hook refills the cached arrays from
  // the bands.
  eng::registerType<AnimatorLODSettings>("AnimatorLODSettings");
  eng::registerType<AnimatorLOD>("AnimatorLOD");
  eng::registerType<AnimatorLODManager>("AnimatorLODManager");
  // The string follows the class's own mixed capitals, which the header's file name does not show.
  eng::registerType<AnimationsLODsetCamera>("AnimationsLODsetCamera");
  eng::registerType<SwitchLODSettings>("SwitchLODSettings");
  eng::registerType<UnitSelector>("UnitSelector");
  eng::registerType<Weapons>("Weapons");
  // No include above bears the name of this type or the next. Both come in through another header,
  // so an include that seems unused here may still be needed.
  eng::registerType<GoToSoldier>("GoToSoldier");
  eng::registerType<LerpToRandomSoldier>("LerpToRandomSoldier");
  eng::registerType<SelectedUnitManager>("SelectedUnitManager");
  eng::registerType<SoldierAnimations>("SoldierAnimations");
  eng::registerType<SkinnedMeshMerger>("SkinnedMeshMerger");
  eng::registerType<PlayerManager>("PlayerManager");
  // The plane's type was registered with the unit classes at the top; this adds its names
  // afterwards.
  SoldierWW1_Plane::registerNames();
  // This unit class stands apart from the tree at the top, so look in both places when changing
  // how units are registered.
  eng::registerType<SoldierWW1_Bomber>("SoldierWW1_Bomber");
  // The same text is also the object tag that the trigger code compares. The two are separate
  // strings, and changing one does not change the other.
  eng::registerType<PlanePathTrigger>("PlanePathTrigger");
}

}  // namespace game
