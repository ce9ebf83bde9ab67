/*
 * Keeps a two-icon button in step with the field gun's state. onEnable resolves the gun and takes
 * the button away when the controller is of another kind. After that a press goes to the gun and
 * the icons are redrawn from the state it then reports, so the button keeps no copy of that state.
 */
#include "control/artillery_state_button.hpp"

#include "control/fps_controller_artillery.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_group.hpp"

namespace game {

void ArtilleryStateButton::onEnable() {
  if (!_FpsController) _FpsController = eng::findObjectOfType<FpsController>();
  // The cast gives null both when no controller was found and when it is of another kind, so one
  // test covers both.
  _FpsControllerArtillery = dynamic_cast<FpsController_Artillery*>(_FpsController.get());
  if (!_FpsControllerArtillery) {
    object().setActive(false);
    return;
  }
  if (eng::UiGroup* group = getComponent<eng::UiGroup>()) group->alpha = 1;
  UpdateActualStateIcon();
}

void ArtilleryStateButton::UpdateActualStateIcon() {
  const FpsController_Artillery* gun = _FpsControllerArtillery.get();
  if (!gun) return;
  using S = GlobalEnums::CrewState;
  const S s = gun->artilleryState;
  // Reloading, for example, switches _IconState1 on and _IconState2 off; a state not listed here
  // does the reverse.
  const bool aimSide =
      s == S::MovingToAim || s == S::MovingToReload || s == S::Reloading || s == S::Aiming || s == S::Firing;
  if (eng::Object* icon = _IconState1.get()) icon->setActive(aimSide);
  if (eng::Object* icon = _IconState2.get()) icon->setActive(!aimSide);
}

void ArtilleryStateButton::PressArtilleryStateButton() {
  FpsController_Artillery* gun = _FpsControllerArtillery.get();
  if (!gun) return;
  gun->ToggleAimingMode();
  UpdateActualStateIcon();
}

void ArtilleryStateButton::describe(eng::Binder<ArtilleryStateButton>& b) {
  using B = ArtilleryStateButton;
  b.field("_FpsController", &B::_FpsController)
      .field("_FpsControllerArtillery", &B::_FpsControllerArtillery)
      .field("_IconState1", &B::_IconState1)
      .field("_IconState2", &B::_IconState2)
      .method("PressArtilleryStateButton", &B::PressArtilleryStateButton)
      .method("UpdateActualStateIcon", &B::UpdateActualStateIcon);
}

}  // namespace game
