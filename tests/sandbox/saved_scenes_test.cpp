// Saved sandbox scenes on the shipped sandbox map: the item file and save index a save writes, loading them
// back, the auto-save, refused names, failing writes, damaged files, the save list and the community bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_controller.hpp"
#include "core/game_types.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/io/files.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_item.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "sandbox/save_button_press.hpp"
#include "sandbox/scene_data.hpp"
#include "tests/support/shared_data_folder.hpp"
#include "units/soldier_ww1.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;
using GlobalEnums::Faction;

// Positions in the shipped map's _ListOfSandboxItem. A save writes the same numbers as
// _IndexOfSandboxItem, so reordering that catalogue breaks both these tests and existing saves.
constexpr int kCrate = 0, kAlliedRifleman = 3, kGermanRifleman = 4;
// Holds quotes, a backslash, a newline and two UTF-8 characters of two and three bytes, so a save
// must escape the first three and carry the others through unharmed.
const std::string kOddText = std::string("say \"halt\"\\ here\nnow \xc3\xa9\xe2\x82\xac");

// Every file under the data folder with its bytes: "nothing changed" is this map staying the same.
std::map<std::string, std::string> snapshot() {
  // An unreadable file is kept with "?" as its content, so it still counts as present. The
  // error-code overloads do not throw: a folder that cannot be opened yields the end iterator and
  // thus an empty map.
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(testing::sharedDataFolder(), ec);
       it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file()) out[it->path().string()] = eng::io::readText(it->path()).value_or("?");
  return out;
}

// Counts exactly this level, not the levels above it; each match adds 1 through the bool.
int levelCount(const eng::LogCapture& log, eng::LogLevel level) {
  int n = 0;
  for (const auto& line : log.lines()) n += line.level == level;
  return n;
}

// Whether a line of the level holds the text.
bool mentions(const eng::LogCapture& log, eng::LogLevel level, const std::string& text) {
  for (const auto& line : log.lines())
    if (line.level == level && line.text.find(text) != std::string::npos) return true;
  return false;
}

std::string readOr(const fs::path& p) { return eng::io::readText(p).value_or("<missing>"); }

// Runs each test in a real app on the shipped map, with an emptied data folder and a scene cleared
// of items and soldiers. Object counts and file contents therefore come from the test alone.
class SavedScenes : public ::testing::Test {
 protected:
  // The folder is emptied before the app starts, so start-up cannot read what an earlier test
  // saved. The shipped objects are cleared only after ten frames, once the map has come up.
  void SetUp() override {
    SavedValues::restoreStartValues();
    registerGameTypes();
    // The id counter is static; its value is put back in TearDown so that these tests leave no
    // trace in others.
    savedNextId_ = SandboxHistory::_nextId;
    SandboxHistory::_nextId = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(testing::sharedDataFolder(), ec)) fs::remove_all(e.path(), ec);
    app_ = std::make_unique<eng::App>(testing::sandboxSceneConfig());
    ASSERT_TRUE(app_->start());
    step(10);
    clearScene();
  }
  void TearDown() override {
    // The hook is global. A test that stops early at a failed ASSERT would otherwise leave later
    // writes failing.
    eng::io::setAtomicWriteFault({});
    app_.reset();
    SandboxHistory::_nextId = savedNextId_;
    SavedValues::restoreStartValues();
  }

  void step(int frames = 1) { app_->run(frames); }
  // Looked up afresh on each call, because reloading the scene brings a new controller. Do not
  // keep the returned reference across a reload.
  SandboxController& sandbox() const { return *GameController::_I->SandboxController(); }
  fs::path folder() const { return sandbox()._DataPath; }
  // "Round" gives Saves/Round.txt. The terrain file of a named save lies one level higher, beside
  // the index, as RoundTERRAIN.txt.
  fs::path itemFile(const std::string& name) const { return folder() / "Saves" / (name + ".txt"); }
  fs::path indexFile() const { return folder() / "SceneData.txt"; }

  // The step afterwards lets the destruction finish, so the next search or save does not meet the
  // old objects.
  void clearScene() {
    for (Item* i : eng::findObjectsOfType<Item>()) eng::destroy(&i->object());
    for (SoldierWW1* u : eng::findObjectsOfType<SoldierWW1>()) eng::destroy(&u->object());
    step();
  }
  // Places an object directly, bypassing the sandbox's own placing, so the link to its catalogue
  // entry is set by hand. The text applies only to items and the side only to soldiers; the other
  // argument is ignored. No id is given here.
  eng::Object* place(int kind, const eng::Vec3& at, const eng::Vec3& euler, const eng::Vec3& scale,
                     Faction side = Faction::Neutral, const std::string& text = "") {
    const eng::Asset<SandboxItem>& entry = sandbox()._ListOfSandboxItem[static_cast<size_t>(kind)];
    eng::Object* o = eng::instantiate(*entry->_SandboxPrefab, at, eng::math::euler(euler));
    o->transform().setLocalScale(scale);
    if (Item* item = o->getComponent<Item>()) {
      item->_ThisItem = entry;
      item->_CheckpointText = text;
    }
    if (SoldierWW1* unit = o->getComponent<SoldierWW1>()) {
      unit->_ThisItem = entry;
      unit->_Faction = side;
    }
    return o;
  }
  // Objects already marked for destruction may still be found until the frame ends, so they are
  // left out.
  std::vector<Item*> items() const {
    std::vector<Item*> out;
    for (Item* i : eng::findObjectsOfType<Item>())
      if (!i->isDestroying()) out.push_back(i);
    return out;
  }
  // Tank turrets carry a SoldierWW1 too and would otherwise be counted as separate units.
  std::vector<SoldierWW1*> units() const {
    std::vector<SoldierWW1*> out;
    for (SoldierWW1* u : eng::findObjectsOfType<SoldierWW1>())
      if (!u->isDestroying() && !u->_IsTankTurret) out.push_back(u);
    return out;
  }

  // Held by pointer so that TearDown can end the app before it restores the static values.
  std::unique_ptr<eng::App> app_;
  int savedNextId_ = 0;
};

// Compares whole files, not single fields, so the key order, the number format and the escaping
// are all part of the contract that a change to the writer must keep.
TEST_F(SavedScenes, AnEmptySceneSavesTheEmptyListAndAnIndexEntryWithKeysInOrder) {
  SavedValues::_FactionSandbox = 1;
  SavedValues::_LevelDayTime = 2;
  SavedValues::_LevelRain = 1;
  SavedValues::_LevelFog = 3;
  SavedValues::_LevelSnow = 0;
  SavedValues::_EnemyAIstartCommand = 1;
  SavedValues::ActualOpenedLevelOwnerId = "owner-7";
  SavedValues::_BriefingText = "Hold \"it\"";
  // The height 40 is not written: only x and z have keys, appearing as 12.5 and -3.0.
  sandbox()._RtsCamera->transform().setPosition({12.5f, 40, -3});
  ASSERT_TRUE(sandbox().SaveSandboxLevel("Empty", false));

  EXPECT_EQ(readOr(itemFile("Empty")), "{\"Items\":[]}");
  EXPECT_EQ(readOr(indexFile()),
            "{\"Items\":[{\"_NameOfSave\":\"Empty\",\"_SceneToLoad\":\"Scene_Sandbox\",\"_FactionSandbox\":1,"
            "\"_CameraPositionX\":12.5,\"_CameraPositionZ\":-3.0,\"_DayTime\":2,\"_RainLevel\":1,\"_FogLevel\":3,"
            "\"_SnowLevel\":0,\"_EnemyAICommand\":1,\"_OwnerId\":\"owner-7\",\"_BriefingText\":\"Hold \\\"it\\\"\"}]}");
  // The terrain file is written even when there are no items.
  EXPECT_TRUE(eng::io::exists(folder() / "EmptyTERRAIN.txt"));
  // Saving under a name does not make it the current one; the tests set _NameOfSave themselves
  // before a load.
  EXPECT_EQ(sandbox()._NameOfSave, "Save");

  sandbox()._NameOfSave = "Empty";
  SandboxHistory::_nextId = 9;
  EXPECT_TRUE(sandbox().LoadSandboxLevel(false));
  step();
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(SandboxHistory::_nextId, 9);  // nothing loaded, nothing renumbered
}

// Placed as German, crate, Allied, but expected on file as crate, German, Allied: items come
// first, and the units keep their order. Loading then numbers the records 0, 1, 2 in that file
// order.
TEST_F(SavedScenes, ASaveListsItemsBeforeUnitsAndLoadsBackWithIdsInFileOrder) {
  place(kGermanRifleman, {3, 5, 4}, {0, 270, 0}, {2, 2, 2}, Faction::Enemy);
  place(kCrate, {1.5f, 5, -2}, {0, 90, 0}, {1.25f, 0.5f, 2}, Faction::Neutral, kOddText);
  place(kAlliedRifleman, {-4, 5, 1}, {0, 90, 0}, {1, 1, 1}, Faction::Ally);
  step();
  ASSERT_TRUE(sandbox().SaveSandboxLevel("Round", false));
  const std::string text = readOr(itemFile("Round"));
  EXPECT_EQ(text, sandbox()._SaveDataText);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check. The crate comes first although it was placed second.
  ASSERT_EQ(text.rfind("{\"Items\":[{\"_IndexOfSandboxItem\":0,\"_PositionX\":1.5,", 0), 0u) << text;
  EXPECT_NE(text.find("\"_Faction\":2,\"_CheckpointText\":\"say \\\"halt\\\"\\\\ here\\nnow "), std::string::npos);
  // Records are separated by a comma and a space, and the first unit follows the crate.
  EXPECT_NE(text.find("}, {\"_IndexOfSandboxItem\":4,"), std::string::npos) << text;
  // Units have no checkpoint text, yet the key is still written, with an empty value.
  EXPECT_NE(text.find("\"_Faction\":1,\"_CheckpointText\":\"\"}"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "]}");
  EXPECT_EQ(sandbox().GetCommunityMapLayout(), text);  // the uploaded layout is the save's item text

  clearScene();
  // LoadSandboxLevel takes the name from this field; its argument only says whether to use the
  // auto-save.
  sandbox()._NameOfSave = "Round";
  ASSERT_TRUE(sandbox().LoadSandboxLevel(false));
  step();
  // Three records were loaded, so the next free id is 3.
  EXPECT_EQ(SandboxHistory::_nextId, 3);
  const std::vector<Item*> crates = items();
  ASSERT_EQ(crates.size(), 1u);
  EXPECT_EQ(crates[0]->_Id, 0);
  EXPECT_EQ(crates[0]->_CheckpointText, kOddText);
  EXPECT_EQ(crates[0]->_ThisItem.get(), sandbox()._ListOfSandboxItem[kCrate].get());
  const eng::Vec3 scale = crates[0]->transform().localScale();
  EXPECT_FLOAT_EQ(scale.x, 1.25f);
  EXPECT_FLOAT_EQ(scale.y, 0.5f);
  // Compared with a tolerance because the angle has been through a rotation and back.
  EXPECT_NEAR(crates[0]->transform().eulerAngles().y, 90, 1e-3);
  const std::vector<SoldierWW1*> soldiers = units();
  ASSERT_EQ(soldiers.size(), 2u);
  // The order in which soldiers are found is not relied on; the catalogue entry tells which is
  // which.
  for (const SoldierWW1* u : soldiers) {
    const bool german = u->_ThisItem.get() == sandbox()._ListOfSandboxItem[kGermanRifleman].get();
    EXPECT_EQ(u->_Faction, german ? Faction::Enemy : Faction::Ally);
    EXPECT_EQ(u->_Id, german ? 1 : 2);
    // A unit takes its size from the prefab, unlike the crate above, whose saved scale is
    // restored.
    const eng::Vec3 template_ = sandbox()._ListOfSandboxItem[german ? kGermanRifleman : kAlliedRifleman]
                                    ->_SandboxPrefab->transform().localScale();
    EXPECT_FLOAT_EQ(u->transform().localScale().x, template_.x);  // the saved 2 is not taken
  }
}

// Covers two degrees of damage. A list with some unusable records still loads, skipping those,
// while a file that is not a list of records is refused completely and must change neither the
// scene nor the id counter.
TEST_F(SavedScenes, LoadsNumberByFilePositionAndRefuseDamagedFilesWhole) {
  // Set-up emptied the data folder and no save has run yet, so the folder is made by hand.
  eng::io::createFolder(folder() / "Saves");
  const std::string crate = "{\"_IndexOfSandboxItem\":0,\"_PositionX\":1,\"_PositionY\":5,\"_PositionZ\":1,"
                            "\"_ScaleX\":1,\"_ScaleY\":1,\"_ScaleZ\":1,\"_Faction\":2,\"_CheckpointText\":\"c\"}";
  const std::string outside = "{\"_IndexOfSandboxItem\":99,\"_Faction\":2}";
  // 1e300 is a valid JSON number and fits a double, but lies far beyond the float range of about
  // 3.4e38.
  const std::string huge = "{\"_IndexOfSandboxItem\":0,\"_PositionX\":1e300,\"_ScaleX\":1,\"_Faction\":2}";
  // The usable crate comes last, at position 2. It must get id 2, not 0, and the counter must end
  // at 3, because skipped records still use up their number.
  ASSERT_TRUE(eng::io::writeText(itemFile("Mixed"), "{\"Items\":[" + outside + ", " + huge + ", " + crate + "]}"));
  {
    eng::LogCapture log;
    sandbox()._NameOfSave = "Mixed";
    ASSERT_TRUE(sandbox().LoadSandboxLevel(false));
    step();
    // Records are counted from 0, so the second one is record 1.
    EXPECT_TRUE(mentions(log, eng::LogLevel::Warning, "record 1 of"));  // its position is no float
    EXPECT_TRUE(mentions(log, eng::LogLevel::Warning, "names catalogue entry 99"));
  }
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0]->_Id, 2);
  EXPECT_EQ(items()[0]->_CheckpointText, "c");
  EXPECT_EQ(SandboxHistory::_nextId, 3);
  clearScene();

  const struct {
    const char* what;
    const char* text;  // nullptr: no file
  } cases[] = {
      {"missing", nullptr},
      {"cut short", "{\"Items\":[{\"_IndexOfSandboxItem\":0,\"_Pos"},
      {"not JSON", "this is not a save"},
      {"not an Items list", "{\"Things\":[]}"},
      {"an element that is no record", "{\"Items\":[7]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous row's file, which the "missing" row depends on if the rows are ever
    // reordered.
    eng::io::deleteFile(itemFile("Bad"));
    if (c.text) {
      ASSERT_TRUE(eng::io::writeText(itemFile("Bad"), c.text));
    }
    // An arbitrary marker that a refused load has to leave untouched.
    SandboxHistory::_nextId = 5;
    eng::LogCapture log;
    sandbox()._NameOfSave = "Bad";
    EXPECT_FALSE(sandbox().LoadSandboxLevel(false));
    step();
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(SandboxHistory::_nextId, 5);
    // A missing file is an ordinary failure and logs no error; a damaged one logs exactly one,
    // naming the file.
    EXPECT_EQ(levelCount(log, eng::LogLevel::Error), c.text ? 1 : 0);
    if (c.text) {
      EXPECT_TRUE(mentions(log, eng::LogLevel::Error, "Bad.txt"));
    }
  }
}

// Follows a few saves through the index, the disk and the save list, so the later parts depend on
// the names left by the earlier ones.
TEST_F(SavedScenes, SavingTwiceKeepsOneEntryNowLastAndDeletingRemovesFilesEntryAndRow) {
  ASSERT_TRUE(sandbox().SaveSandboxLevel("A", false));
  ASSERT_TRUE(sandbox().SaveSandboxLevel("ATERRAIN", false));  // a name whose item file is A's terrain name
  ASSERT_TRUE(sandbox().SaveSandboxLevel("B", false));
  // Saving A again drops its old entry and appends a new one, so A moves from first to last.
  ASSERT_TRUE(sandbox().SaveSandboxLevel("A", false));
  std::vector<std::string> names;
  for (const SceneData& d : sandbox()._SceneDataList) names.push_back(d._NameOfSave);
  EXPECT_EQ(names, (std::vector<std::string>{"ATERRAIN", "B", "A"}));
  // Read back from disk as well, since the list in memory and the index file have to agree.
  auto onFile = ReadSceneIndex(readOr(indexFile()));
  ASSERT_TRUE(onFile);
  ASSERT_EQ(onFile->size(), 3u);
  EXPECT_EQ(onFile->back()._NameOfSave, "A");

  // Only A's own files may go: Saves/A.txt and ATERRAIN.txt beside the index. The save called
  // ATERRAIN has its item file under Saves, so the equal file name does not clash.
  sandbox().DeleteSandboxLevel("A");
  EXPECT_FALSE(eng::io::exists(itemFile("A")));
  EXPECT_FALSE(eng::io::exists(folder() / "ATERRAIN.txt"));
  EXPECT_TRUE(eng::io::exists(itemFile("ATERRAIN")));
  EXPECT_FALSE(sandbox().NameExistsInSceneData("A"));
  EXPECT_EQ(ReadSceneIndex(readOr(indexFile()))->size(), 2u);
  // An unknown name gives an empty record, not a failure.
  EXPECT_EQ(sandbox().ReturnFromSceneDataManagerBySaveName("A")._SceneToLoad, "");

  // The save list: one row per file but ".meta" ones, every other row grey, the new-save row first.
  ASSERT_TRUE(eng::io::writeText(folder() / "Saves" / "B.txt.meta", "x"));
  eng::Object* canvas = eng::Runtime::current()->createObject("List");
  eng::Object* elements = eng::Runtime::current()->createObject("Elements", canvas);
  // The templates sit under an inactive parent, so they are neither visible nor counted as rows;
  // only their copies under Elements are.
  eng::Object* templates = eng::Runtime::current()->createObject("Row templates");
  templates->setActive(false);
  eng::Object* row = eng::Runtime::current()->createObject("Row", templates);
  row->addComponent<eng::UiImage>();
  row->addComponent<SaveButtonPress>();
  eng::Runtime::current()->createObject("Label", row)->addComponent<eng::UiText>();
  eng::Object* newRow = eng::Runtime::current()->createObject("New save", templates);
  newRow->addComponent<SaveButtonPress>();
  // Hidden beforehand, so the check after opening proves that the call showed it.
  canvas->setActive(false);
  sandbox()._SaveListCanvas = canvas;
  sandbox()._Elements = elements;
  sandbox()._SaveButtonPrefab = row;
  sandbox()._NewSaveButton = newRow;
  // Collected anew after each opening, leaving out rows that are on their way out. Row pointers
  // from before an opening must not be used after it.
  const auto rows = [&] {
    std::vector<eng::Object*> out;
    for (eng::Transform* t : elements->transform().children())
      if (!t->object().isDestroying()) out.push_back(&t->object());
    return out;
  };
  // True opens the list for saving, which adds the new-save row; false further down opens it for
  // loading, without that row.
  sandbox().OpenSaveListCanvas(true);
  EXPECT_TRUE(canvas->activeSelf());
  EXPECT_TRUE(SavedValues::_IsSaving);
  std::vector<eng::Object*> shown = rows();
  // The new-save row plus ATERRAIN and B. The ".meta" file gets none.
  ASSERT_EQ(shown.size(), 3u);
  // Only the start of the name is compared, which leaves room for a suffix on the copy.
  EXPECT_EQ(shown[0]->name().find("New save"), 0u);
  const std::vector<std::string> labels{"ATERRAIN", "B"};
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(shown[i + 1]->getComponent<SaveButtonPress>()->saveName(), labels[i]);
    const eng::Color c = shown[i + 1]->getComponent<eng::UiImage>()->color;
    // The alternation counts the saves alone, not the new-save row: ATERRAIN is grey at 0.1 and B
    // stays at 1.
    EXPECT_FLOAT_EQ(c.r, i % 2 == 0 ? 0.1f : 1.0f);
  }
  // Deleting through the row and the question; the list shows the row gone at its next opening.
  shown[2]->getComponent<SaveButtonPress>()->PressDeleteLevel();
  // Pressing delete only notes the name; nothing is removed until DeleteAccept.
  EXPECT_EQ(sandbox()._DeletingLevelText, "B");
  sandbox().DeleteAccept();
  step();
  sandbox().OpenSaveListCanvas(false);
  step();
  shown = rows();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->getComponent<SaveButtonPress>()->saveName(), "ATERRAIN");
}

// Every name goes through all four ways in: save, load, delete and a downloaded record. Each has
// to log one error and leave the disk and the index as they were.
TEST_F(SavedScenes, RefusedNamesTouchNoFileAndKeepTheIndex) {
  // A real save gives "/Kept" something it could hit, and gives the index an entry that could be
  // lost.
  ASSERT_TRUE(sandbox().SaveSandboxLevel("Kept", false));
  const auto before = snapshot();
  // The length 3 is needed because the text holds a zero byte; without it the string would end
  // after "x". "AutoSave" has a plain form but is reserved for the auto-save.
  const std::vector<std::string> names{"a/b", "..\\b", std::string("x\0y", 3), "AutoSave", "/Kept"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    eng::LogCapture log;
    EXPECT_FALSE(sandbox().SaveSandboxLevel(name, false));
    sandbox()._NameOfSave = name;
    EXPECT_FALSE(sandbox().LoadSandboxLevel(false));
    sandbox().DeleteSandboxLevel(name);
    SceneData record;
    record._NameOfSave = name;
    EXPECT_FALSE(sandbox().AddSceneFromDownloadedCommunityMapJson(eng::toJson(record)));
    EXPECT_EQ(levelCount(log, eng::LogLevel::Error), 4);
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(sandbox()._SceneDataList.size(), 1u);
  }
  eng::LogCapture log;
  // The first text starts with valid JSON but has more after it, and the second is valid JSON that
  // is no record. Both are refused without touching a file.
  EXPECT_FALSE(sandbox().AddSceneFromDownloadedCommunityMapJson("{\"Items\":[]} trailing"));
  EXPECT_FALSE(sandbox().AddSceneFromDownloadedCommunityMapJson("[1]"));
  EXPECT_EQ(snapshot(), before);
}

// A named save and the auto-save fail differently: the named one keeps its old item file, while
// the auto-save ends up with none.
TEST_F(SavedScenes, AFailedWriteKeepsTheOldFilesAndAFailedAutoSaveLeavesNoItemFile) {
  place(kCrate, {1, 5, 1}, {0, 0, 0}, {1, 1, 1});
  step();
  ASSERT_TRUE(sandbox().SaveSandboxLevel("Old", false));
  // The second crate makes the scene differ from what is on disk, so an item file that was
  // replaced after all would show in the comparison.
  place(kCrate, {2, 5, 2}, {0, 0, 0}, {1, 1, 1});
  step();
  const auto before = snapshot();
  for (const char* failing : {"OldTERRAIN.txt", "Old.txt", "SceneData.txt"}) {
    SCOPED_TRACE(failing);
    const std::string target = failing;
    // Returning true makes that step fail. Failing at the rename is the latest point, when the new
    // content has been written but has not yet taken the target's place.
    eng::io::setAtomicWriteFault([target](eng::io::AtomicWriteStep step, const eng::io::Path& path) {
      return step == eng::io::AtomicWriteStep::Rename && path.filename() == target;
    });
    eng::LogCapture log;
    EXPECT_FALSE(sandbox().SaveSandboxLevel("Old", false));
    EXPECT_TRUE(mentions(log, eng::LogLevel::Error, "SandboxController: "));
    EXPECT_TRUE(mentions(log, eng::LogLevel::Error, target));
    eng::io::setAtomicWriteFault({});
    // When the index is what fails, the item file may already hold the second crate, so in that
    // round only the index is compared.
    if (target != "SceneData.txt") {
      EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(readOr(indexFile()), before.at(indexFile().string()));
  }

  // The flag sends the save to AutoSaves/AutoSave.txt, so the name is left empty.
  ASSERT_TRUE(sandbox().SaveSandboxLevel("", true));
  ASSERT_TRUE(eng::io::exists(folder() / "AutoSaves" / "AutoSave.txt"));
  eng::io::setAtomicWriteFault([](eng::io::AtomicWriteStep, const eng::io::Path& path) {
    return path.filename() == "AutoSaveTERRAIN.txt";
  });
  EXPECT_FALSE(sandbox().SaveSandboxLevel("", true));
  EXPECT_FALSE(eng::io::exists(folder() / "AutoSaves" / "AutoSave.txt"));  // the older scene is not brought back
}

// One bad element spoils the index as a whole. The entry "Other" is readable but is not taken
// over, so the next save must set the old text aside or that entry would be lost.
TEST_F(SavedScenes, ADamagedIndexIsKeptAsideAtTheNextSave) {
  const std::string damaged = "{\"Items\":[{\"_NameOfSave\":\"Other\"}, 3]}";
  ASSERT_TRUE(eng::io::writeText(indexFile(), damaged));
  // Emptied first, so the list checked below reflects only what reading the file did.
  sandbox()._SceneDataList.clear();
  {
    eng::LogCapture log;
    sandbox().OpenScenaDataManager();
    EXPECT_EQ(levelCount(log, eng::LogLevel::Error), 1);
  }
  EXPECT_TRUE(sandbox()._SceneDataList.empty());
  ASSERT_TRUE(sandbox().SaveSandboxLevel("New", false));
  // The copy is byte for byte the damaged text, while the new index holds just the entry "New".
  EXPECT_EQ(readOr(folder() / "SceneData.txt.bad"), damaged);
  EXPECT_EQ(ReadSceneIndex(readOr(indexFile()))->size(), 1u);
}

// LateStart is called directly for its three cases: a requested save, the auto-save, and neither.
// The sky is cleared before each call, so afterwards it tells whether the weather was applied and
// for which day time.
TEST_F(SavedScenes, LateStartOpensTheRequestedSaveWithItsWeatherOrTheAutoSaveWithTheHeldWeather) {
  auto* weather = GameController::_I->object().addComponent<SandboxWeatherManager>();
  sandbox()._SandboxWeatherManager = weather;
  // The sky tells which day time the weather last applied.
  weather->_NightSkybox = std::make_shared<eng::Material>();
  weather->_MorningSkybox = std::make_shared<eng::Material>();
  // A reference to the live slot, not a copy, so it follows whatever LateStart applies. It holds
  // because this test never reloads the scene.
  std::shared_ptr<eng::Material>& sky = eng::RenderSystem::of(GameController::_I->runtime()).look().sky;
  SavedValues::_LevelDayTime = 3;
  SavedValues::_LevelRain = 2;
  SavedValues::_EnemyAIstartCommand = 1;
  SavedValues::_BriefingText = "Named";
  place(kCrate, {1, 5, 1}, {0, 0, 0}, {1, 1, 1});
  step();
  // Both saves are made with day time 3 and the same crate, so the outcomes below differ only in
  // how the scene is opened.
  ASSERT_TRUE(sandbox().SaveSandboxLevel("Named", false));
  ASSERT_TRUE(sandbox().SaveSandboxLevel("", true));
  clearScene();

  // Moved away from the saved values, so finding 3, 2, 1 and "Named" afterwards proves they came
  // from the index entry.
  SavedValues::_LevelDayTime = 0;
  SavedValues::_LevelRain = 0;
  SavedValues::_EnemyAIstartCommand = 0;
  SavedValues::_BriefingText = "";
  SavedValues::_LoadSandboxScene = "Named";
  sky = nullptr;
  sandbox().LateStart();
  step();
  EXPECT_EQ(sandbox()._NameOfSave, "Named");
  // The request is used up, so a later start does not open the same save again.
  EXPECT_TRUE(SavedValues::_LoadSandboxScene.empty());
  EXPECT_EQ(SavedValues::_LevelDayTime, 3);
  EXPECT_EQ(SavedValues::_LevelRain, 2);
  EXPECT_EQ(SavedValues::_EnemyAIstartCommand, 1);
  EXPECT_EQ(SavedValues::_BriefingText, "Named");
  // Day time 3 is morning, so the restored value was also applied and not merely stored.
  EXPECT_EQ(sky, weather->_MorningSkybox);
  EXPECT_EQ(items().size(), 1u);
  clearScene();

  SavedValues::_LevelDayTime = 1;  // the weather of the scene before the battle
  SavedValues::_LoadAutoSave = true;
  sky = nullptr;
  sandbox().LateStart();
  step();
  EXPECT_FALSE(SavedValues::_LoadAutoSave);
  // The auto-save was made at day time 3, yet the held 1 stays and gives the night sky: opening it
  // restores the items but not the weather.
  EXPECT_EQ(SavedValues::_LevelDayTime, 1);
  EXPECT_EQ(sky, weather->_NightSkybox);
  EXPECT_EQ(items().size(), 1u);
  clearScene();

  // Neither: only the owner is set, to the player's own id for a scene without an owner.
  sandbox()._NameOfSave = "Save";
  SavedValues::ActualOpenedLevelOwnerId = "someone";
  sky = nullptr;
  sandbox().LateStart();
  EXPECT_EQ(SavedValues::ActualOpenedLevelOwnerId, SavedValues::pId);
  EXPECT_EQ(sky, nullptr) << "the weather is not applied again";
  EXPECT_TRUE(items().empty());
}

// The uploaded record names the player as owner even though the opened level belongs to "author".
// A download under a known name replaces that entry instead of adding a second one.
TEST_F(SavedScenes, TheCommunityRecordCarriesThePlayerAndADownloadReplacesItsEntry) {
  SavedValues::ActualOpenedLevelOwnerId = "author";
  const std::string record = sandbox().CreateSceneCommunityMapJson("Shared");
  const auto read = ReadSceneRecord(record);
  ASSERT_TRUE(read);
  EXPECT_EQ(record.front(), '{');
  // A bare record, without the "Items" wrapper the index file uses.
  EXPECT_EQ(record.rfind("{\"_NameOfSave\":\"Shared\",\"_SceneToLoad\":\"Scene_Sandbox\",", 0), 0u);
  EXPECT_EQ(read->_OwnerId, SavedValues::pId);

  ASSERT_TRUE(sandbox().SaveSandboxLevel("Shared", false));
  ASSERT_TRUE(sandbox().SaveSandboxLevel("Mine", false));
  SceneData downloaded = *read;
  downloaded._OwnerId = "author";
  downloaded._BriefingText = "From afar";
  ASSERT_TRUE(sandbox().AddSceneFromDownloadedCommunityMapJson(eng::toJson(downloaded)));
  // Still two entries, with "Shared" moved behind "Mine", the same order rule as for saving again.
  ASSERT_EQ(sandbox()._SceneDataList.size(), 2u);
  EXPECT_EQ(sandbox()._SceneDataList.back()._BriefingText, "From afar");
  const auto onFile = ReadSceneIndex(readOr(indexFile()));
  ASSERT_TRUE(onFile);
  ASSERT_EQ(onFile->size(), 2u);
  EXPECT_EQ(onFile->back()._OwnerId, "author");

  // A save of the downloaded map keeps its author.
  sandbox()._NameOfSave = "Shared";
  // Looks up the owner by the current save name.
  sandbox().UpdateMapOwnership();
  EXPECT_EQ(SavedValues::ActualOpenedLevelOwnerId, "author");
}

// Takes the whole path a player takes, on the map's own list and rows: save, open the list, press
// a row, reload, and find the item again.
TEST_F(SavedScenes, TheShippedListShowsTheSavesAndARowOpensItsSaveInItsScene) {
  place(kCrate, {1, 5, 1}, {0, 0, 0}, {1, 1, 1}, Faction::Neutral, "kept");
  step();
  ASSERT_TRUE(sandbox().SaveSandboxLevel("Bridge", false));
  // Cleared so that the crate found at the end can only have come from the file.
  clearScene();
  sandbox().OpenSaveListCanvas(false);
  step();
  EXPECT_TRUE(sandbox()._SaveListCanvas->activeSelf());
  EXPECT_EQ(sandbox()._SaveLoadText->text, "Load a scene");
  std::vector<SaveButtonPress*> rows;
  for (eng::Transform* t : sandbox()._Elements->transform().children())
    if (auto* row = t->object().getComponent<SaveButtonPress>(); row && !t->object().isDestroying()) rows.push_back(row);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->saveName(), "Bridge");

  // The press stores the wanted name and starts the change of scene; the loading itself is left to
  // the new controller, which empties the name once it has taken it. That is what the wait below
  // watches for.
  rows[0]->PressSaveLoadButton();
  EXPECT_EQ(SavedValues::_LoadSandboxScene, "Bridge");
  // The fade, the reload of the scene and the new controller's late start.
  ASSERT_TRUE(app_->runUntil([&] { return SavedValues::_LoadSandboxScene.empty(); }, 300));
  step();
  // This is the new scene's controller. The row pointers collected above belong to the old scene
  // and must not be used from here on.
  EXPECT_EQ(sandbox()._NameOfSave, "Bridge");
  EXPECT_TRUE(SavedValues::_LoadSandboxScene.empty());
  const std::vector<Item*> loaded = items();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]->_CheckpointText, "kept");
}

}  // namespace
}  // namespace game
