/*
 * Ties a unit to its side. The start picks the controller by faction and registers with it; from
 * then on _Registered decides whether joining or leaving still has work to do, and destruction
 * takes the unit off again. The two area reactions read the side's list through ownSide, copy the
 * comrades in reach, and test each one again just before acting on it, because an earlier reaction
 * may have killed or moved a later one.
 */
#include "units/soldier_ww1.hpp"

#include <vector>

#include "control/weapon_parts.hpp"
#include "core/build_slot.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/ranks.hpp"
#include "core/voiceover_manager.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/sandbox_item.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/spatial_index.hpp"

namespace game {

// Without a game controller the side becomes an empty reference; RegisterSoldier then returns with
// _Registered still false, so a later call can still join.
void SoldierWW1::LateStart() {
  GameController* hub = GameController::_I.get();
  if (_Faction == GlobalEnums::Faction::Enemy) {
    _FactionController = hub ? hub->_Enemy : eng::Ref<FactionController>();
  } else if (_Faction == GlobalEnums::Faction::Ally) {
    _FactionController = hub ? hub->_Ally : eng::Ref<FactionController>();
    if (AutoShootTarget* target = _MyAutoShootTarget.get()) target->object().setActive(false);
  } else {
    eng::log::warn("Unit " + name() + " belongs to neither side and joins no side list");
    return;
  }
  RegisterSoldier();
}

FactionController* SoldierWW1::ownSide() const {
  // Tests the faction as well as the reference, because _FactionController is a bound field and
  // may be filled on a unit that belongs to neither side.
  if (_Faction != GlobalEnums::Faction::Ally && _Faction != GlobalEnums::Faction::Enemy) return nullptr;
  return _FactionController.get();
}

namespace {
constexpr float kFallenAllyRadius = 35;
constexpr float kBombBlastRadius = 10;

// Own infantry that can react to something happening to a comrade: alive, not the player's body, not
// leaving the field.
SoldierWW1_Soldier* reactingInfantry(const eng::Ref<SoldierWW1>& ref, const SoldierWW1* self) {
  SoldierWW1* unit = ref.get();
  if (!unit || unit == self || unit->_IsFPS || unit->_IsMilitaryEquipment || !unit->_IsAlive) return nullptr;
  // The component can be removed while its object stays, so both are tested.
  if (unit->isDestroying() || unit->object().isDestroying()) return nullptr;
  // Other kinds of unit that pass the flags above give null here.
  return dynamic_cast<SoldierWW1_Soldier*>(unit);
}
}  // namespace

void SoldierWW1::AlertOtherAboutDead() {
  FactionController* side = ownSide();
  if (!side) return;
  // Of the ten values 0 to 9 only 0 and 1 leave calledOut false, which is the 20 percent chance of
  // a call.
  const int draw = eng::Random::shared().rangeIncl(0, 9);
  bool calledOut = draw > 1;  // about one death in five is called out
  GameController* hub = GameController::_I.get();
  VoiceoverManager* voice = hub ? hub->_VoiceoverManager.get() : nullptr;
  const eng::Vec3 here = transform().position();
  // The comrades near enough are taken before any reacts: a reaction may change the list.
  const std::vector<eng::Ref<SoldierWW1>> comrades =
      spatial::withinRefs(side->_FactionSoldiersWW1, here, kFallenAllyRadius, /*inclusive=*/false);
  for (const eng::Ref<SoldierWW1>& ref : comrades) {
    SoldierWW1_Soldier* comrade = reactingInfantry(ref, this);
    // Measured again because an earlier reaction may have moved this comrade; at exactly 35 m it
    // is already out of reach.
    if (!comrade || eng::math::distance(comrade->transform().position(), here) >= kFallenAllyRadius) continue;
    comrade->FallenAlly();
    // Setting calledOut at the first comrade who is free limits a death to one request. If all of
    // them are talking, nobody calls, while FallenAlly still reaches everyone.
    if (!calledOut && !comrade->_TalkingReplica) {
      calledOut = true;
      if (voice) voice->RequestManDownVoiceover(comrade->_Head.get(), comrade);
    }
  }
}

void SoldierWW1::BombBlastArea(int pDamage) {
  FactionController* side = ownSide();
  if (!side) return;
  const eng::Vec3 here = transform().position();
  // Damage can kill, and a death takes the unit off this very list: the ones in reach are taken first.
  const std::vector<eng::Ref<SoldierWW1>> comrades =
      spatial::withinRefs(side->_FactionSoldiersWW1, here, kBombBlastRadius, /*inclusive=*/false);
  for (const eng::Ref<SoldierWW1>& ref : comrades) {
    SoldierWW1_Soldier* comrade = reactingInfantry(ref, this);
    if (!comrade || eng::math::distance(comrade->transform().position(), here) >= kBombBlastRadius) continue;
    // Set before the damage, so the place of the blast is already known if the hit kills.
    comrade->_PlaceOfExplosion = &object();
    comrade->TakeDamage(pDamage, GlobalEnums::TypeOfDamage::FromBomb);
  }
}

void SoldierWW1::RegisterSoldier() {
  if (_Registered) return;
  FactionController* side = _FactionController.get();
  // No side yet is not an error: the flag stays false and the call can be repeated.
  if (!side) return;
  side->RegisterSoldier(this);
  _Registered = true;
}

void SoldierWW1::UnregisterSoldier() {
  if (!_Registered) return;
  // Cleared before the side is told, so a nested or repeated call ends at the guard. It is cleared
  // even when the controller is already gone.
  _Registered = false;
  if (FactionController* side = _FactionController.get()) side->UnregisterSoldier(this);
}

bool SoldierWW1::fliesPlane() const {
  if (_IsPlane) return true;
  // The player's body carries its plane state in a flag of its own class, hence the cast when
  // _IsPlane is off.
  const auto* body = dynamic_cast<const SoldierWW1_FPS*>(this);
  return body && body->_IsFpsPlane;
}

// Only stores the path, sharing ownership of it; starting to move is left to overrides.
void SoldierWW1::SetMyWay(std::shared_ptr<Way> pWay) { _MyWay = std::move(pWay); }

void SoldierWW1::onStart() { LateStart(); }

void SoldierWW1::onDestroy() {
  if (!runtime().scenes().isLoaded()) return;
  UnregisterSoldier();
}

void SoldierWW1::describe(eng::Binder<SoldierWW1>& b) {
  using S = SoldierWW1;
  // _MyWay is not bound here; a path reaches the unit at run time through SetMyWay.
  b.base<eng::Component>()
      .field("_IsAlive", &S::_IsAlive)
      .field("_IsFPS", &S::_IsFPS)
      .field("_IsMilitaryEquipment", &S::_IsMilitaryEquipment)
      .field("_IsPlane", &S::_IsPlane)
      .field("_IsDestroyedPlane", &S::_IsDestroyedPlane)
      .field("_IsTank", &S::_IsTank)
      .field("_IsTankTurret", &S::_IsTankTurret)
      .field("_IsOfficer", &S::_IsOfficer)
      .field("_IsSovietSoldier", &S::_IsSovietSoldier)
      .field("_UnitIsClickable", &S::_UnitIsClickable)
      .field("_HaveOfficerBonus", &S::_HaveOfficerBonus)
      .field("_HaveGeneralBonus", &S::_HaveGeneralBonus)
      .field("_Health", &S::_Health)
      .field("_MaxHealth", &S::_MaxHealth)
      .field("_Damage", &S::_Damage)
      .field("_Rank", &S::_Rank)
      .field("_MaxSpeed", &S::_MaxSpeed)
      .field("_BuildSlot", &S::_BuildSlot)
      .field("_Faction", &S::_Faction)
      .field("_FactionController", &S::_FactionController)
      .field("_Registered", &S::_Registered)
      .field("_ShotParticle", &S::_ShotParticle)
      .field("_ShotSoundAudioSource1", &S::_ShotSoundAudioSource1)
      .field("_ShotSoundAudioSource2", &S::_ShotSoundAudioSource2)
      .field("_ShotAudioSource1pitch", &S::_ShotAudioSource1pitch)
      .field("_ShotAudioSource2pitch", &S::_ShotAudioSource2pitch)
      .field("_Range", &S::_Range)
      .field("_MaxRange", &S::_MaxRange)
      .field("_MagazineCapacity", &S::_MagazineCapacity)
      .field("_MaxMagazineCapacity", &S::_MaxMagazineCapacity)
      .field("_MyAutoShootTarget", &S::_MyAutoShootTarget)
      .field("_ThisItem", &S::_ThisItem)
      .field("_Id", &S::_Id)
      .method("LateStart", &S::LateStart)
      .method("FindNearestEnemy", &S::FindNearestEnemy)
      .method("RegisterSoldier", &S::RegisterSoldier)
      .method("UnregisterSoldier", &S::UnregisterSoldier)
      .method("AlertOtherAboutDead", &S::AlertOtherAboutDead);
}

}  // namespace game
