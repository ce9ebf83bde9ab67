#pragma once
// SavedValues: the whole game's memory between scenes and between runs. A static store, never
// instantiated: every value that survives a scene change is one of its fields. The fields with a preference
// key are written all at once by SaveGame::Save and read back by SaveGame::Load (save_game.hpp); the others
// live only while the program runs, written by one scene and read by the next.
//
// The start values are set once, when the program starts (restoreStartValues in saved_values.cpp is their
// one source); nothing in the game resets the store afterwards. "None" for a string is the empty string.
//
// Army numbering trap kept on purpose (stored keys depend on it): _Faction 0 is the Allied army and 1 the
// German army; keys beginning "Us" hold the German army's values and "Uk" the Allied army's, while
// "_USLevelStarsKey" holds the Allied stars and "_GERLevelStarsKey" the German ones.
#include <array>
#include <string>
#include <vector>

#include "core/enums/global_enums.hpp"
#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"

namespace game {

class Army;  // the army content record, defined with the sides and armies

class SavedValues {
 public:
  SavedValues() = delete;

  // Unit types per army (indexed by GlobalEnums.Rank) and campaign levels per army (level number - 1).
  static constexpr int kUnitTypes = 15;
  static constexpr int kLevels = 56;
  // The unlocked-level counters never go past this level number.
  static constexpr int kMaxUnlockedLevel = 55;

  // --- Options (persisted) ---
  static inline int _QualityLevel;            // graphics quality 0..4
  static inline int _SoundVolume;             // 1 on, 0 off
  static inline int _Difficulty;              // 0..2
  static inline float _LookSensitivity;       // first-person and chase cameras
  static inline int _ShootingAssist;          // first-person automatic shooting 1 on, 0 off
  static inline int _Language;                // 0 English; see LocalizationText
  static inline int _LanguageMenuFirstTimeOpened;  // 1 once a language was chosen or detected

  // --- Campaign progress (persisted) ---
  static inline int _RunnedOnce;              // persisted; nothing changes it
  static inline int _LevelUnlockedGerman;     // highest unlocked level number, German army
  static inline int _LevelUnlockedAllies;     // highest unlocked level number, Allied army
  static inline int _GamesWon;
  static inline int _IsTutorialEnded;
  static inline int _GameRated;               // 1 once the rate prompt was answered either way
  static inline int _Gold;
  static inline float _DifficultyMultiplier;  // enemy health and damage factor, 0.3..1.0
  static inline std::array<int, kLevels> _USLevelStars;   // Allied stars 0..3 per level
  static inline std::array<int, kLevels> _GERLevelStars;  // German stars 0..3 per level

  // --- Barracks (persisted) ---
  // Slot lists hold a GlobalEnums.Rank value plus 1, 0 for an empty slot.
  static inline std::vector<int> _UsSlotUnits;  // German army
  static inline std::vector<int> _UkSlotUnits;  // Allied army
  static inline std::array<int, kUnitTypes> _UsUnitsUnlocked;   // German, 1 unlocked
  static inline std::array<int, kUnitTypes> _UkUnitsUnlocked;   // Allied, 1 unlocked
  static inline std::array<int, kUnitTypes> _GermanUnitLevels;  // upgrade level, 1 gives no bonus
  static inline std::array<int, kUnitTypes> _AlliesUnitLevels;

  // --- Profile and statistics (persisted) ---
  static inline std::string pId;  // the player's identity towards the map service: lower-case 8-4-4-4-12 UUID
  static inline std::string _PlayerNickname;
  static inline int _PlayerAvatarIndex;
  static inline int _PlayerLevel;
  static inline int _PlayerMaxLevel;
  static inline int _PlayerExp;
  static inline int _PlayerMaxExp;
  static inline int _FpsKills;
  static inline int _FpsDeaths;
  static inline int _FpsHeadshots;
  static inline int _FpsShotsFired;
  static inline int _SandboxObjectsPlaced;
  static inline int _SandboxMapsUploaded;
  static inline int _SandboxMapsDownloaded;
  static inline int _SandboxMapsDownloadedByOthers;
  // Experience needed per level (30 levels).
  static constexpr std::array<int, 30> _XpLimitsLevels{100, 150, 180, 230, 250, 300, 340, 390, 430, 465,
                                                       500, 550, 580, 600, 625, 650, 700, 750, 800, 840,
                                                       900, 935, 1000, 1050, 1100, 1150, 1200, 1250, 1300, 1500};

  // --- Sandbox and community maps (persisted) ---
  static inline int _SandboxAdTimer;             // sandbox advert pacing counter
  static inline int _ObjectSnapping;             // 1 on, 0 off
  static inline int _TerrainEditTutorialShown;
  static inline std::vector<std::string> _RatedMapsKeys;  // stored joined with ","

  // --- Memory only: handed from scene to scene ---
  static inline int _ScreenResX;  // display size captured by the lobby; base of the resolution scaling
  static inline int _ScreenResY;
  static inline eng::Asset<Army> _SetArmy;  // the army chosen in the menu
  static inline int _Faction;     // 0 Allied, 1 German
  static inline int _FactionSandbox;
  static inline int _FpsWeaponIndex;  // GlobalEnums.Weapons value last chosen by the first-person rifleman
  static inline std::string _MenuToOpen;  // when set, the menu opens sub-menu 1 and clears it
  static inline int _IndexToOpen;
  static inline std::string _LevelToGoFromRatedMenu;  // scene loaded after the rate prompt
  static inline int _Chapter;
  static inline std::vector<int> _SlotUnits;  // the running battle's six slot types (Rank, -1 empty)
  static inline bool _BackFromBarracks;
  static inline int _ActualLevelDeaths;  // own units lost in the running battle
  static inline bool _IsSaving;
  static inline std::string _LoadSandboxScene;
  static inline bool _LoadAutoSave;
  static inline float _CameraPositionX;
  static inline float _CameraPositionZ;
  static inline int _ActualLevelIndex;
  static inline std::string _LevelToLoad;  // level configuration the next battle scene applies
  static inline bool _IsProEditing;
  static inline int _LevelDayTime;
  static inline int _LevelFog;
  static inline int _LevelRain;
  static inline int _LevelSnow;
  static inline bool _SandboxLevelObjectsLoaded;
  static inline bool _CreateCloneOnBeginning;
  static inline bool _IsFpsCrouching;
  static inline int _EnemyAIstartCommand;
  static inline bool _IsInRtsCamMode;
  static inline int _ActualLevel3StarMaxDeaths;
  static inline int _ActualLevel2StarMaxDeaths;
  static inline std::string ActualOpenedLevelOwnerId;
  static inline std::string _BriefingText;
  static inline GlobalEnums::Faction _SandboxDuplicateActualFaction;
  static inline float _BombardingCooldown;
  static inline eng::Vec3 _LastSetSoldierSandboxRotation;
  static inline bool _EditingUsingLocalRotation;

  // Puts every field back to its start value, with a new pId and nickname. The game never calls it; tests
  // and tools do, to begin from a fresh store.
  static void restoreStartValues();

  // A new player id: a random lower-case version-4 UUID.
  static std::string newPlayerId();
  // A new nickname: "Player" and a random integer in 100000..999998.
  static std::string newPlayerNickname();

 private:
  // Declared after every field so that it runs after their own initialisation.
  static inline const bool started_ = (restoreStartValues(), true);
};

}  // namespace game
