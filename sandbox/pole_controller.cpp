/*
 * Keeps the hub's pole list in step with the poles of the scene and hangs single cables between
 * two given poles. The network itself is built by the hub: a pole adds or removes itself first and
 * then calls for the build, so the list is up to date by then. Both ends of a cable are taken
 * through anchor(), so a pole without an anchor of its own still gets its cable.
 */
#include "sandbox/pole_controller.hpp"

#include <algorithm>

#include "core/game_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/scenes.hpp"
#include "sandbox/cable_rig.hpp"

namespace game {

namespace {
// Anchors closer than this count as one point, because dividing by such a length gives no usable
// direction.
constexpr float kMinAnchorGap = 0.00001f;
}

eng::Object& PoleController::anchor() const {
  eng::Object* a = cableAnchor.get();
  return a ? *a : object();
}

void PoleController::onStart() {
  GameController* hub = GameController::_I.get();
  if (!hub) return;
  hub->poles.emplace_back(this);
  hub->BuildCableNetwork();
}

void PoleController::onDestroy() {
  // A scene unload takes every pole and cable with it; the hub is going too.
  if (!eng::Scenes::isLoaded()) return;
  GameController* hub = GameController::_I.get();
  if (!hub || hub->isDestroying()) return;
  eng::log::info("PoleController Destroy prosel");
  const eng::Ref<PoleController> self(this);
  // Drops every entry for this pole before the rebuild is requested, so the new network is made
  // without it.
  hub->poles.erase(std::remove(hub->poles.begin(), hub->poles.end(), self), hub->poles.end());
  hub->RequestRebuild();
}

void PoleController::CreateCableBetween(PoleController* a, PoleController* b) {
  const CableRig* prefab = cablePrefab.get();
  GameController* hub = GameController::_I.get();
  if (!prefab || !a || !b || !hub) return;
  const eng::Vec3 from = a->anchor().transform().position();
  const eng::Vec3 to = b->anchor().transform().position();
  const eng::Vec3 gap = to - from;
  const float length = eng::math::magnitude(gap);
  // A gap of (3, 0, 4) has length 5 and gives the direction (0.6, 0, 0.8).
  const eng::Vec3 direction = length < kMinAnchorGap ? eng::Vec3(0, 0, 0) : gap / length;
  CableRig* rig = eng::instantiate(*prefab);
  if (!rig) return;
  rig->transform().setPosition(from);
  rig->transform().setRotation(eng::math::lookRotation(direction));
  hub->_CableInstances.emplace_back(&rig->object());
  rig->UpdateCable(a, b);
}

// Searches this pole's own list, so a link entered on the other pole alone is not found. A null
// argument matches an empty entry.
bool PoleController::IsConnectedTo(const PoleController* other) const {
  return std::any_of(connectedPoles.begin(), connectedPoles.end(),
                     [other](const eng::Ref<PoleController>& p) { return p.get() == other; });
}

void PoleController::describe(eng::Binder<PoleController>& b) {
  b.base<eng::Component>()
      .field("cableAnchor", &PoleController::cableAnchor)
      .field("cablePrefab", &PoleController::cablePrefab)
      .field("connectedPoles", &PoleController::connectedPoles);
}

}  // namespace game
