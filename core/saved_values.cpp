/*
 * Sets the start contents of the static store and makes the random player identity. The header's
 * started_ member triggers restoreStartValues during static initialisation, so SaveGame::Load
 * later finds usable values for keys that are not stored. The fresh id and nickname last only
 * until Load finds saved ones.
 */
#include "core/saved_values.hpp"

#include <cstdint>
#include <string_view>

#include "engine/base/random.hpp"

namespace game {

std::string SavedValues::newPlayerId() { return eng::uuid4(); }

std::string SavedValues::newPlayerNickname() {
  // Drawn from the UUID source, not the shared generator: that one starts from a fixed seed, so every fresh
  // install would get the same name, and a draw from it would shift a seeded replay.
  const std::string bits = eng::uuid4();
  uint32_t seed = 0;
  // The first eight characters of a UUID are hex digits before its first hyphen, and eight digits
  // fill exactly 32 bits. The arithmetic expects lower case: "0000001f" gives 1 * 16 + 15 = 31.
  for (char c : std::string_view(bits).substr(0, 8))
    seed = seed * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  eng::Random draw(static_cast<int32_t>(seed));
  return "Player" + std::to_string(draw.rangeIncl(100000, 999998));
}

void SavedValues::restoreStartValues() {
  _QualityLevel = 1;
  _SoundVolume = 1;
  _Difficulty = 0;
  _LookSensitivity = 1.0f;
  _ShootingAssist = 1;
  _Language = 0;
  _LanguageMenuFirstTimeOpened = 0;

  _RunnedOnce = 0;
  _LevelUnlockedGerman = 1;
  _LevelUnlockedAllies = 1;
  _GamesWon = 0;
  _IsTutorialEnded = 0;
  _GameRated = 0;
  _Gold = 0;
  _DifficultyMultiplier = 1.0f;
  _USLevelStars.fill(0);
  _GERLevelStars.fill(0);

  // Entries are rank plus 1, so 1, 2, 3 are ranks 0, 1, 2, the same three unlocked below; change
  // both together.
  _UsSlotUnits = {1, 2, 3, 0, 0, 0};
  _UkSlotUnits = {1, 2, 3, 0, 0, 0};
  _UsUnitsUnlocked = {1, 1, 1};  // the rest 0
  _UkUnitsUnlocked = {1, 1, 1};
  _GermanUnitLevels.fill(1);
  _AlliesUnitLevels.fill(1);

  pId = newPlayerId();
  _PlayerNickname = newPlayerNickname();
  _PlayerAvatarIndex = 0;
  _PlayerLevel = 1;
  _PlayerMaxLevel = 30;
  _PlayerExp = 0;
  // Matches the first entry of _XpLimitsLevels, as the maximum level of 30 matches its length.
  _PlayerMaxExp = 100;
  _FpsKills = 0;
  _FpsDeaths = 0;
  _FpsHeadshots = 0;
  _FpsShotsFired = 0;
  _SandboxObjectsPlaced = 0;
  _SandboxMapsUploaded = 0;
  _SandboxMapsDownloaded = 0;
  _SandboxMapsDownloadedByOthers = 0;

  _SandboxAdTimer = 0;
  _ObjectSnapping = 1;
  _TerrainEditTutorialShown = 0;
  _RatedMapsKeys.clear();

  _ScreenResX = 0;
  _ScreenResY = 0;
  _SetArmy.reset();
  _Faction = 0;
  _FactionSandbox = 0;
  _FpsWeaponIndex = 1;
  _MenuToOpen.clear();
  _IndexToOpen = 0;
  _LevelToGoFromRatedMenu = "Scene_Menu";
  _Chapter = 1;
  // Plain ranks without the plus 1, so 0 is a unit here, not an empty slot.
  _SlotUnits = {0, 1, 2, 3, 4, 5};
  _BackFromBarracks = false;
  _ActualLevelDeaths = 0;
  _IsSaving = false;
  _LoadSandboxScene.clear();
  _LoadAutoSave = false;
  _CameraPositionX = 0;
  _CameraPositionZ = 0;
  _ActualLevelIndex = 0;
  _LevelToLoad.clear();
  _IsProEditing = false;
  _LevelDayTime = 0;
  _LevelFog = 0;
  _LevelRain = 0;
  _LevelSnow = 0;
  _SandboxLevelObjectsLoaded = false;
  _CreateCloneOnBeginning = true;
  _IsFpsCrouching = false;
  _EnemyAIstartCommand = 0;
  _IsInRtsCamMode = true;
  _ActualLevel3StarMaxDeaths = 0;
  _ActualLevel2StarMaxDeaths = 0;
  ActualOpenedLevelOwnerId.clear();
  _BriefingText.clear();
  _SandboxDuplicateActualFaction = GlobalEnums::Faction::Neutral;
  _BombardingCooldown = 0;
  _LastSetSoldierSandboxRotation = eng::Vec3(0);
  _EditingUsingLocalRotation = true;
}

}  // namespace game
