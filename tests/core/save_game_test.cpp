/*
 * Checks how the static SavedValues travel to and from the preferences store through
 * SaveGame::Save and SaveGame::Load. One table of keys in storage order supplies the expected
 * write order, the value types and the defaults for missing keys. The fixture's use() swaps in a
 * new recording store without touching the values in memory, so a test can load from one store and
 * save into another. savedNow() relies on this to read the memory back as key-value pairs. Because
 * the values are static, they are restored before and after each fixture test, and again inside
 * tests that run several cases.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/io/preferences.hpp"

namespace game {
namespace {

using eng::PrefMap;
using eng::PrefType;
using eng::PrefValue;
using SV = SavedValues;

// One row of the key table. The type decides which kind of value a write must carry and which
// filler a test stores under the key.
struct Single {
  const char* key;
  PrefType type;
  std::optional<int> fixedDefault;  // none: a missing key keeps the value in memory
};

// The single keys in the order they are stored.
const std::vector<Single> kSingles = {
    {"RunnedOnceKey", PrefType::Int, 0},
    {"GamesWonKey", PrefType::Int, 0},
    {"LevelUnlockedUsKey", PrefType::Int, 1},
    {"LevelUnlockedUkKey", PrefType::Int, 1},
    {"IsTutorialEndedKey", PrefType::Int, 0},
    {"GameRatedKey", PrefType::Int, 0},
    {"GoldKey", PrefType::Int, 0},
    {"SoundVolumeKey", PrefType::Int, {}},
    {"QualityLevelKey", PrefType::Int, {}},
    {"DifficultyKey", PrefType::Int, {}},
    {"LookSensitivityKey", PrefType::Float, {}},
    {"DifficultyMultiplierKey", PrefType::Float, {}},
    {"SandboxAdTimerKey", PrefType::Int, {}},
    {"_Language", PrefType::Int, {}},
    {"_LanguageMenuFirstTimeOpened", PrefType::Int, {}},
    {"_ShootingAssist", PrefType::Int, {}},
    {"pIdkey", PrefType::String, {}},
    {"_ObjectSnapping", PrefType::Int, {}},
    {"_TerrainEditTutorialShown", PrefType::Int, {}},
    {"_PlayerNickname", PrefType::String, {}},
    {"_PlayerAvatarIndex", PrefType::Int, {}},
    {"_PlayerLevel", PrefType::Int, {}},
    {"_PlayerMaxLevel", PrefType::Int, {}},
    {"_PlayerExp", PrefType::Int, {}},
    {"_PlayerMaxExp", PrefType::Int, {}},
    {"_FpsKills", PrefType::Int, 0},
    {"_FpsDeaths", PrefType::Int, 0},
    {"_FpsHeadshots", PrefType::Int, 0},
    {"_FpsShotsFired", PrefType::Int, 0},
    {"_SandboxObjectsPlaced", PrefType::Int, 0},
    {"_SandboxMapsUploaded", PrefType::Int, 0},
    {"_SandboxMapsDownloaded", PrefType::Int, 0},
    {"_SandboxMapsDownloadedByOthers", PrefType::Int, 0},
};

// Every stored key in order: the singles, the three index families, then "RatedMapsKeys".
std::vector<std::string> allKeysInOrder() {
  // The order matters, since the test of a fresh store compares it write by write.
  std::vector<std::string> keys;
  for (const Single& s : kSingles) keys.push_back(s.key);
  // The families are interleaved by index: UsSlotUnitsKey0, UkSlotUnitsKey0, UsSlotUnitsKey1 and
  // so on.
  for (int i = 0; i < 6; ++i)
    for (const char* k : {"UsSlotUnitsKey", "UkSlotUnitsKey"}) keys.push_back(k + std::to_string(i));
  for (int i = 0; i < 15; ++i)
    for (const char* k : {"UsUnitsUnlockedKey", "UkUnitsUnlockedKey", "UsUnitLevelsKey", "UkUnitLevelsKey"})
      keys.push_back(k + std::to_string(i));
  for (int i = 0; i < 56; ++i)
    for (const char* k : {"_USLevelStarsKey", "_GERLevelStarsKey"}) keys.push_back(k + std::to_string(i));
  keys.push_back("RatedMapsKeys");
  return keys;
}

// Indexed keys are not in the table and fall through to Int; of the keys outside it, RatedMapsKeys
// alone is text.
PrefType typeOfKey(const std::string& key) {
  for (const Single& s : kSingles)
    if (key == s.key) return s.type;
  return key == "RatedMapsKeys" ? PrefType::String : PrefType::Int;
}

// A store in front of a recording backend, current while the fixture lives; the saved values start fresh.
class SaveGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SV::restoreStartValues();
    use(PrefMap{});
  }
  void TearDown() override {
    scope_.reset();
    SV::restoreStartValues();
  }
  // The scope goes first because it was built on the old Preferences, which the next lines
  // replace. The new scope comes last, once there is a store to make current. SavedValues stay as
  // they are.
  void use(PrefMap stored) {
    scope_.reset();
    backend_ = std::make_shared<eng::RecordingPreferencesBackend>(std::move(stored));
    prefs_ = std::make_unique<eng::Preferences>(backend_);
    scope_ = std::make_unique<eng::PreferencesScope>(*prefs_);
  }
  // What a Save writes now, as key -> value.
  PrefMap savedNow() {
    // This replaces the fixture's store, so whatever use() had put there is gone afterwards and
    // backend_ points at the new recording.
    use(PrefMap{});
    SaveGame::Save();
    PrefMap out;
    for (const auto& w : backend_->writes()) out.insert_or_assign(w.key, w.value);
    return out;
  }

  // Shared with prefs_, so a test can read the recorded events while the store is in use.
  std::shared_ptr<eng::RecordingPreferencesBackend> backend_;
  std::unique_ptr<eng::Preferences> prefs_;
  std::unique_ptr<eng::PreferencesScope> scope_;
};

// No fixture: the values the program starts with, before anything restores them (every fixture here leaves
// a fresh store behind, so this holds in a whole-binary run too).
TEST(SavedValuesTest, ProgramStartsWithTheStartValues) {
  EXPECT_EQ(SV::_QualityLevel, 1);
  EXPECT_EQ(SV::_LevelToGoFromRatedMenu, "Scene_Menu");
  EXPECT_EQ(SV::_SlotUnits, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(SV::_UkSlotUnits, (std::vector<int>{1, 2, 3, 0, 0, 0}));
  // Index 2 is the last unit unlocked at the start and index 3 is still locked, so the pair marks
  // the boundary.
  EXPECT_EQ(SV::_UsUnitsUnlocked[2], 1);
  EXPECT_EQ(SV::_UsUnitsUnlocked[3], 0);
  EXPECT_TRUE(SV::_CreateCloneOnBeginning);
  EXPECT_TRUE(SV::_IsInRtsCamMode);
  EXPECT_EQ(SV::_SandboxDuplicateActualFaction, GlobalEnums::Faction::Neutral);
  // 32 hexadecimal digits and four hyphens make 36 characters.
  EXPECT_EQ(SV::pId.size(), 36u);
  EXPECT_EQ(SV::_PlayerNickname.rfind("Player", 0), 0u);
}

TEST_F(SaveGameTest, FreshStoreWritesEveryKeyInOrderWithStartValuesThenFlushesOnce) {
  SaveGame::Save();

  const auto keys = allKeysInOrder();
  // 33 single keys, 6 x 2 slot keys, 15 x 4 unit keys, 56 x 2 star keys and RatedMapsKeys: 33 + 12
  // + 60 + 112 + 1 = 218. A new stored key must change this number and the table together.
  ASSERT_EQ(keys.size(), 218u);
  const auto writes = backend_->writes();
  // Fatal on purpose: the loop below indexes both lists with one counter.
  ASSERT_EQ(writes.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(writes[i].key, keys[i]) << "write " << i;
    EXPECT_EQ(writes[i].type, typeOfKey(keys[i])) << keys[i];
  }
  ASSERT_EQ(backend_->flushCount(), 1);
  EXPECT_EQ(backend_->events().back().kind, eng::RecordingPreferencesBackend::Kind::Flush);
  // 218 writes and one flush leave no room for any other recorded event, and the check before it
  // puts the flush last.
  EXPECT_EQ(backend_->events().size(), keys.size() + 1);

  // The start values as stored.
  PrefMap got;
  for (const auto& w : writes) got.insert_or_assign(w.key, w.value);
  // A sample across all families, not the full list. The id and nickname are random, so they are
  // compared with memory. UsSlotUnitsKey0 holds 1 although _SlotUnits[0] starts at 0, so that key
  // is not written from _SlotUnits.
  const std::vector<std::pair<std::string, PrefValue>> expected = {
      {"RunnedOnceKey", 0},           {"LevelUnlockedUsKey", 1},     {"LevelUnlockedUkKey", 1},
      {"SoundVolumeKey", 1},          {"QualityLevelKey", 1},        {"DifficultyKey", 0},
      {"LookSensitivityKey", 1.0f},   {"DifficultyMultiplierKey", 1.0f},
      {"_ShootingAssist", 1},         {"_ObjectSnapping", 1},        {"_PlayerLevel", 1},
      {"_PlayerMaxLevel", 30},        {"_PlayerMaxExp", 100},        {"GoldKey", 0},
      {"pIdkey", SV::pId},            {"_PlayerNickname", SV::_PlayerNickname},
      {"UsSlotUnitsKey0", 1},         {"UkSlotUnitsKey2", 3},        {"UsSlotUnitsKey3", 0},
      {"UkUnitsUnlockedKey2", 1},     {"UsUnitsUnlockedKey3", 0},    {"UkUnitLevelsKey14", 1},
      {"_USLevelStarsKey55", 0},      {"RatedMapsKeys", std::string()},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(got.at(key), value) << key;
}

TEST_F(SaveGameTest, FreshStoreHasWellFormedIdentityDrawnAnewEachTime) {
  // The fixed 4 is the UUID's version digit, and 8, 9, a or b its variant digit.
  const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  const std::regex nick("^Player([0-9]{6})$");
  std::smatch m;
  const std::string first = SV::pId;
  // The new draw comes at the end of the pass, so the first pass checks the identity SetUp drew.
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(std::regex_match(SV::pId, uuid)) << SV::pId;
    ASSERT_TRUE(std::regex_match(SV::_PlayerNickname, m, nick)) << SV::_PlayerNickname;
    // m holds iterators into _PlayerNickname, so the number has to be read before
    // restoreStartValues replaces that string.
    const int n = std::stoi(m[1]);
    EXPECT_GE(n, 100000);
    EXPECT_LE(n, 999998);
    SV::restoreStartValues();
  }
  EXPECT_NE(SV::pId, first);
}

// Every key stored with a value of its own (ints all different, no corrections triggered).
PrefMap distinctStore() {
  // n grows by one per key: RunnedOnceKey gets 2, and LookSensitivityKey, the eleventh, gets
  // 12.25. A quarter is exact in binary, so floats can be compared for equality after the round
  // trip.
  PrefMap m;
  int n = 2;
  for (const std::string& key : allKeysInOrder()) {
    switch (typeOfKey(key)) {
      case PrefType::Int: m.insert_or_assign(key, n); break;
      case PrefType::Float: m.insert_or_assign(key, static_cast<float>(n) + 0.25f); break;
      case PrefType::String: m.insert_or_assign(key, "text" + std::to_string(n)); break;
    }
    ++n;
  }
  // Both counters stay below the cap of 55, and each star key already holds at least 2, so Load
  // has nothing to cap or fill in.
  m.insert_or_assign("LevelUnlockedUsKey", 40);
  m.insert_or_assign("LevelUnlockedUkKey", 50);
  // No blanks around the names, so trimming on load and joining on save give back the same text.
  m.insert_or_assign("RatedMapsKeys", std::string("map-a,map-b"));
  return m;
}

TEST_F(SaveGameTest, ValuesSurviveSaveToFileReopenAndLoad) {
  const PrefMap stored = distinctStore();
  use(stored);
  SaveGame::Load();

  // The process id in the name keeps test processes running side by side out of each other's
  // directory.
  const auto dir = std::filesystem::temp_directory_path() / ("ww_save_game_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    auto file = std::make_shared<eng::FilePreferencesBackend>(dir / "prefs.json");
    eng::Preferences prefs(file);
    eng::PreferencesScope scope(prefs);
    SaveGame::Save();
  }
  // Without this a key lost in the file would go unnoticed, since Load keeps the value in memory
  // for many missing keys.
  SV::restoreStartValues();
  {
    // A new backend on the same path can take the values only from the file, not from the first
    // backend's memory.
    auto file = std::make_shared<eng::FilePreferencesBackend>(dir / "prefs.json");
    eng::Preferences prefs(file);
    eng::PreferencesScope scope(prefs);
    SaveGame::Load();
  }
  std::filesystem::remove_all(dir);

  EXPECT_EQ(savedNow(), stored);
  EXPECT_EQ(SV::_RatedMapsKeys, (std::vector<std::string>{"map-a", "map-b"}));
}

TEST_F(SaveGameTest, MissingKeysGiveFixedDefaultsOrKeepTheValuesInMemory) {
  PrefMap sevens;
  for (const std::string& key : allKeysInOrder()) {
    switch (typeOfKey(key)) {
      case PrefType::Int: sevens.insert_or_assign(key, 7); break;
      case PrefType::Float: sevens.insert_or_assign(key, 7.5f); break;
      case PrefType::String: sevens.insert_or_assign(key, std::string("seven")); break;
    }
  }
  // Fills the memory with sevens, so that a value kept later can be told from a start value or a
  // default.
  use(sevens);
  SaveGame::Load();
  ASSERT_EQ(SV::_RatedMapsKeys, std::vector<std::string>{"seven"});

  // Only the store is emptied; the sevens stay in SavedValues for the second Load to keep or
  // replace.
  use(PrefMap{});  // every key missing
  SaveGame::Load();

  const PrefMap got = savedNow();
  for (const Single& s : kSingles) {
    const PrefValue kept = s.type == PrefType::Int     ? PrefValue(7)
                           : s.type == PrefType::Float ? PrefValue(7.5f)
                                                       : PrefValue(std::string("seven"));
    // GoldKey falls back to 0 and LevelUnlockedUsKey to 1, while SoundVolumeKey, which has no
    // fixed default, stays at 7.
    EXPECT_EQ(got.at(s.key), s.fixedDefault ? PrefValue(*s.fixedDefault) : kept) << s.key;
  }
  for (const char* k : {"UsSlotUnitsKey5", "UkSlotUnitsKey0", "UsUnitsUnlockedKey14", "UkUnitsUnlockedKey0",
                        "UsUnitLevelsKey7", "UkUnitLevelsKey3", "_USLevelStarsKey55", "_GERLevelStarsKey0"})
    EXPECT_EQ(got.at(k), PrefValue(7)) << k;
  // Unlike the indexed keys, a missing RatedMapsKeys empties the list instead of keeping "seven".
  EXPECT_EQ(got.at("RatedMapsKeys"), PrefValue(std::string()));
  EXPECT_TRUE(SV::_RatedMapsKeys.empty());
}

TEST_F(SaveGameTest, UnlockedCountersAreCappedAndLevelsBelowThemGetAStar) {
  // An empty optional leaves the key out of the store, which makes its counter 1.
  struct Case {
    std::optional<int> storedAllies, storedGerman;
    int allies, german;  // counters after Load
  };
  const Case cases[] = {
      {60, {}, 55, 1},  // above the cap; levels 1..54 of the Allied army get a star
      {1, 1, 1, 1},     // nothing below level 1
      {3, 57, 3, 55},
      {{}, 2, 1, 2},
  };
  for (const Case& c : cases) {
    // Missing star keys keep what is in memory, so stars given in one case would otherwise show up
    // in the next.
    SV::restoreStartValues();
    PrefMap stored;
    // The Uk key feeds the Allied counter and the Us key the German one, while _USLevelStarsKey
    // belongs to the Allied stars. Swapping them by name would break the cases below.
    if (c.storedAllies) stored.insert_or_assign("LevelUnlockedUkKey", *c.storedAllies);
    if (c.storedGerman) stored.insert_or_assign("LevelUnlockedUsKey", *c.storedGerman);
    stored.insert_or_assign("_USLevelStarsKey1", 2);   // a passed level keeps its stars
    stored.insert_or_assign("_GERLevelStarsKey0", 3);
    use(stored);
    SaveGame::Load();

    EXPECT_EQ(SV::_LevelUnlockedAllies, c.allies);
    EXPECT_EQ(SV::_LevelUnlockedGerman, c.german);
    for (int i = 0; i < SV::kLevels; ++i) {
      // Index i is level i + 1, and levels below the counter are passed, hence i <= counter - 2.
      // Counter 3 gives stars to indices 0 and 1, but index 1 already has 2 and keeps them;
      // counter 1 gives none.
      const int us = i == 1 ? 2 : (i <= c.allies - 2 ? 1 : 0);
      const int ger = i == 0 ? 3 : (i <= c.german - 2 ? 1 : 0);
      ASSERT_EQ(SV::_USLevelStars[static_cast<size_t>(i)], us) << "Allied level index " << i << ", counter " << c.allies;
      ASSERT_EQ(SV::_GERLevelStars[static_cast<size_t>(i)], ger) << "German level index " << i << ", counter " << c.german;
    }
  }
}

TEST_F(SaveGameTest, RatedMapsKeysAreRebuiltTrimmedInOrderWithoutBlanks) {
  struct Case {
    std::optional<std::string> stored;
    std::vector<std::string> loaded;
  };
  // A piece is dropped when nothing is left after trimming, and tabs and newlines count as blank
  // too. Empty text, separators alone and a missing key all give an empty list.
  const Case cases[] = {
      {" key-1 ,  , key-3", {"key-1", "key-3"}},
      {"a,,b,\t\n,c ", {"a", "b", "c"}},
      {"solo", {"solo"}},
      {"", {}},
      {" , ", {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // Shows that Load replaces the list and does not append to it.
    SV::_RatedMapsKeys = {"left-over"};
    PrefMap stored;
    if (c.stored) stored.insert_or_assign("RatedMapsKeys", *c.stored);
    use(stored);
    SaveGame::Load();
    EXPECT_EQ(SV::_RatedMapsKeys, c.loaded) << (c.stored ? "'" + *c.stored + "'" : "missing");
  }

  // Saving joins with bare commas, with no space or trailing separator.
  SV::_RatedMapsKeys = {"k1", "k2", "k3"};
  EXPECT_EQ(savedNow().at("RatedMapsKeys"), PrefValue(std::string("k1,k2,k3")));
}

}  // namespace
}  // namespace game
