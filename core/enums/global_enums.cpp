/*
 * Registers, for each shared enumeration, the pairs of name and value by which content can refer
 * to it. The values come from the enumerators themselves, so the order of rows here carries no
 * meaning. A new enumerator needs a row of its own before content can use its name, and changing a
 * string breaks content that was written with the old one.
 */
#include "core/enums/global_enums.hpp"

#include "engine/content/type_info.hpp"

namespace game::GlobalEnums {

void registerNames() {
  // None is 9 here, not 0 as in several enumerations below, so a zeroed Command means Defense
  // rather than no command.
  eng::registerEnum<Command>("GlobalEnums.Command", {
      {"Defense", Command::Defense},
      {"Offense", Command::Offense},
      {"HoldPosition", Command::HoldPosition},
      {"InFight", Command::InFight},
      {"Load", Command::Load},
      {"Died", Command::Died},
      {"Push", Command::Push},
      {"SeeFPS", Command::SeeFPS},
      {"Victory", Command::Victory},
      {"None", Command::None},
      {"ShootFPS", Command::ShootFPS},
      {"Explosion", Command::Explosion},
      {"TakeCover", Command::TakeCover},
      {"FindNearestCoverPosition", Command::FindNearestCoverPosition},
      {"FollowNearestCoverPosition", Command::FollowNearestCoverPosition},
      {"FollowEnemyPosition", Command::FollowEnemyPosition},
      {"Shoot", Command::Shoot},
      {"ThrowGrenade", Command::ThrowGrenade},
      {"BackToStartPosition", Command::BackToStartPosition},
      {"FindCoverTowardsEnemy", Command::FindCoverTowardsEnemy},
  });
  // Shares many names with Command but not their numbers: HoldPosition is 2 there and 8 here,
  // Victory 8 and 9, TakeCover 12 and 10. A plain cast between the two would change the order
  // given, so convert by name. The spelling also varies between Offense and TankOffence, and
  // content has to match it exactly.
  eng::registerEnum<BattleCommand>("GlobalEnums.BattleCommand", {
      {"Defense", BattleCommand::Defense},
      {"Offense", BattleCommand::Offense},
      {"InFight", BattleCommand::InFight},
      {"TankOffence", BattleCommand::TankOffence},
      {"FlagOffense", BattleCommand::FlagOffense},
      {"TankDefence", BattleCommand::TankDefence},
      {"FlagDefence", BattleCommand::FlagDefence},
      {"HoldPosition", BattleCommand::HoldPosition},
      {"Victory", BattleCommand::Victory},
      {"TakeCover", BattleCommand::TakeCover},
      {"FindCoverTowardsEnemy", BattleCommand::FindCoverTowardsEnemy},
  });
  eng::registerEnum<FactionColor>("GlobalEnums.FactionColor", {
      {"Red", FactionColor::Red},
      {"Blue", FactionColor::Blue},
      {"White", FactionColor::White},
  });
  // Not the numbering of SavedValues::_Faction, where 0 and 1 stand for the two armies. A player
  // in the German campaign has 1 there, yet the player's units are still Ally, 0, here.
  eng::registerEnum<Faction>("GlobalEnums.Faction", {
      {"Ally", Faction::Ally},
      {"Enemy", Faction::Enemy},
      {"Neutral", Faction::Neutral},
  });
  eng::registerEnum<GameMode>("GlobalEnums.GameMode", {
      {"Strategy", GameMode::Strategy},
      {"Fps", GameMode::Fps},
      {"Building", GameMode::Building},
      {"Sandbox", GameMode::Sandbox},
  });
  // Tank4 is 8 and Tank3 is 9, so the rows follow the values and not the names. As the numbers
  // index per-type arrays, swapping these two to look tidy would exchange their data. The planes
  // are not contiguous either: Plane1 is 5 and Plane2 is 12, so a range test cannot pick them out.
  eng::registerEnum<Rank>("GlobalEnums.Rank", {
      {"Infantryman", Rank::Infantryman},
      {"Machinegunner", Rank::Machinegunner},
      {"Sniper", Rank::Sniper},
      {"Officer", Rank::Officer},
      {"General", Rank::General},
      {"Plane1", Rank::Plane1},
      {"Tank1", Rank::Tank1},
      {"Tank2", Rank::Tank2},
      {"Tank4", Rank::Tank4},
      {"Tank3", Rank::Tank3},
      {"WinterInfantryman", Rank::WinterInfantryman},
      {"Antitank", Rank::Antitank},
      {"Plane2", Rank::Plane2},
      {"Plane3_bomber", Rank::Plane3_bomber},
      {"Plane4_desert", Rank::Plane4_desert},
      {"ArttileryUnit", Rank::ArttileryUnit},
  });
  eng::registerEnum<EditMode>("GlobalEnums.EditMode", {
      {"None", EditMode::None},
      {"Move", EditMode::Move},
      {"Rotate", EditMode::Rotate},
      {"Scale", EditMode::Scale},
      {"Copy", EditMode::Copy},
      {"UpDown", EditMode::UpDown},
  });
  // Case differs between FromFps and FromFPSCannon; both strings are spelled just like their
  // enumerators.
  eng::registerEnum<TypeOfDamage>("GlobalEnums.TypeOfDamage", {
      {"Normal", TypeOfDamage::Normal},
      {"FromFps", TypeOfDamage::FromFps},
      {"FromCannon", TypeOfDamage::FromCannon},
      {"FromBomb", TypeOfDamage::FromBomb},
      {"FromFPSCannon", TypeOfDamage::FromFPSCannon},
      {"FromMelee", TypeOfDamage::FromMelee},
  });
  eng::registerEnum<Weapons>("GlobalEnums.Weapons", {
      {"None", Weapons::None},
      {"Rifle", Weapons::Rifle},
      {"Sword", Weapons::Sword},
      {"Pistol", Weapons::Pistol},
      {"Monoculare", Weapons::Monoculare},
      {"Spontoon", Weapons::Spontoon},
      {"Drum", Weapons::Drum},
      {"Cannon", Weapons::Cannon},
  });
  // Trench is the value FactionController::AreAllyTrenchCoverPositions searches for; None is the
  // default of a new CoverPosition.
  eng::registerEnum<TypeOfCoverPosition>("GlobalEnums.TypeOfCoverPosition", {
      {"None", TypeOfCoverPosition::None},
      {"Bunker", TypeOfCoverPosition::Bunker},
      {"Trench", TypeOfCoverPosition::Trench},
      {"Battlefield", TypeOfCoverPosition::Battlefield},
      {"Officer", TypeOfCoverPosition::Officer},
  });
  // A kind of slot, not a unit type: Tank is 2 here, while the tanks in Rank run from 6 to 9.
  eng::registerEnum<TypeOfSpawnPoint>("GlobalEnums.TypeOfSpawnPoint", {
      {"None", TypeOfSpawnPoint::None},
      {"Plane", TypeOfSpawnPoint::Plane},
      {"Tank", TypeOfSpawnPoint::Tank},
      {"Artillery", TypeOfSpawnPoint::Artillery},
  });
  eng::registerEnum<CoverPose>("GlobalEnums.CoverPose", {
      {"Unchanged", CoverPose::Unchanged},
      {"Standing", CoverPose::Standing},
      {"Crouched", CoverPose::Crouched},
      {"Prone", CoverPose::Prone},
  });
  // The values index a table of placements, so a new state belongs at the end, as 13, and needs a
  // table entry to go with it.
  eng::registerEnum<WeaponPositionState>("GlobalEnums.WeaponPositionState", {
      {"Idle", WeaponPositionState::Idle},
      {"IdleAiming", WeaponPositionState::IdleAiming},
      {"Walking", WeaponPositionState::Walking},
      {"Run", WeaponPositionState::Run},
      {"Crouched", WeaponPositionState::Crouched},
      {"CrouchedWalking", WeaponPositionState::CrouchedWalking},
      {"Prone", WeaponPositionState::Prone},
      {"ThrowingGrenade", WeaponPositionState::ThrowingGrenade},
      {"CrouchThrowingGrenade", WeaponPositionState::CrouchThrowingGrenade},
      {"Reloading", WeaponPositionState::Reloading},
      {"CrouchReloading", WeaponPositionState::CrouchReloading},
      {"CrouchRun", WeaponPositionState::CrouchRun},
      {"ProneForward", WeaponPositionState::ProneForward},
  });
  // Some names recur from WeaponPositionState with other numbers: Reloading is 8 here and 9 there.
  // Only Idle is 0 in both.
  eng::registerEnum<CrewState>("GlobalEnums.CrewState", {
      {"Idle", CrewState::Idle},
      {"MovingToPosition", CrewState::MovingToPosition},
      {"FollowingTransform", CrewState::FollowingTransform},
      {"AtPosition", CrewState::AtPosition},
      {"MovingToAim", CrewState::MovingToAim},
      {"Defending", CrewState::Defending},
      {"ReadyToFire", CrewState::ReadyToFire},
      {"MovingToReload", CrewState::MovingToReload},
      {"Reloading", CrewState::Reloading},
      {"Aiming", CrewState::Aiming},
      {"WaitingForReload", CrewState::WaitingForReload},
      {"Firing", CrewState::Firing},
      {"Resetting", CrewState::Resetting},
      {"MovingToRotate", CrewState::MovingToRotate},
      {"Rotating", CrewState::Rotating},
      {"MovingToIdle", CrewState::MovingToIdle},
      {"MovingFPS", CrewState::MovingFPS},
      {"RecoveringToNavMesh", CrewState::RecoveringToNavMesh},
  });
}

}  // namespace game::GlobalEnums
