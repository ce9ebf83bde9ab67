/*
 * Turns pointer input into calls on units through a small state kept between frames: the pressed
 * unit, a selected flag and a timer. A press that hits a unit fills that state, later frames
 * advance the timer and report dragging, and button up picks afresh before the state is cleared.
 * Press and release share the same ray pick.
 */
#include "units/unit_selector.hpp"

#include "core/game_controller.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_events.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_selector.hpp"
#include "units/soldier_ww1_ai.hpp"

namespace game {

namespace {

constexpr float kPickDistance = 600;
constexpr float kDragDelay = 0.1f;
constexpr float kPausedTimeScale = 0.1f;

}  // namespace

bool UnitSelector::IsMouseOverUI() const {
  const eng::Input& in = eng::Input::get();
  const GameController* hub = GameController::_I.get();
  const SandboxController* sandbox = hub ? hub->_SandboxController.get() : nullptr;
  const eng::Object* panel = sandbox ? sandbox->_FreeiewUiToIgnore.get() : nullptr;
  // While the full-screen panel shows, the plain pointer test would count it as interface, so the
  // hits are walked and just those on other objects block picking.
  if (panel && panel->activeInHierarchy()) {
    for (const eng::UiHit& hit : eng::raycastUi(in.mousePosition()))
      if (hit.object && hit.object != panel) return true;
    return false;
  }
  return eng::isPointerOverUi();
}

bool UnitSelector::mayPick() const {
  // The limit is inclusive: a time scale of 0.1 counts as paused, not just 0.
  if (eng::Time::timeScale() <= kPausedTimeScale) return false;
  if (eng::Input::get().touchCount() > 1) return false;
  return !IsMouseOverUI();
}

bool UnitSelector::pick(SoldierWW1_AI*& unit) const {
  unit = nullptr;
  const eng::Camera* camera = _RTScamera.get();
  eng::PhysicsWorld* world = eng::PhysicsWorld::current();
  if (!camera || !world) return false;
  const eng::Ray ray = camera->screenPointToRay(eng::Input::get().mousePosition());
  const auto hit = world->raycast(ray.origin, ray.direction, kPickDistance, _SelectingLayerMask);
  if (!hit || !hit->node) return false;
  // True with a null unit is a valid result, so callers must test both the return value and the
  // unit.
  if (!hit->node->getComponentInParent<SoldierWW1>()) return false;
  unit = hit->node->getComponentInParent<SoldierWW1_AI>();
  return true;
}

void UnitSelector::CheckForPressed() {
  if (eng::Time::timeScale() <= kPausedTimeScale || eng::Input::get().touchCount() > 1) return;
  if (!eng::Input::get().mouseButtonDown(0) || IsMouseOverUI()) return;
  SoldierWW1_AI* unit = nullptr;
  if (!pick(unit)) return;
  _SelectedSoldier = unit;
  // Set even when the unit is null; onFrame then finds no unit once the delay has passed and
  // deselects.
  _IsSelected = true;
  _DragTimer = 0;
  if (!unit) return;
  unit->OnDown();
  // A unit and an item are never picked together.
  if (const SandboxSelector* items = _SandboxSelector.get())
    if (Item* item = items->_LastSelectedItem.get()) item->_IsSelected = false;
}

void UnitSelector::CheckForReleased() {
  // If a guard fails here, OnRelease is not sent, but onFrame still deselects.
  if (!mayPick()) return;
  SoldierWW1_AI* unit = nullptr;
  if (!pick(unit)) return;
  _SelectedSoldier = unit;
  if (unit) unit->OnRelease();
}

void UnitSelector::Deselect() {
  _IsSelected = false;
  _SelectedSoldier.reset();
  _DragTimer = 0;
}

void UnitSelector::onFrame() {
  // A press of this frame is held from the next frame on, so its own frame adds no time.
  if (_IsSelected) {
    _DragTimer += eng::Time::deltaTime();
    // With frames of 0.03 s the timer reads 0.03, 0.06, 0.09, 0.12, so dragging starts on the
    // fourth frame after the press.
    if (_DragTimer > kDragDelay) {
      if (SoldierWW1_AI* unit = _SelectedSoldier.get())
        unit->Dragging();
      else
        Deselect();
    }
    // The flag is tested again because the Deselect above may have cleared it in this same frame.
    if (_IsSelected && eng::Input::get().mouseButtonUp(0)) {
      // Deselect must come second: the release stores the newly picked unit in _SelectedSoldier,
      // which has to be cleared afterwards.
      CheckForReleased();
      Deselect();
    }
  }
  CheckForPressed();
}

void UnitSelector::describe(eng::Binder<UnitSelector>& b) {
  using U = UnitSelector;
  b.base<eng::Component>()
      .field("_SelectedSoldier", &U::_SelectedSoldier)
      .field("_RTScamera", &U::_RTScamera)
      .field("_IsSelected", &U::_IsSelected)
      .field("_SelectingLayerMask", &U::_SelectingLayerMask)
      .field("_DragTimer", &U::_DragTimer)
      .field("_SandboxSelector", &U::_SandboxSelector)
      .method("Deselect", &U::Deselect);
}

}  // namespace game
