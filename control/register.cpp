// Registers this folder's component and record types with the engine's type registry.
#include "control/bolt_mechanism.hpp"
#include "control/cam_fps_hands_follow.hpp"
#include "control/camera_controls.hpp"
#include "control/crosshair.hpp"
#include "control/fps_canvas_update_buttons.hpp"
#include "control/fps_car.hpp"
#include "control/fps_controller.hpp"
#include "control/fps_controller_soldier_ww1.hpp"
#include "control/fps_desktop_controls.hpp"
#include "control/fps_gun_animations.hpp"
#include "control/fps_overlay_pieces.hpp"
#include "control/fps_shot_trail.hpp"
#include "control/freeview_camera.hpp"
#include "control/gun_positioning.hpp"
#include "control/interactables.hpp"
#include "control/menu_camera_detail.hpp"
#include "control/scope_sight.hpp"
#include "control/shell_ejector.hpp"
#include "control/shot_effect_lifetime_check.hpp"
#include "control/tps_raycast_camera.hpp"
#include "control/transform_followers.hpp"
#include "control/weapon_kick_back.hpp"
#include "control/weapon_parts.hpp"
#include "control/fps_controller_artillery.hpp"
#include "control/fps_controller_soldier_static_machinegun.hpp"
#include "control/fps_controller_tank.hpp"
#include "control/sandbox_fps_unit_trigger.hpp"
#include "control/fps_controller_cannon.hpp"
#include "control/fps_controller_soldier_brin2.hpp"
#include "control/fps_controller_plane.hpp"
#include "control/bombarding_button.hpp"
#include "control/switch_to_plane_control_button.hpp"
#include "control/artillery_state_button.hpp"
#include "control/realistic_car_controller.hpp"
#include "control/orbit_chase_camera.hpp"
#include "control/car_light_manager.hpp"
#include "control/drop_in_engine_audio.hpp"
#include "control/engine_audio_profile.hpp"
#include "control/engine_layers_mixer.hpp"
#include "engine/content/binder.hpp"

namespace game {
// Each call pairs a C++ type with a name written out by hand. The compiler doesn't check the two
// against each other, so renaming a class leaves its string as it was, and a copied line with the
// wrong string still builds. A new type needs its header included above as well as a line here.
void registerControlTypes() {
  eng::registerType<FpsController_Tank>("FpsController_Tank");
  eng::registerType<FpsController_Artillery>("FpsController_Artillery");
  eng::registerType<FpsController_Soldier_StaticMachinegun>("FpsController_Soldier_StaticMachinegun");
  eng::registerType<BoltMechanism>("BoltMechanism");
  eng::registerType<CameraControls>("CameraControls");
  eng::registerType<TPSRaycastCamera>("TPSRaycastCamera");
  eng::registerType<FreeviewCamera>("FreeviewCamera");
  eng::registerType<CamFpsHandsFollow>("CamFpsHandsFollow");
  eng::registerType<MenuCameraDetail>("MenuCameraDetail");
  eng::registerType<DistanceAdjustor>("DistanceAdjustor");
  eng::registerType<LookAtCamera>("LookAtCamera");
  eng::registerType<LookAtTransform>("LookAtTransform");
  eng::registerType<FpsController>("FpsController");
  eng::registerType<FpsController_Soldier_WW1>("FpsController_Soldier_WW1");
  eng::registerType<WeaponKickBack>("WeaponKickBack");
  eng::registerType<ShellEjector>("ShellEjector");
  eng::registerType<FpsShotTrail>("FpsShotTrail");
  eng::registerType<FpsDesktopControls>("FpsDesktopControls");
  eng::registerType<FpsGunMovement>("FpsGunMovement");
  eng::registerType<FpsGunAnimations>("FpsGunAnimations");
  eng::registerType<FpsReloadingEnd>("FpsReloadingEnd");
  eng::registerType<AdvancedWeaponAlign>("AdvancedWeaponAlign");
  eng::registerType<GunPositioning>("GunPositioning");
  eng::registerType<Piston>("Piston");
  eng::registerType<PitchChanger>("PitchChanger");
  eng::registerType<Crosshair>("Crosshair");
  // Enums list their values as text and enumerator pairs, so an enumerator added to the class has
  // no name here until a pair is added. A nested type's name is written with a dot where C++ uses
  // a double colon.
  eng::registerEnum<CrosshairScript::LineDirection>("CrosshairScript.LineDirection",
                                                    {{"Up", CrosshairScript::LineDirection::Up},
                                                     {"Down", CrosshairScript::LineDirection::Down},
                                                     {"Left", CrosshairScript::LineDirection::Left},
                                                     {"Right", CrosshairScript::LineDirection::Right}});
  // A separate type from Crosshair above, despite the similar name; both need their own entry.
  eng::registerType<CrosshairScript>("CrosshairScript");
  // RealisticCarController looks up this type's _I when it is created and stores itself there.
  eng::registerType<FpsCanvasUpdateButtons>("FpsCanvasUpdateButtons");
  eng::registerType<ScopeSight>("ScopeSight");
  eng::registerType<Mg42interactable>("Mg42interactable");
  eng::registerType<DrivableCarInteractable>("DrivableCarInteractable");
  eng::registerType<FpsCar>("FpsCar");
  eng::registerType<FpsAimingButton>("FpsAimingButton");
  eng::registerType<FpsCanvasScopeController>("FpsCanvasScopeController");
  eng::registerType<CamWaterActivator>("CamWaterActivator");
  eng::registerType<LadderTrigger>("LadderTrigger");
  eng::registerType<FpsLevelSetter>("FpsLevelSetter");
  eng::registerType<FpsCanvasUpdateUi>("FpsCanvasUpdateUi");
  eng::registerType<FpsHoldButton>("FpsHoldButton");
  eng::registerType<SandboxFpsUnitTrigger>("SandboxFpsUnitTrigger");
  eng::registerType<FpsController_Cannon>("FpsController_Cannon");
  eng::registerType<FpsController_Soldier_Brin2>("FpsController_Soldier_Brin2");
  eng::registerType<FpsController_Plane>("FpsController_Plane");
  // BombardingButton is the only type here with a static call of its own, and that call runs ahead
  // of the type's registration. Keep the two together and in this order when moving entries.
  BombardingButton::registerNames();
  eng::registerType<BombardingButton>("BombardingButton");
  eng::registerType<SwitchToPlaneControlButton>("SwitchToPlaneControlButton");
  eng::registerType<ArtilleryStateButton>("ArtilleryStateButton");
  // DriveType sits directly in the game namespace, so its name has no owner prefix. It backs the
  // driveType field that RealisticCarController binds, and onCreate reads that field to choose the
  // driven wheels.
  eng::registerEnum<DriveType>("DriveType", {{"FWD", DriveType::FWD}, {"RWD", DriveType::RWD}, {"AWD", DriveType::AWD}});
  // Wheel, from the same header, has a describe function but no entry in this list; the controller
  // holds its wheels by value and binds them as fields.
  eng::registerType<RealisticCarController>("RealisticCarController");
  // Needs its own entry because it is a component on the body's colliders, found there by
  // onContact, and not a part of the controller.
  eng::registerType<CarColliderPlaysSound>("CarColliderPlaysSound");
  eng::registerType<CarLightManager>("CarLightManager");
  eng::registerType<OrbitChaseCamera>("OrbitChaseCamera");
  // The car controller feeds this component the raw pedal axis each frame and the speed in metres
  // per second each physics step. Here the type comes before its nested enum, while
  // CrosshairScript comes after its own.
  eng::registerType<DropInEngineAudio>("DropInEngineAudio");
  // Two different enums are called ThrottleGate and use the same three value names. The owner
  // prefix in the string is what keeps this one apart from EngineAudio.ThrottleGate below, so
  // dropping it would make the names collide.
  eng::registerEnum<DropInEngineAudio::ThrottleGate>("DropInEngineAudio.ThrottleGate",
                                                     {{"Any", DropInEngineAudio::ThrottleGate::Any},
                                                      {"OnThrottle", DropInEngineAudio::ThrottleGate::OnThrottle},
                                                      {"OffThrottle", DropInEngineAudio::ThrottleGate::OffThrottle}});
  eng::registerType<EngineLayersMixer>("EngineLayersMixer");
  eng::registerEnum<EngineAudio::ThrottleGate>("EngineAudio.ThrottleGate",
                                               {{"Any", EngineAudio::ThrottleGate::Any},
                                                {"OnThrottle", EngineAudio::ThrottleGate::OnThrottle},
                                                {"OffThrottle", EngineAudio::ThrottleGate::OffThrottle}});
  // EngineAudio is written as a prefix here too, matching how the C++ names are qualified, so
  // these two names follow the same dotted form as the enum above them.
  eng::registerType<EngineAudio::EngineAudioProfile>("EngineAudio.EngineAudioProfile");
  eng::registerType<EngineAudio::EngineLayerDefinition>("EngineAudio.EngineLayerDefinition");
  // Unlike the lines above, this passes no type or name; it is a plain function call that runs
  // once all the registrations in this function are done.
  addShotEffectLifetimeCheck();
}
}  // namespace game
