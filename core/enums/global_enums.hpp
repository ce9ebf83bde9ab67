#pragma once
// The shared enumerations of the whole game. Content, saves and button bindings give them by number, so
// a value never changes once given (gaps and out-of-order values included).
#include <cstdint>

namespace game::GlobalEnums {

// A unit's current and start command, and a side's current command.
enum class Command : int32_t {
  Defense = 0,
  Offense = 1,
  HoldPosition = 2,
  InFight = 3,
  Load = 4,
  Died = 5,
  Push = 6,
  SeeFPS = 7,
  Victory = 8,
  None = 9,
  ShootFPS = 10,
  Explosion = 11,
  TakeCover = 12,
  FindNearestCoverPosition = 13,
  FollowNearestCoverPosition = 14,
  FollowEnemyPosition = 15,
  Shoot = 16,
  ThrowGrenade = 17,
  BackToStartPosition = 18,
  FindCoverTowardsEnemy = 19,
};

// Side-wide orders of the enemy's timed script and of a level's enemy start command (there is no 2).
enum class BattleCommand : int32_t {
  Defense = 0,
  Offense = 1,
  InFight = 3,
  TankOffence = 4,
  FlagOffense = 5,
  TankDefence = 6,
  FlagDefence = 7,
  HoldPosition = 8,
  Victory = 9,
  TakeCover = 10,
  FindCoverTowardsEnemy = 11,
};

// Colour tag of the player's side; nothing depends on it.
enum class FactionColor : int32_t { Red = 0, Blue = 1, White = 2 };

// Relative to the player, whose side is always Ally; Neutral belongs to no side.
enum class Faction : int32_t { Ally = 0, Enemy = 1, Neutral = 2 };

enum class GameMode : int32_t { Strategy = 0, Fps = 1, Building = 2, Sandbox = 3 };

// Unit type: the index into an army's unit-type list and the per-type arrays of the store.
enum class Rank : int32_t {
  Infantryman = 0,
  Machinegunner = 1,
  Sniper = 2,
  Officer = 3,
  General = 4,
  Plane1 = 5,
  Tank1 = 6,
  Tank2 = 7,
  Tank4 = 8,
  Tank3 = 9,
  WinterInfantryman = 10,
  Antitank = 11,
  Plane2 = 12,
  Plane3_bomber = 13,
  Plane4_desert = 14,
  ArttileryUnit = 15,
};

// The sandbox editor's current tool.
enum class EditMode : int32_t { None = 0, Move = 1, Rotate = 2, Scale = 3, Copy = 4, UpDown = 5 };

// Kind of a hit passed to a unit's damage operation.
enum class TypeOfDamage : int32_t {
  Normal = 0,
  FromFps = 1,
  FromCannon = 2,
  FromBomb = 3,
  FromFPSCannon = 4,
  FromMelee = 5,
};

// A first-person weapon's kind.
enum class Weapons : int32_t {
  None = 0,
  Rifle = 1,
  Sword = 2,
  Pistol = 3,
  Monoculare = 4,
  Spontoon = 5,
  Drum = 6,
  Cannon = 7,
};

enum class TypeOfCoverPosition : int32_t { None = 0, Bunker = 1, Trench = 2, Battlefield = 3, Officer = 4 };

// Kind of a build slot and of the unit type being placed.
enum class TypeOfSpawnPoint : int32_t { None = 0, Plane = 1, Tank = 2, Artillery = 3 };

// The pose a soldier takes at a cover point.
enum class CoverPose : int32_t { Unchanged = 0, Standing = 1, Crouched = 2, Prone = 3 };

// Index into a soldier's table of rifle placements per animation state.
enum class WeaponPositionState : int32_t {
  Idle = 0,
  IdleAiming = 1,
  Walking = 2,
  Run = 3,
  Crouched = 4,
  CrouchedWalking = 5,
  Prone = 6,
  ThrowingGrenade = 7,
  CrouchThrowingGrenade = 8,
  Reloading = 9,
  CrouchReloading = 10,
  CrouchRun = 11,
  ProneForward = 12,
};

// One state machine's values shared by a field gun, its crew members and the first-person gun.
enum class CrewState : int32_t {
  Idle = 0,
  MovingToPosition = 1,
  FollowingTransform = 2,
  AtPosition = 3,
  MovingToAim = 4,
  Defending = 5,
  ReadyToFire = 6,
  MovingToReload = 7,
  Reloading = 8,
  Aiming = 9,
  WaitingForReload = 10,
  Firing = 11,
  Resetting = 12,
  MovingToRotate = 13,
  Rotating = 14,
  MovingToIdle = 15,
  MovingFPS = 16,
  RecoveringToNavMesh = 17,
};

// Gives content the names of every enumeration above (numbers stay accepted).
void registerNames();

}  // namespace game::GlobalEnums
