/*
 * Eases an object towards a unit of the player's side, frame by frame. Both components take their
 * target from the soldier list reached through the game controller, and test the stored reference
 * before moving. One chooses at start or when its bound method is called; the other searches when
 * enabled and again on frames that find it without a target.
 */
#include "units/unit_followers.hpp"

#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/time.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

namespace {

constexpr float kApproachRate = 2;
const eng::Vec3 kHoverOffset{0, 8, -8};

// Null when there is no game controller or no allied side; the list itself may also be empty.
const std::vector<eng::Ref<SoldierWW1>>* allyUnits() {
  const GameController* hub = GameController::_I.get();
  const FactionController* ally = hub ? hub->Ally() : nullptr;
  return ally ? &ally->_FactionSoldiersWW1 : nullptr;
}

void approach(eng::Transform& t, const eng::Vec3& goal) {
  // The clamp keeps a long frame from overshooting: 0.02 s covers 4% of the remaining gap, 0.5 s
  // or more lands on the goal.
  const float f = eng::math::clamp(kApproachRate * eng::Time::deltaTime(), 0.0f, 1.0f);
  const eng::Vec3 at = t.position();
  t.setPosition(at + (goal - at) * f);
}

}  // namespace

void GoToSoldier::MoveToSoldier() {
  const auto* units = allyUnits();
  if (!units || units->empty()) return;
  // Both ends are included, hence size - 1; the empty list had to be ruled out first.
  const int pick = eng::Random::shared().rangeIncl(0, static_cast<int>(units->size()) - 1);
  _Target = (*units)[static_cast<std::size_t>(pick)];
}

void GoToSoldier::onStart() { MoveToSoldier(); }

void GoToSoldier::onFrame() {
  if (const SoldierWW1* target = _Target.get()) approach(transform(), target->transform().position() + kHoverOffset);
}

void LerpToRandomSoldier::FindTargetTransform() {
  const auto* units = allyUnits();
  if (!units) return;
  // Entries whose unit is gone are skipped.
  for (const auto& ref : *units)
    if (SoldierWW1* s = ref.get()) {
      _TargetTransform = &s->object();
      return;
    }
}

void LerpToRandomSoldier::onEnable() { FindTargetTransform(); }

void LerpToRandomSoldier::onFrame() {
  if (const eng::Object* target = _TargetTransform.get())
    approach(transform(), target->transform().position() + _Offset);
  else
    FindTargetTransform();
}

void GoToSoldier::describe(eng::Binder<GoToSoldier>& b) {
  b.base<eng::Component>().field("_Target", &GoToSoldier::_Target).method("MoveToSoldier", &GoToSoldier::MoveToSoldier);
}

void LerpToRandomSoldier::describe(eng::Binder<LerpToRandomSoldier>& b) {
  b.base<eng::Component>()
      .field("_TargetTransform", &LerpToRandomSoldier::_TargetTransform)
      .field("_Offset", &LerpToRandomSoldier::_Offset)
      .method("FindTargetTransform", &LerpToRandomSoldier::FindTargetTransform);
}

}  // namespace game
