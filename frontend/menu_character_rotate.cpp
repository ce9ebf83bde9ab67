/*
 * Turns the menu model while a drag flag is set: the press sets it, drag events apply the
 * rotation, and a per-frame check of the button clears it.
 */
#include "frontend/menu_character_rotate.hpp"

#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"

namespace game {

void MenuCharacterRotate::onPointerDrag() {
  if (!_Nakliklej) return;
  // At the default rotSpeed of 600, one unit of axis movement turns the model by about -10.47
  // degrees.
  const float degrees = eng::Input::get().axis("Mouse X") * rotSpeed * kDegreesPerUnit;
  transform().rotate(eng::Vec3(0, 1, 0), degrees, eng::Space::Self);
}

void MenuCharacterRotate::onFrame() {
  if (eng::Input::get().mouseButtonUp(0)) _Nakliklej = false;
}

void MenuCharacterRotate::describe(eng::Binder<MenuCharacterRotate>& b) {
  b.base<eng::Component>()
      .field("_Nakliklej", &MenuCharacterRotate::_Nakliklej)
      .field("rotSpeed", &MenuCharacterRotate::rotSpeed);
}

}  // namespace game
