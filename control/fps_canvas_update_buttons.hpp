#pragma once
// FpsCanvasUpdateButtons: the first-person controls overlay, a scene singleton in _I (set at start) that
// the hub also holds. It carries the buttons (fire, aim, crouch, grenade, interact), the grenade icon of the
// player's side, the hit and headshot markers, the underwater tint, the tank reticle and three exchangeable
// layouts: the default one, the emplaced machine gun's and the car's with its four pedals and leave button.
// The first-person controllers switch the layouts and flash the markers; each first-person view that opens
// enables the overlay, which puts everything back to the default layout.
//
// While a car is being driven (_RealisticCarController) the held pedals become its axes every frame.
#include <memory>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
struct Sprite;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

class Crosshair;
class LocalizationText;
class RealisticCarController;

class FpsCanvasUpdateButtons : public eng::Component {
 public:
  static inline eng::Ref<FpsCanvasUpdateButtons> _I;

  eng::Ref<eng::UiImage> _AimingButton;
  eng::Ref<eng::UiImage> _CrouchButton;
  eng::Ref<eng::UiImage> _FireButton;
  eng::Ref<eng::UiImage> _FireballIcon;
  eng::Ref<eng::UiImage> _AimingIcon;
  eng::Ref<eng::UiImage> _GrenadeIconGB;  // the grenade icon of the British, Soviet and German side
  eng::Ref<eng::UiImage> _GrenadeIconSOVIET;
  eng::Ref<eng::UiImage> _GrenadeIconGER;
  eng::Ref<eng::Object> _CrossHairHitEffect;  // markers whose animation restarts each time they are shown
  eng::Ref<eng::Object> _HeadshotHitEffect;
  eng::Ref<Crosshair> _Crosshair;
  bool _IsSandbox = false;   // the overlay belongs to a sandbox scene
  bool _IsFpsLevel = false;  // a level played only in first person: no crosshair
  eng::Ref<eng::Object> _DefaultLayout;
  eng::Ref<eng::Object> _Mg42Layout;
  eng::Ref<eng::Object> _CarDrivingLayout;
  eng::Ref<eng::Object> _InteractButton;
  eng::Ref<eng::Object> _BombardingButton;
  eng::Ref<eng::Object> _ArtilleryStateButton;
  // The car being driven, held weakly: a car destroyed since reads as none.
  eng::Ref<RealisticCarController> _RealisticCarController;
  bool _LeftPressed = false;  // pedal buttons held
  bool _RightPressed = false;
  bool _UpPressed = false;
  bool _DownPressed = false;
  eng::Ref<eng::UiText> _InteractButtonText;
  eng::Ref<eng::UiImage> _InteractButtonImage;
  std::vector<eng::Ref<LocalizationText>> _InteractLocalizedWords;  // 0 the machine gun's label, 1 the car's
  std::vector<std::shared_ptr<eng::Sprite>> _InteractSprites;       // the same indices
  bool _IsSovietAtTheMoment = false;  // the controlled unit is a Soviet soldier (its grenade icon)
  eng::Ref<eng::Object> _UnderwaterScreenEffect;
  eng::Ref<eng::Object> _TankReticle;

  // The images of the weapon in hand (SavedValues::_FpsWeaponIndex) are enabled, the others disabled.
  void UpdateButtons();
  void ResetButtons();
  // Shows the grenade icon of the player's side.
  void UpdateGrenadeIcons();
  void SetIsSovietAtTheMoment(bool pIsSoviet) { _IsSovietAtTheMoment = pIsSoviet; }
  void ActivateUnderwaterScreenEffect(bool pActivate);
  // Shows or hides the crouch button (planes, tanks and field guns have none).
  void ActivateCrouchButton(bool pActivate);
  void ActivateInteractButton(bool pActivate);
  void ActivateDefaultLayout();
  void ActivateMg42Layout();
  void ActivateCarDrivingLayout();
  // Flash the hit marker and the headshot marker.
  void FpsEnemyHit();
  void FpsHeadshotHit();
  // The interact button shows label and picture pIndex (0 the machine gun, 1 the car); an index either
  // list lacks leaves that part as it is.
  void SetInteractButtonTextAndSprite(int pIndex);
  void PressInteractButton();

  // Pedal buttons, each only while a car is driven.
  void CarControlPressLeft();
  void CarControlPressRight();
  void CarControlPressUp();
  void CarControlPressDown();
  void CarControlReleaseLeft();
  void CarControlReleaseRight();
  void CarControlReleaseUp();
  void CarControlReleaseDown();
  void ResetCarPresses();
  // The leave button of the car layout: the driver gets out at the car's first free exit point and the
  // parked car is back. With no free exit point he stays in.
  void LeaveCar();

  // Which layout is shown: the car's, the machine gun's, else the default one.
  bool inCarLayout() const;
  bool inMg42Layout() const;

  void onStart() override;
  void onEnable() override;
  void onFrame() override;

  static void describe(eng::Binder<FpsCanvasUpdateButtons>& b);
};

}  // namespace game
