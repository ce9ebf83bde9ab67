/*
 * Runs the placed trench pieces, their joinable ends and the mirrored preview. TrenchBuilder
 * registers with the trench manager for its lifetime and leaves its refill stamp behind when
 * deleted; pressing a TrenchConnectPoint hands its object to the trench tool as the start. All
 * three parts read the trench choice or flip from the sandbox controller, reached through the game
 * hub, and cope with its absence.
 */
#include "sandbox/trench_builder.hpp"

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/scenes.hpp"
#include "sandbox/orvel_auto_trench.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/trench_manager.hpp"
#include "terrain/craters/dig_under.hpp"

namespace game {

namespace {

SandboxController* sandboxController() {
  const GameController* hub = GameController::_I.get();
  return hub ? hub->_SandboxController.get() : nullptr;
}

TrenchManager* trenchManager() {
  const GameController* hub = GameController::_I.get();
  return hub ? hub->_TrenchManager.get() : nullptr;
}

}  // namespace

// --- TrenchBuilder -------------------------------------------------------------------------------------------

void TrenchBuilder::UpdateBuilding() {
  const SandboxController* sandbox = sandboxController();
  // -1 means no trench type is chosen, so index 0 already shows the points. Without a sandbox
  // controller they are hidden.
  const bool show = sandbox && sandbox->_SelectedTrenchIndex != -1;
  for (const eng::Ref<eng::Object>& p : _PlusPoints)
    if (eng::Object* point = p.get()) point->setActive(show);
}

void TrenchBuilder::onCreate() {
  if (TrenchManager* manager = trenchManager()) manager->RegisterTrenchBuilder(this);
  // Sets the plus points at once, so that a piece made while a type is chosen does not wait for
  // the next update.
  UpdateBuilding();
}

void TrenchBuilder::onDestroy() {
  // A scene unload takes everything; a refill switched on now would stamp the next scene.
  if (eng::Scenes::isLoaded()) {
    // A negative x scale means the piece was mirrored, as PlacingScaleFlipper does with previews.
    // The flag is set while the stamp is still inactive, so it is in place when the stamp is
    // switched on.
    if (eng::Object* cutter = _TerrainCutterInvert.get()) {
      if (transform().localScale().x < 0)
        if (auto* dig = cutter->getComponent<Quarrow::DigUnder>()) dig->_PatternIsFlipped = true;
      // Detached first, so that the stamp no longer belongs to the piece being destroyed.
      cutter->setParent(nullptr);
      cutter->setActive(true);
    }
  }
  // Done on a scene unload as well, so the manager does not keep a destroyed piece.
  if (TrenchManager* manager = trenchManager()) manager->UnregisterTrenchBuilder(this);
}

void TrenchBuilder::describe(eng::Binder<TrenchBuilder>& b) {
  b.base<eng::Component>()
      .field("_PlusPoints", &TrenchBuilder::_PlusPoints)
      .field("_TerrainCutterInvert", &TrenchBuilder::_TerrainCutterInvert)
      .method("UpdateBuilding", &TrenchBuilder::UpdateBuilding);
}

// --- TrenchConnectPoint --------------------------------------------------------------------------------------

void TrenchConnectPoint::onTriggerEnter(eng::Collider& other) {
  // The layer is the only test of what counts as another end; a collider on a different layer
  // changes nothing.
  if (other.object().layer() != object().layer()) return;
  object().setActive(false);
  other.object().setActive(false);
}

void TrenchConnectPoint::onPointerPress() {
  const SandboxController* sandbox = sandboxController();
  if (!sandbox || sandbox->_SelectedTrenchIndex == -1) return;
  if (OrvelAutoTrench* tool = eng::findObjectOfType<OrvelAutoTrench>()) {
    tool->_StartTransform = &object();
    tool->_StartWithTransformPosition = true;
  }
}

void TrenchConnectPoint::describe(eng::Binder<TrenchConnectPoint>& b) { b.base<eng::Component>(); }

// --- PlacingScaleFlipper -------------------------------------------------------------------------------------

void PlacingScaleFlipper::onCreate() {
  _StartScale = transform().localScale();
  // Only x changes sign: a start scale of (2, 1, 1) gives (-2, 1, 1).
  _FlippedScale = {-_StartScale.x, _StartScale.y, _StartScale.z};
}

void PlacingScaleFlipper::onFrame() {
  eng::Object* target = _FlipTransform.get();
  if (!target) return;
  const SandboxController* sandbox = sandboxController();
  // Writes one of two stored scales instead of negating the current one, so repeating it each
  // frame cannot flip the preview back and forth. Without a sandbox controller the start scale is
  // used.
  target->transform().setLocalScale(sandbox && sandbox->_TrenchFlipped ? _FlippedScale : _StartScale);
}

void PlacingScaleFlipper::describe(eng::Binder<PlacingScaleFlipper>& b) {
  b.base<eng::Component>()
      .field("_FlipTransform", &PlacingScaleFlipper::_FlipTransform)
      .field("_StartScale", &PlacingScaleFlipper::_StartScale)
      .field("_FlippedScale", &PlacingScaleFlipper::_FlippedScale);
}

}  // namespace game
