/*
 * Holds an object at a fixed offset above the terrain by probing the ground at intervals and
 * easing the height toward the last result. onFrame decides whether a step runs; the first
 * successful probe only measures the offset, and later steps use it. onStart must come first,
 * since it supplies the layer mask and the probe interval.
 */
#include "terrain/pro_editing_height_corrector.hpp"

#include <optional>

#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/math/math.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/time.hpp"

namespace game {

namespace {
// The probe runs from 350 above the object to 450 below it, so ground raised over the object is
// still found.
constexpr float kProbeStartAbove = 350;
constexpr float kProbeLength = 800;

std::optional<eng::RaycastHit> probeGround(const eng::Vec3& position, eng::LayerMask mask) {
  return eng::physics().raycast(position + eng::Vec3(0, kProbeStartAbove, 0), eng::Vec3(0, -1, 0), kProbeLength,
                                mask);
}
}  // namespace

void ProEditingHeightCorrector::HeightCorrection() {
  const float dt = eng::Time::deltaTime();
  _ProEditingTimer += dt;
  if (eng::NavAgent* agent = _Nm.get()) agent->setEnabled(false);
  eng::Transform& t = transform();
  if (!_ProEditingInited) {
    const auto hit = probeGround(t.position(), _TerrainLayer);
    if (hit && hit->collider) {
      // An object at 12 over ground at 10 stores an offset of 2; if the ground rises to 13, it is
      // led to 15.
      _ProAdditionalOffset = t.position().y - hit->point.y;
      _ProEditingYoffset = hit->point.y;
      _ProEditingDesiredY = hit->point.y;
      _ProEditingInited = true;
    }
    return;
  }
  const eng::Vec3 p = t.position();
  // From 0.05 s per frame upward the clamp puts the object on its target at once.
  t.setPosition(eng::Vec3(p.x, eng::math::lerp(p.y, _ProEditingDesiredY + _ProAdditionalOffset, eng::math::clamp01(dt * 20)), p.z));
  if (_ProEditingTimer >= _ProEditingUpdate) {
    _ProEditingTimer = 0;
    // A miss keeps the last known ground height.
    if (const auto hit = probeGround(t.position(), _TerrainLayer)) _ProEditingDesiredY = hit->point.y;
  }
}

void ProEditingHeightCorrector::onStart() {
  _TerrainLayer = eng::layerMask({"Terrain"});
  _ProEditingUpdate = eng::Random::shared().rangeClosed(0.4f, 0.9f);
  _Nm = getComponent<eng::NavAgent>();
}

void ProEditingHeightCorrector::onFrame() {
  if (SavedValues::_IsProEditing) {
    HeightCorrection();
    return;
  }
  if (!_IsSoldierUnit) {
    // Forgetting the offset makes the next editing session measure it anew.
    _ProEditingInited = false;
    return;
  }
  const GameController* hub = GameController::_I.get();
  if (hub && hub->_LevelTime > 0.85f) HeightCorrection();
}

void ProEditingHeightCorrector::describe(eng::Binder<ProEditingHeightCorrector>& b) {
  using P = ProEditingHeightCorrector;
  b.base<eng::Component>()
      .field("_ProEditingTimer", &P::_ProEditingTimer)
      .field("_ProEditingUpdate", &P::_ProEditingUpdate)
      .field("_ProEditingYoffset", &P::_ProEditingYoffset)
      .field("_ProEditingInited", &P::_ProEditingInited)
      .field("_TerrainLayer", &P::_TerrainLayer)
      .field("_ProEditingDesiredY", &P::_ProEditingDesiredY)
      .field("_ProAdditionalOffset", &P::_ProAdditionalOffset)
      .field("_Nm", &P::_Nm)
      .field("_IsSoldierUnit", &P::_IsSoldierUnit)
      .method("HeightCorrection", &P::HeightCorrection);
}

}  // namespace game
