#pragma once
// Small pieces of the first-person overlay and the triggers that serve it.
//
// FpsAimingButton: one of the aim, crouch and grenade buttons; it passes presses to the first-person
// controller (found in the scene when not set) and keeps its icon in step: the crouch button shows the
// standing or the crouching icon, the grenade button disappears (alpha 0) once no grenade is left.
// FpsCanvasScopeController: the wound flash, full at each hit and fading by 0.15 a second.
// CamWaterActivator: the underwater tint while its object is inside a collider on layer "Water".
// LadderTrigger: moves its object out of the rays' way ("Ignore Raycast").
// FpsLevelSetter: marks its overlay as one of a level played only in first person.
// FpsCanvasUpdateUi: a marker without behaviour.
// FpsHoldButton: a widget that runs one list of calls when pressed and another when the press ends (the
// car's pedals).
#include "engine/content/binding.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/ui/ui_handlers.hpp"

namespace eng {
template <class T>
class Binder;
class UiGroup;
}  // namespace eng

namespace game {

class FpsCanvasUpdateButtons;
class FpsController;

class FpsAimingButton : public eng::Component {
 public:
  eng::Ref<FpsController> _FpsController;  // held weakly; found again when gone
  bool _IsGrenadeButton = false;
  bool _IsCrouchButton = false;
  eng::Ref<eng::Object> _Icon1;  // standing
  eng::Ref<eng::Object> _Icon2;  // crouching

  void UpdateCrouchStatus();
  void PressAimingButton();
  void PressCrouchButton();
  void PressThrowGrenadeButton();
  void PressChangeWeaponButton();

  void onEnable() override;

  static void describe(eng::Binder<FpsAimingButton>& b);

 private:
  // The controller, looked up when not set; null when the scene has none.
  FpsController* controller();
  void updateGrenadeAlpha();
};

class FpsCanvasScopeController : public eng::Component {
 public:
  static constexpr float kFadePerSecond = 0.15f;

  eng::Ref<eng::Object> _WoundEffect;
  eng::Ref<eng::UiGroup> _CanvasGroup;

  void ShowHitVisual();

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<FpsCanvasScopeController>& b);
};

class CamWaterActivator : public eng::Component, public eng::PhysicsListener {
 public:
  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;

  static void describe(eng::Binder<CamWaterActivator>& b);
};

class LadderTrigger : public eng::Component {
 public:
  void onStart() override;

  static void describe(eng::Binder<LadderTrigger>& b);
};

class FpsLevelSetter : public eng::Component {
 public:
  eng::Ref<FpsCanvasUpdateButtons> _FpsCanvasUpdateButtons;

  void onStart() override;

  static void describe(eng::Binder<FpsLevelSetter>& b);
};

class FpsCanvasUpdateUi : public eng::Component {
 public:
  static void describe(eng::Binder<FpsCanvasUpdateUi>& b);
};

class FpsHoldButton : public eng::Component, public eng::UiPointerDownHandler, public eng::UiPointerUpHandler {
 public:
  eng::BindingList onPress;
  eng::BindingList onRelease;

  void onPointerDown(const eng::PointerEvent& e) override;
  void onPointerUp(const eng::PointerEvent& e) override;

  static void describe(eng::Binder<FpsHoldButton>& b);
};

}  // namespace game
