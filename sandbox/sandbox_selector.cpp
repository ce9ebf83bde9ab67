/*
 * Turns the primary button's edges into calls on the Item under the pointer. onFrame polls both
 * edges, and TrySelectSandboxObject runs the same guards and a fresh ray cast for each, so a
 * release goes to the item under the pointer at that moment, which may not be the one that was
 * pressed. PointerOverEditorUi is one of those guards and finds the panel it has to ignore through
 * the game controller.
 */
#include "sandbox/sandbox_selector.hpp"

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui_events.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "units/unit_selector.hpp"

namespace game {

namespace {

constexpr float kPickDistance = 500;

}  // namespace

bool PointerOverEditorUi() {
  const GameController* hub = GameController::_I.get();
  const SandboxController* sandbox = hub ? hub->SandboxController() : nullptr;
  const eng::Object* panel = sandbox ? sandbox->_FreeiewUiToIgnore.get() : nullptr;
  // With the panel absent or hidden the engine's plain test is enough. Only a shown panel needs
  // the hits walked, and there one hit on another object settles it.
  if (!panel || !panel->activeInHierarchy()) return eng::isPointerOverUi();
  for (const eng::UiHit& hit : eng::raycastUi(eng::Input::get().mousePosition()))
    if (hit.object && hit.object != panel) return true;
  return false;
}

void SandboxSelector::onFrame() {
  const eng::Input& in = eng::Input::get();
  if (in.mouseButtonDown(0)) TrySelectSandboxObject(false);
  if (in.mouseButtonUp(0)) TrySelectSandboxObject(true);
}

void SandboxSelector::TrySelectSandboxObject(bool pRrelease) {
  const eng::Input& in = eng::Input::get();
  if (in.touchCount() > 1 || IsMouseOverUI()) return;
  const eng::Camera* camera = _RtsCamera.get();
  eng::PhysicsWorld* world = eng::PhysicsWorld::current();
  if (!camera || !world) return;
  const eng::Ray ray = camera->screenPointToRay(in.mousePosition());
  const auto hit = world->raycast(ray.origin, ray.direction, kPickDistance, _ClickableLayers);
  if (!hit || !hit->node) return;
  Item* item = hit->node->getComponentInParent<Item>();
  if (!item) return;
  // Tested before _LastSelectedItem is written, so a click refused here leaves the last item as it
  // was.
  if (const UnitSelector* units = _UnitSelector.get(); units && units->_IsSelected) return;
  _LastSelectedItem = item;
  if (pRrelease)
    item->OnReleased();
  else
    item->Pressed();
}

void SandboxSelector::describe(eng::Binder<SandboxSelector>& b) {
  using S = SandboxSelector;
  b.base<eng::Component>()
      .field("_RtsCamera", &S::_RtsCamera)
      .field("_ClickableLayers", &S::_ClickableLayers)
      .field("_LastSelectedItem", &S::_LastSelectedItem)
      .field("_UnitSelector", &S::_UnitSelector)
      .method("TrySelectSandboxObject", &S::TrySelectSandboxObject);
}

}  // namespace game
