#include "units/soldier_ww1.hpp"

#include "core/build_slot.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/ranks.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "units/auto_shoot_target.hpp"
#include "units/soldier_ww1_fps.hpp"

namespace game {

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
  if (_Faction != GlobalEnums::Faction::Ally && _Faction != GlobalEnums::Faction::Enemy) return nullptr;
  return _FactionController.get();
}

void SoldierWW1::AlertOtherAboutDead() {}

void SoldierWW1::BombBlastArea(int) {}

void SoldierWW1::RegisterSoldier() {
  if (_Registered) return;
  FactionController* side = _FactionController.get();
  if (!side) return;
  side->RegisterSoldier(this);
  _Registered = true;
}

void SoldierWW1::UnregisterSoldier() {
  if (!_Registered) return;
  _Registered = false;
  if (FactionController* side = _FactionController.get()) side->UnregisterSoldier(this);
}

bool SoldierWW1::fliesPlane() const {
  if (_IsPlane) return true;
  const auto* body = dynamic_cast<const SoldierWW1_FPS*>(this);
  return body && body->_IsFpsPlane;
}

void SoldierWW1::SetMyWay(std::shared_ptr<Way> pWay) { _MyWay = std::move(pWay); }

void SoldierWW1::onStart() { LateStart(); }

void SoldierWW1::onDestroy() {
  if (!runtime().scenes().isLoaded()) return;
  UnregisterSoldier();
}

void SoldierWW1::describe(eng::Binder<SoldierWW1>& b) {
  using S = SoldierWW1;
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
      .field("_Range", &S::_Range)
      .field("_MaxRange", &S::_MaxRange)
      .field("_MagazineCapacity", &S::_MagazineCapacity)
      .field("_MaxMagazineCapacity", &S::_MaxMagazineCapacity)
      .field("_MyAutoShootTarget", &S::_MyAutoShootTarget)
      .field("_Id", &S::_Id)
      .method("LateStart", &S::LateStart)
      .method("FindNearestEnemy", &S::FindNearestEnemy)
      .method("RegisterSoldier", &S::RegisterSoldier)
      .method("UnregisterSoldier", &S::UnregisterSoldier)
      .method("AlertOtherAboutDead", &S::AlertOtherAboutDead);
}

}  // namespace game
