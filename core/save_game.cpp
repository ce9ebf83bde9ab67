/*
 * Copies the persisted fields of SavedValues to and from the key-value preferences. Single values
 * go through one table, the per-slot, per-unit and per-level lists through index loops, and the
 * rated maps through one comma-joined string. Save ends with a flush; Load overwrites memory in
 * place, so unsaved changes to stored keys are lost, and then repairs what it read. Both rely on
 * the store already holding its start values, which set the slot count and many of the defaults.
 */
#include "core/save_game.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/saved_values.hpp"
#include "engine/io/preferences.hpp"

namespace game {

namespace {

using SV = SavedValues;

// One persisted single key. Save and Load both walk this table, so their orders cannot drift apart.
struct SingleKey {
  const char* key;
  // The pointer type also picks the preference call: int, float or string.
  std::variant<int*, float*, std::string*> field;
  // The value a missing key gives; none keeps the value in memory. Only int keys have a fixed one.
  std::optional<int> fixedDefault;
};

// A key's text can name another army than its field: LevelUnlockedUsKey holds the German counter.
// Changing a key orphans the value already stored under it. With GoldKey missing, Load gives 0
// whatever memory holds; with _PlayerLevel missing, it keeps the current level.
const SingleKey kSingleKeys[] = {
    {"RunnedOnceKey", &SV::_RunnedOnce, 0},
    {"GamesWonKey", &SV::_GamesWon, 0},
    {"LevelUnlockedUsKey", &SV::_LevelUnlockedGerman, 1},
    {"LevelUnlockedUkKey", &SV::_LevelUnlockedAllies, 1},
    {"IsTutorialEndedKey", &SV::_IsTutorialEnded, 0},
    {"GameRatedKey", &SV::_GameRated, 0},
    {"GoldKey", &SV::_Gold, 0},
    {"SoundVolumeKey", &SV::_SoundVolume, {}},
    {"QualityLevelKey", &SV::_QualityLevel, {}},
    {"DifficultyKey", &SV::_Difficulty, {}},
    {"LookSensitivityKey", &SV::_LookSensitivity, {}},
    {"DifficultyMultiplierKey", &SV::_DifficultyMultiplier, {}},
    {"SandboxAdTimerKey", &SV::_SandboxAdTimer, {}},
    {"_Language", &SV::_Language, {}},
    {"_LanguageMenuFirstTimeOpened", &SV::_LanguageMenuFirstTimeOpened, {}},
    {"_ShootingAssist", &SV::_ShootingAssist, {}},
    {"pIdkey", &SV::pId, {}},
    {"_ObjectSnapping", &SV::_ObjectSnapping, {}},
    {"_TerrainEditTutorialShown", &SV::_TerrainEditTutorialShown, {}},
    {"_PlayerNickname", &SV::_PlayerNickname, {}},
    {"_PlayerAvatarIndex", &SV::_PlayerAvatarIndex, {}},
    {"_PlayerLevel", &SV::_PlayerLevel, {}},
    {"_PlayerMaxLevel", &SV::_PlayerMaxLevel, {}},
    {"_PlayerExp", &SV::_PlayerExp, {}},
    {"_PlayerMaxExp", &SV::_PlayerMaxExp, {}},
    {"_FpsKills", &SV::_FpsKills, 0},
    {"_FpsDeaths", &SV::_FpsDeaths, 0},
    {"_FpsHeadshots", &SV::_FpsHeadshots, 0},
    {"_FpsShotsFired", &SV::_FpsShotsFired, 0},
    {"_SandboxObjectsPlaced", &SV::_SandboxObjectsPlaced, 0},
    {"_SandboxMapsUploaded", &SV::_SandboxMapsUploaded, 0},
    {"_SandboxMapsDownloaded", &SV::_SandboxMapsDownloaded, 0},
    {"_SandboxMapsDownloadedByOthers", &SV::_SandboxMapsDownloadedByOthers, 0},
};

constexpr const char* kRatedMapsKey = "RatedMapsKeys";

std::string indexed(std::string_view key, size_t i) { return std::string(key) + std::to_string(i); }

// The slot loop runs over the German list's length for both lists; the Allied list is padded with empty
// slots when it is shorter, so both always have a key per index.
void matchSlotLists() {
  // With six German and four Allied slots, two zeros are appended. The size test keeps resize from
  // ever shortening the Allied list.
  if (SV::_UkSlotUnits.size() < SV::_UsSlotUnits.size()) SV::_UkSlotUnits.resize(SV::_UsSlotUnits.size(), 0);
}

// Unlike std::isspace, this depends neither on the locale nor on the sign of char.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's text, so that text must outlive it. Text made only of
// blanks gives an empty view.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Level n sits at index n - 1, so the last passed level, unlocked - 1, is at index unlocked - 2.
// With unlocked 4, indices 0 to 2 are raised; with 1, the loop does not run. Stars already earned
// stay as they are.
void raiseZeroStarsBelow(int unlocked, std::array<int, SV::kLevels>& stars) {
  for (int i = 0; i <= unlocked - 2 && i < SV::kLevels; ++i)
    if (stars[static_cast<size_t>(i)] == 0) stars[static_cast<size_t>(i)] = 1;
}

}  // namespace

// With six slots this writes 33 single keys, 12 slot keys, 60 unit keys, 112 star keys and the
// rated maps: 218.
void SaveGame::Save() {
  eng::Preferences& prefs = eng::preferences();
  for (const SingleKey& k : kSingleKeys) {
    if (auto* i = std::get_if<int*>(&k.field)) prefs.setInt(k.key, **i);
    if (auto* f = std::get_if<float*>(&k.field)) prefs.setFloat(k.key, **f);
    if (auto* s = std::get_if<std::string*>(&k.field)) prefs.setString(k.key, **s);
  }

  matchSlotLists();
  for (size_t i = 0; i < SV::_UsSlotUnits.size(); ++i) {
    prefs.setInt(indexed("UsSlotUnitsKey", i), SV::_UsSlotUnits[i]);
    prefs.setInt(indexed("UkSlotUnitsKey", i), SV::_UkSlotUnits[i]);
  }
  // All four arrays have kUnitTypes entries, so one index fits them all.
  for (size_t i = 0; i < SV::_UsUnitsUnlocked.size(); ++i) {
    prefs.setInt(indexed("UsUnitsUnlockedKey", i), SV::_UsUnitsUnlocked[i]);
    prefs.setInt(indexed("UkUnitsUnlockedKey", i), SV::_UkUnitsUnlocked[i]);
    prefs.setInt(indexed("UsUnitLevelsKey", i), SV::_GermanUnitLevels[i]);
    prefs.setInt(indexed("UkUnitLevelsKey", i), SV::_AlliesUnitLevels[i]);
  }
  for (size_t i = 0; i < SV::_USLevelStars.size(); ++i) {
    prefs.setInt(indexed("_USLevelStarsKey", i), SV::_USLevelStars[i]);
    prefs.setInt(indexed("_GERLevelStarsKey", i), SV::_GERLevelStars[i]);
  }

  std::string joined;
  for (size_t i = 0; i < SV::_RatedMapsKeys.size(); ++i) {
    if (i) joined += ',';
    joined += SV::_RatedMapsKeys[i];
  }
  // An empty list is written as empty text, replacing an earlier list.
  prefs.setString(kRatedMapsKey, joined);

  prefs.flush();
}

void SaveGame::Load() {
  const eng::Preferences& prefs = eng::preferences();
  for (const SingleKey& k : kSingleKeys) {
    if (auto* i = std::get_if<int*>(&k.field)) **i = prefs.getInt(k.key, k.fixedDefault.value_or(**i));
    if (auto* f = std::get_if<float*>(&k.field)) **f = prefs.getFloat(k.key, **f);
    if (auto* s = std::get_if<std::string*>(&k.field)) **s = prefs.getString(k.key, **s);
  }

  // The number of slots read comes from the list in memory, since no length is stored.
  matchSlotLists();
  for (size_t i = 0; i < SV::_UsSlotUnits.size(); ++i) {
    SV::_UsSlotUnits[i] = prefs.getInt(indexed("UsSlotUnitsKey", i), SV::_UsSlotUnits[i]);
    SV::_UkSlotUnits[i] = prefs.getInt(indexed("UkSlotUnitsKey", i), SV::_UkSlotUnits[i]);
  }
  for (size_t i = 0; i < SV::_UsUnitsUnlocked.size(); ++i) {
    SV::_UsUnitsUnlocked[i] = prefs.getInt(indexed("UsUnitsUnlockedKey", i), SV::_UsUnitsUnlocked[i]);
    SV::_UkUnitsUnlocked[i] = prefs.getInt(indexed("UkUnitsUnlockedKey", i), SV::_UkUnitsUnlocked[i]);
    SV::_GermanUnitLevels[i] = prefs.getInt(indexed("UsUnitLevelsKey", i), SV::_GermanUnitLevels[i]);
    SV::_AlliesUnitLevels[i] = prefs.getInt(indexed("UkUnitLevelsKey", i), SV::_AlliesUnitLevels[i]);
  }
  for (size_t i = 0; i < SV::_USLevelStars.size(); ++i) {
    SV::_USLevelStars[i] = prefs.getInt(indexed("_USLevelStarsKey", i), SV::_USLevelStars[i]);
    SV::_GERLevelStars[i] = prefs.getInt(indexed("_GERLevelStarsKey", i), SV::_GERLevelStars[i]);
  }

  // Corrections, in this order.
  if (SV::_LevelUnlockedAllies > SV::kMaxUnlockedLevel) SV::_LevelUnlockedAllies = SV::kMaxUnlockedLevel;
  // The caps must come before the stars: a stored 70 becomes 55 and raises levels 1 to 54, whereas
  // uncapped it would raise all 56.
  if (SV::_LevelUnlockedGerman > SV::kMaxUnlockedLevel) SV::_LevelUnlockedGerman = SV::kMaxUnlockedLevel;

  // A level below the highest unlocked one was passed, so it shows at least one star.
  raiseZeroStarsBelow(SV::_LevelUnlockedAllies, SV::_USLevelStars);
  raiseZeroStarsBelow(SV::_LevelUnlockedGerman, SV::_GERLevelStars);

  // Map keys are UUIDs, so a plain split at "," is the stored format; blank pieces are dropped.
  SV::_RatedMapsKeys.clear();
  // The list was cleared first, so a missing key leaves it empty instead of keeping the values in
  // memory.
  const std::string text = prefs.getString(kRatedMapsKey);
  if (prefs.hasKey(kRatedMapsKey) && !text.empty()) {
    std::string_view rest = text;
    while (true) {
      const size_t comma = rest.find(',');
      // Without a comma, substr takes the whole remainder. The text "a, b,,c" yields a, b and c.
      const std::string_view piece = trimmed(rest.substr(0, comma));
      if (!piece.empty()) SV::_RatedMapsKeys.emplace_back(piece);
      // This must precede the next step: npos + 1 wraps to 0, so the loop would never advance.
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
}

}  // namespace game
