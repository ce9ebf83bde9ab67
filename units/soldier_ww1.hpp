#pragma once
// SoldierWW1: the base of every fighting thing of a battle (infantry, crews, field guns, tanks, turrets,
// planes) and of the player's body. It holds what every unit shares, how a unit joins and leaves its side's
// live list, and the two side-wide reactions of the own side: to a fallen comrade and to a cannon blast on
// the player's body. The damage, search and death steps belong to each kind.
//
// The base start runs LateStart at once; kinds that need a later registration replace it.
#include <memory>

#include "core/enums/global_enums.hpp"
#include "engine/content/asset.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class AudioSource;
class ParticleSystem;
}  // namespace eng

namespace game {

class AutoShootTarget;
class BuildSlot;
class FactionController;
class PitchChanger;
class Ranks;
class SandboxItem;
class Way;

class SoldierWW1 : public eng::Component {
 public:
  bool _IsAlive = true;
  bool _IsFPS = false;                // the player's body; set at the body's start
  bool _IsMilitaryEquipment = false;  // a machine: field gun, tank or plane
  bool _IsPlane = false;
  bool _IsDestroyedPlane = false;
  bool _IsTank = false;  // tanks and field guns
  bool _IsTankTurret = false;
  bool _IsOfficer = false;
  bool _IsSovietSoldier = false;
  bool _UnitIsClickable = true;
  bool _HaveOfficerBonus = false;
  bool _HaveGeneralBonus = false;
  int _Health = 50;
  int _MaxHealth = 50;
  int _Damage = 30;
  eng::Asset<Ranks> _Rank;  // the unit type
  float _MaxSpeed = 8;
  eng::Ref<BuildSlot> _BuildSlot;  // the build slot the unit was bought on, if any
  GlobalEnums::Faction _Faction = GlobalEnums::Faction::Neutral;
  eng::Ref<FactionController> _FactionController;  // taken from the side at late start
  bool _Registered = false;                        // the unit is in its side's live list
  eng::Ref<eng::ParticleSystem> _ShotParticle;     // muzzle effect
  eng::Ref<eng::AudioSource> _ShotSoundAudioSource1;
  eng::Ref<eng::AudioSource> _ShotSoundAudioSource2;
  eng::Ref<PitchChanger> _ShotAudioSource1pitch;  // random pitch of the shot sources, where they have one
  eng::Ref<PitchChanger> _ShotAudioSource2pitch;
  float _Range = 40;  // firing range, metres
  float _MaxRange = 40;
  int _MagazineCapacity = 5;  // shots left in the magazine
  int _MaxMagazineCapacity = 5;
  eng::Ref<AutoShootTarget> _MyAutoShootTarget;  // aim-assist collider; own-side ones are switched off
  eng::Asset<SandboxItem> _ThisItem;             // the catalogue entry a sandbox unit was placed from
  int _Id = 0;                                   // sandbox object id, shared by the unit's undo steps
  // The path the unit follows; shared with the way list, so it stays readable after the list drops it.
  std::shared_ptr<Way> _MyWay;

  // --- Virtual operations, in slot order ---------------------------------------------------------------
  // Takes the side controller of _Faction (an Ally unit also switches its aim-assist target off), joins the
  // side's live list and sets _Registered. A unit of neither side has no controller and stays unlisted.
  virtual void LateStart();
  virtual void TakeDamage(int pDamage, GlobalEnums::TypeOfDamage typeOfDamage) = 0;
  virtual void FindNearestEnemy() = 0;
  virtual void Die(GlobalEnums::TypeOfDamage typeOfDamage) = 0;
  // Takes the way as the unit's path; an AI unit also starts moving along it.
  virtual void SetMyWay(std::shared_ptr<Way> pWay);

  // Join or leave the side's live list once, guarded by _Registered.
  void RegisterSoldier();
  void UnregisterSoldier();

  // A death among the own side: nearby own infantry (not this unit, the player's body or machines, within
  // 35 m) learn of it, and in about one death of five the first of them that is not talking calls it out.
  void AlertOtherAboutDead();
  // A cannon hit on the player's body: own infantry strictly within 10 m takes pDamage as a bomb hit.
  void BombBlastArea(int pDamage);

  // --- Kinds ---------------------------------------------------------------------------------------------
  // Side-wide commands treat field guns as tanks: both write their command straight into _ActualCommand.
  bool countsAsTank() const { return _IsTank; }
  bool isPlaneKind() const { return _IsPlane; }
  bool isFirstPersonBody() const { return _IsFPS; }
  bool isMachine() const { return _IsMilitaryEquipment; }
  // An AI plane, or the player's body flying one.
  bool fliesPlane() const;

  void onStart() override;
  // Leaving the field for good takes the unit off its side's list, whether the object goes or only this
  // component (not while a scene is being unloaded, when the lists go with it).
  void onDestroy() override;

  // Appends the unit's save record to the sandbox controller's save list.
  void RegisterToSoldierData();

  static void describe(eng::Binder<SoldierWW1>& b);

 private:
  // The live list of this unit's side, or null for a unit of neither side.
  FactionController* ownSide() const;
};

}  // namespace game
