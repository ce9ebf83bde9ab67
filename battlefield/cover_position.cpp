/*
 * Enters a cover point in one of the hub's two lists when it starts and takes it out when it is
 * destroyed, choosing the list by _Faction both times. Separate calls drop the point onto the
 * terrain and toggle its marker. Sandbox mode alters two things: the marker survives the start,
 * and snapping uses a fixed height offset.
 */
#include "battlefield/cover_position.hpp"

#include <algorithm>
#include <vector>

#include "core/game_controller.hpp"
#include "core/mode_manager.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

namespace {

constexpr float kRayStartAbove = 1;     // the point may sit a little below the ground it belongs to
constexpr float kRayLength = 300;
constexpr float kSandboxYOffset = 0.2f;

// With no hub or no mode manager this answers false, so the marker is then removed at start.
bool inSandboxMode() {
  const GameController* hub = GameController::_I.get();
  const ModeManager* modes = hub ? hub->_ModeManager.get() : nullptr;
  return modes && modes->_GameMode == GlobalEnums::GameMode::Sandbox;
}

std::vector<eng::Ref<CoverPosition>>* listOf(GameController& hub, GlobalEnums::Faction side) {
  return side == GlobalEnums::Faction::Enemy ? &hub._CoverPositionsEnemy : &hub._CoverPositions;
}

}  // namespace

void CoverPosition::onStart() {
  if (GameController* hub = GameController::_I.get()) listOf(*hub, _Faction)->emplace_back(this);
  // In the editor the marker stays until the battle starts, which removes it then.
  if (eng::Object* visual = _Visual.get(); visual && !inSandboxMode()) eng::destroy(visual);
}

// _Faction must still be what it was in onStart; otherwise the wrong list is searched and the
// entry stays behind in the other. Without a hub there is no list left to clean.
void CoverPosition::onDestroy() {
  GameController* hub = GameController::_I.get();
  if (!hub) return;
  std::vector<eng::Ref<CoverPosition>>& list = *listOf(*hub, _Faction);
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const eng::Ref<CoverPosition>& ref) { return ref.get() == this; }),
             list.end());
}

// The ray starts 1 m above the point and so reaches 299 m below it. For example, a sandbox point
// at height 10 under ground at 10.4 is probed from 11, hits at 10.4 and ends at 10.6.
void CoverPosition::RaycastHitOnGround() {
  // Overwrites the stored offset, even when the ray then finds no ground.
  if (inSandboxMode()) _PlacingYOffset = kSandboxYOffset;
  const eng::Vec3 origin = transform().position() + eng::Vec3(0, kRayStartAbove, 0);
  const auto hit = eng::PhysicsWorld::of(runtime()).raycast(origin, eng::Vec3(0, -1, 0), kRayLength, _Terrain);
  if (!hit || !hit->node) return;
  transform().setPosition(hit->point + eng::Vec3(0, _PlacingYOffset, 0));
}

void CoverPosition::SwitchHideVisibilityVisually() {
  if (eng::Object* visual = _Visual.get()) visual->setActive(!visual->activeSelf());
}

void CoverPosition::describe(eng::Binder<CoverPosition>& b) {
  using C = CoverPosition;
  b.base<eng::Component>()
      .field("_Occupancy", &C::_Occupancy)
      .field("_Capacity", &C::_Capacity)
      .field("_Faction", &C::_Faction)
      .field("_Type", &C::_Type)
      .field("_CoverPose", &C::_CoverPose)
      .field("_Visual", &C::_Visual)
      .field("_Terrain", &C::_Terrain)
      .field("_Occupied", &C::_Occupied)
      .field("_PlacingYOffset", &C::_PlacingYOffset)
      .method("RaycastHitOnGround", &C::RaycastHitOnGround)
      .method("SwitchHideVisibilityVisually", &C::SwitchHideVisibilityVisually);
}

}  // namespace game
