// SandboxController's saved scenes: the item files, the save index, the auto-save and the save list.
#include <filesystem>
#include <system_error>

#include "control/camera_controls.hpp"
#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "core/scenes_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/io/files.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_rect.hpp"
#include "frontend/localization_text.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_item.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "sandbox/save_button_press.hpp"
#include "terrain/terrain_saving.hpp"
#include "units/soldier_ww1.hpp"

namespace game {

namespace {

using eng::io::Path;

constexpr const char* kAutoSaveName = "AutoSave";
constexpr const char* kLog = "SandboxController: ";

Path savesFolder(const std::string& root) { return Path(root) / "Saves"; }
// The name "Hill" gives Saves/Hill.txt under the root. The auto-save has its own folder, so the
// save list, which reads Saves, does not show it.
Path itemFile(const std::string& root, const std::string& name) { return savesFolder(root) / (name + ".txt"); }
Path autoSaveFile(const std::string& root) { return Path(root) / "AutoSaves" / "AutoSave.txt"; }
Path indexFile(const std::string& root) { return Path(root) / "SceneData.txt"; }

std::string activeSceneName() {
  const eng::Runtime* runtime = eng::Runtime::current();
  return runtime ? runtime->scenes().activeName() : std::string();
}

// An empty string counts as blank too, since the search finds nothing in it.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// Returns a copy and leaves the given list alone, so callers can write the new list to disk first
// and take it over in memory once that has worked. All entries of that name are dropped, not just
// the first.
std::vector<SceneData> without(const std::vector<SceneData>& list, const std::string& name) {
  std::vector<SceneData> out;
  for (const SceneData& d : list)
    if (d._NameOfSave != name) out.push_back(d);
  return out;
}

// A name that would reach another file is refused before anything is touched.
bool checkName(const std::string& name, const char* what) {
  if (IsValidSaveName(name)) return true;
  eng::log::error(std::string(kLog) + what + ": refused the save name \"" + name +
                  "\" (no slash, backslash or NUL, and not the auto-save's name)");
  return false;
}

void showObject(eng::Object* o, bool shown) {
  if (o) o->setActive(shown);
}

}  // namespace

void SandboxController::show(const eng::Ref<eng::Object>& o, bool shown) { showObject(o.get(), shown); }

// Without an RTS camera the request is dropped, so the menu methods can call this unconditionally.
void SandboxController::setCameraControlIfCamera(bool on) const {
  if (_RtsCamera) setCameraControl(on);
}

void SandboxController::collectScene() {
  // Starts from an empty list so that records of an earlier collection do not end up in this one.
  // The order of the records matters later: LoadSandboxLevel uses a record's position in the file
  // as the object's id.
  _SavingData.clear();
  for (Item* item : eng::findObjectsOfType<Item>()) item->SaveItem();
  for (SoldierWW1* unit : eng::findObjectsOfType<SoldierWW1>())
    if (!unit->_IsTankTurret) unit->RegisterToSoldierData();
  _SaveDataText = JsonHelper::ToJson(_SavingData);
}

// Writes the list it is given, not _SceneDataList. Callers build a changed copy, pass it here and
// replace the member after a true result, which keeps memory and disk in step when the write
// fails.
bool SandboxController::writeSceneIndex(const std::vector<SceneData>& list) {
  if (_DataPath.empty()) {
    eng::log::error(std::string(kLog) + "no data folder; the save index is not written");
    return false;
  }
  const Path file = indexFile(_DataPath);
  // The flag is set by OpenScenaDataManager when the index could not be read. The list in memory
  // then lacks the entries of that file, and writing over it would lose them, so the file is moved
  // aside first.
  if (indexDamaged_ && eng::io::exists(file)) {
    Path aside = file;
    // The += operator appends to the file name itself, giving SceneData.txt.bad; the / operator
    // would make a path below the file.
    aside += ".bad";
    std::error_code ec;
    // The error_code form reports a failure instead of throwing. On failure the flag stays set, so
    // the next save tries the move again.
    std::filesystem::rename(file, aside, ec);
    if (ec) {
      eng::log::error(std::string(kLog) + "the damaged save index " + file.string() + " could not be moved to " +
                      aside.string() + " (" + ec.message() + "); it is not written over");
      return false;
    }
    eng::log::warn(std::string(kLog) + "the damaged save index is kept as " + aside.string());
  }
  // By now the damaged file has been moved or is gone, so there is nothing left to protect, even
  // if the write below fails.
  indexDamaged_ = false;
  const std::string text = JsonHelper::ToJson(list);
  std::string error;
  if (!eng::io::writeFileAtomic(file, text, &error)) {
    eng::log::error(std::string(kLog) + "the save index " + file.string() + " was not written: " + error);
    return false;
  }
  _SaveSceneData = text;
  return true;
}

// Saves in a fixed order: scene records, folder, terrain, item file and, for a named save, the
// index entry. The first failure ends it with false. The index comes last so that a save whose
// terrain or item file failed gets no new entry. With autoSave set, pNameOfSave is ignored.
bool SandboxController::SaveSandboxLevel(const std::string& pNameOfSave, bool autoSave) {
  if (!autoSave && !checkName(pNameOfSave, "SaveSandboxLevel")) return false;
  if (_DataPath.empty()) {
    eng::log::error(std::string(kLog) + "no data folder; nothing is saved");
    return false;
  }
  collectScene();
  const std::string terrainName = autoSave ? kAutoSaveName : pNameOfSave;
  const Path file = autoSave ? autoSaveFile(_DataPath) : itemFile(_DataPath, pNameOfSave);
  if (!eng::io::createFolder(file.parent_path())) {
    eng::log::error(std::string(kLog) + "the folder " + file.parent_path().string() + " could not be made");
    return false;
  }
  // An auto-save that fails half-way must not leave the previous battle's scene to be reloaded.
  if (autoSave) eng::io::deleteFile(file);
  // Without a terrain component the save goes on with the items alone.
  if (Vellacraft::TerrainSaving* terrain = _TerrainSaving.get()) {
    std::string error;
    if (!terrain->OnSave(terrainName, &error)) {
      eng::log::error(std::string(kLog) + "the terrain of \"" + terrainName + "\" was not saved (" + error +
                      "); the save stops before " + file.string());
      return false;
    }
  }
  if (autoSave)
    if (const eng::Camera* camera = _RtsCamera.get()) {
      // An auto-save has no index record to hold the camera, so its ground position goes into
      // SavedValues. A named save puts the whole position into its SceneData below.
      SavedValues::_CameraPositionX = camera->transform().position().x;
      SavedValues::_CameraPositionZ = camera->transform().position().z;
    }
  std::string error;
  if (!eng::io::writeFileAtomic(file, _SaveDataText, &error)) {
    eng::log::error(std::string(kLog) + "the item file " + file.string() + " was not written: " + error);
    return false;
  }
  if (autoSave) return true;

  const eng::Vec3 camera = _RtsCamera ? _RtsCamera->transform().position() : eng::Vec3(0, 0, 0);
  // Overwriting replaces the old entry and moves it to the end: saving A over the list A, B, C
  // leaves B, C, A.
  std::vector<SceneData> list = without(_SceneDataList, pNameOfSave);
  list.emplace_back(pNameOfSave, activeSceneName(), SavedValues::_FactionSandbox, camera, SavedValues::_LevelDayTime,
                    SavedValues::_LevelRain, SavedValues::_LevelFog, SavedValues::_LevelSnow,
                    SavedValues::_EnemyAIstartCommand, SavedValues::ActualOpenedLevelOwnerId,
                    SavedValues::_BriefingText);
  if (!writeSceneIndex(list)) return false;
  _SceneDataList = std::move(list);
  return true;
}

// Everything that can reject the whole load, from the name to the item file to the terrain, is
// checked before the first object is placed. After that a bad record costs just itself. Objects
// already in the scene are not removed here.
bool SandboxController::LoadSandboxLevel(bool loadAutoSave) {
  if (!loadAutoSave) {
    if (!checkName(_NameOfSave, "LoadSandboxLevel")) return false;
    // Done for named saves only: an auto-save has no index entry to look up, so the owner already
    // in SavedValues stays.
    UpdateMapOwnership();
    eng::log::info("Actual Loaded level ownership : " + SavedValues::ActualOpenedLevelOwnerId);
  }
  if (_DataPath.empty()) {
    eng::log::error(std::string(kLog) + "no data folder; nothing is loaded");
    return false;
  }
  const Path file = loadAutoSave ? autoSaveFile(_DataPath) : itemFile(_DataPath, _NameOfSave);
  const std::string terrainName = loadAutoSave ? kAutoSaveName : _NameOfSave;
  std::vector<ItemData> records;
  // A missing auto-save file is not an error: the records stay empty, the terrain is still loaded
  // and the result is true. A named save must have its file, and a folder of that name does not
  // count.
  if (eng::io::exists(file) || !loadAutoSave) {
    if (!loadAutoSave && !eng::io::isFile(file)) {
      eng::log::info(std::string(kLog) + "no save file " + file.string() + "; nothing is loaded");
      return false;
    }
    std::string error;
    auto text = eng::io::readText(file, &error);
    // Reading and parsing share one error string, so the message below tells which of the two
    // failed. The parser is not run when there is no text.
    std::optional<std::vector<ItemData>> read;
    if (text) read = ReadItemList(*text, &error);
    if (!read) {
      eng::log::error(std::string(kLog) + "the item file " + file.string() + " cannot be loaded (" + error +
                      "); nothing is loaded");
      return false;
    }
    records = std::move(*read);
  }
  if (Vellacraft::TerrainSaving* terrain = _TerrainSaving.get()) {
    std::string error;
    if (!terrain->OnLoad(terrainName, &error)) {
      eng::log::error(std::string(kLog) + "the terrain of \"" + terrainName + "\" did not load (" + error +
                      "); nothing is loaded");
      return false;
    }
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const ItemData& r = records[i];
    // The id is the record's position, counted over skipped records as well. If record 2 of 5 is
    // skipped, the objects get ids 0, 1, 3 and 4, and the next free id is 5.
    const int id = static_cast<int>(i);
    if (!r.finite()) {
      eng::log::warn(std::string(kLog) + "record " + std::to_string(i) + " of " + file.string() +
                     " has a number that is not finite; skipped");
      continue;
    }
    // Checked before the value is used as an index into the catalogue; a save may name an entry
    // that this catalogue does not have.
    if (r._IndexOfSandboxItem < 0 || r._IndexOfSandboxItem >= static_cast<int>(_ListOfSandboxItem.size())) {
      eng::log::warn(std::string(kLog) + "record " + std::to_string(i) + " of " + file.string() +
                     " names catalogue entry " + std::to_string(r._IndexOfSandboxItem) + ", which is not there; skipped");
      continue;
    }
    // This is the controller's current entry, not a local, so after the loop it remains at the
    // last record that passed the checks above.
    _ActualSandboxItem = _ListOfSandboxItem[static_cast<size_t>(r._IndexOfSandboxItem)];
    const SandboxItem* entry = _ActualSandboxItem.get();
    const eng::Object* prefab = entry ? entry->_SandboxPrefab.get() : nullptr;
    if (!prefab) continue;
    // The faction doubles as the kind of record: below 2 is a unit, 2 or more is an item.
    const bool isUnit = r._Faction < 2;
    // Tested on the prefab before anything is created, because the unit branch below uses the
    // placed object's SoldierWW1 without a null check.
    if (isUnit && !prefab->getComponent<SoldierWW1>()) continue;
    eng::Object* placed = eng::instantiate(*prefab, {r._PositionX, r._PositionY, r._PositionZ},
                                           eng::math::euler(r._RotationX, r._RotationY, r._RotationZ));
    if (isUnit) {
      SoldierWW1* unit = placed->getComponent<SoldierWW1>();
      unit->_ThisItem = _ActualSandboxItem;
      unit->_Faction = static_cast<GlobalEnums::Faction>(r._Faction);
      unit->_Id = id;
    } else {
      // Only items take the saved scale; for a unit the saved numbers are not applied.
      placed->transform().setLocalScale({r._ScaleX, r._ScaleY, r._ScaleZ});
      if (Item* item = placed->getComponent<Item>()) item->_ThisItem = _ActualSandboxItem;
    }
    // Applies to both kinds: a unit whose prefab also carries an Item gets its id and checkpoint
    // text here as well.
    if (Item* item = placed->getComponent<Item>()) {
      item->_Id = id;
      item->_CheckpointText = r._CheckpointText;
    }
  }
  // New objects must not reuse a loaded id, since undo steps are tied to objects by id. An empty
  // load leaves the counter alone.
  if (!records.empty()) SandboxHistory::_nextId = static_cast<int>(records.size());
  ShowAd();
  schedule("HideEntitiesAfterLoad", &SandboxController::HideEntitiesAfterLoad, 0.2f);
  return true;
}

// Carries out the load requested through SavedValues: a named scene, an auto-save, or neither. The
// request is cleared after use so that it is not served again. The load's result is not looked at,
// so weather and text are refreshed even if it failed.
void SandboxController::LateStart() {
  SandboxWeatherManager* weather = _SandboxWeatherManager.get();
  if (!SavedValues::_LoadSandboxScene.empty()) {
    _NameOfSave = SavedValues::_LoadSandboxScene;
    LoadSandboxLevel(false);
    SavedValues::_LoadSandboxScene.clear();
    if (weather) {
      // If the index has no entry of this name, a default SceneData comes back and its values are
      // the ones copied.
      const SceneData entry = ReturnFromSceneDataManagerBySaveName(_NameOfSave);
      // SetScene takes no arguments, so the saved weather is put into SavedValues before it is
      // called.
      SavedValues::_LevelDayTime = entry._DayTime;
      SavedValues::_LevelRain = entry._RainLevel;
      SavedValues::_LevelFog = entry._FogLevel;
      SavedValues::_LevelSnow = entry._SnowLevel;
      SavedValues::_EnemyAIstartCommand = entry._EnemyAICommand;
      SavedValues::_BriefingText = entry._BriefingText;
      weather->SetScene();
      UpdateEnemyAiLogicText();
      HideEntitiesAfterLoad();
    }
  }
  if (SavedValues::_LoadAutoSave) {
    LoadSandboxLevel(true);
    SavedValues::_LoadAutoSave = false;
    if (weather) weather->SetScene();
    UpdateEnemyAiLogicText();
  } else {
    UpdateMapOwnership();
  }
  HideEntitiesAfterLoad();
}

// Appends to _SceneDataList without clearing it, so it is meant for an empty list; a second call
// would add the entries twice. A missing index file is the normal state before the first save and
// is not treated as damage.
void SandboxController::OpenScenaDataManager() {
  if (_DataPath.empty()) return;
  const Path file = indexFile(_DataPath);
  if (!eng::io::exists(file)) return;
  std::string error;
  auto text = eng::io::readText(file, &error);
  std::optional<std::vector<SceneData>> read;
  if (text) read = ReadSceneIndex(*text, &error);
  if (!read) {
    // Nothing is moved yet; writeSceneIndex does that when it next has an index to write. Until
    // then the list lacks this file's entries, though the save list still shows the saves because
    // it reads the folder.
    indexDamaged_ = true;
    eng::log::error(std::string(kLog) + "the save index " + file.string() + " is damaged (" + error +
                    "); it is kept as SceneData.txt.bad at the next save");
    return;
  }
  for (SceneData& d : *read) _SceneDataList.push_back(std::move(d));
}

// An unknown name gives a default record rather than an error. Callers that must tell the two
// apart can ask NameExistsInSceneData.
SceneData SandboxController::ReturnFromSceneDataManagerBySaveName(const std::string& pNameOfSave) const {
  for (const SceneData& d : _SceneDataList)
    if (d._NameOfSave == pNameOfSave) return d;
  return SceneData();
}

bool SandboxController::NameExistsInSceneData(const std::string& pNameOfSave) const {
  for (const SceneData& d : _SceneDataList)
    if (d._NameOfSave == pNameOfSave) return true;
  return false;
}

void SandboxController::SameNameInSceneDataManager(const std::string& nameOfSave) {
  // Changes the list in memory only; the index on disk follows at the next successful write.
  _SceneDataList = without(_SceneDataList, nameOfSave);
}

void SandboxController::UpdateMapOwnership() {
  const std::string owner = ReturnFromSceneDataManagerBySaveName(_NameOfSave)._OwnerId;
  // A save without an entry, or with an owner of nothing but white space, is taken as belonging to
  // SavedValues::pId.
  SavedValues::ActualOpenedLevelOwnerId = blank(owner) ? SavedValues::pId : owner;
}

void SandboxController::DeleteSandboxLevel(const std::string& pNameOfSave) {
  // The name becomes part of the paths deleted below, so it has to pass the same check as for
  // saving.
  if (!checkName(pNameOfSave, "DeleteSandboxLevel") || _DataPath.empty()) return;
  eng::io::deleteFile(itemFile(_DataPath, pNameOfSave));
  // Terrain files live in the data folder's root; the same name in "Saves" is another save's item file.
  eng::io::deleteFile(Path(_DataPath) / (pNameOfSave + "TERRAIN.txt"));
  // The files go first. If the index cannot be written, the entry stays in memory as it does on
  // disk, and deleting the same name again can finish the job.
  std::vector<SceneData> list = without(_SceneDataList, pNameOfSave);
  if (writeSceneIndex(list)) _SceneDataList = std::move(list);
}

// --- The save list ---------------------------------------------------------------------------------------

void SandboxController::OpenSaveListCanvas(bool pIsSaving) {
  SavedValues::_IsSaving = pIsSaving;
  // The localized words are ordered: 0 is the title for saving, 1 the title for loading.
  const size_t title = pIsSaving ? 0 : 1;
  if (eng::UiText* text = _SaveLoadText.get(); text && title < _LocalizedWords.size())
    if (const LocalizationText* word = _LocalizedWords[title].get()) text->text = word->GetLocalizedWord();
  if (!_DataPath.empty()) eng::io::createFolder(savesFolder(_DataPath));
  show(_SaveListCanvas, true);
  eng::Object* parent = _Elements.get();
  // The rows of the last opening; the row templates, kept inactive elsewhere, stay.
  if (parent)
    for (eng::Transform* child : parent->transform().children())
      if (child->object().getComponent<SaveButtonPress>()) eng::destroy(&child->object());
  // Rows stack downwards from where the template sits, each by its own height.
  float nextY = 0;
  bool first = true;
  // The first row keeps its prefab's height on the canvas and sets the start for the rest. With a
  // start of -20 and rows 60 high, the rows sit at -20, -80 and -140. Rows may differ in size, as
  // the new-save row comes from another prefab.
  const auto addRow = [parent, &nextY, &first](const eng::Object& prefab) {
    eng::Object* row = eng::instantiate(prefab, parent);
    row->transform().setLocalScale({1, 1, 1});
    if (eng::UiRect* rect = row->getComponent<eng::UiRect>()) {
      if (first) nextY = rect->anchoredPosition().y;
      rect->setAnchoredPosition({rect->anchoredPosition().x, nextY});
      nextY -= rect->sizeDelta().y;
    }
    first = false;
    return row;
  };
  // Added before the saves so that it tops the list; when loading there is no such row.
  if (pIsSaving)
    if (const eng::Object* prefab = _NewSaveButton.get()) addRow(*prefab);
  const eng::Object* prefab = _SaveButtonPrefab.get();
  if (!prefab || _DataPath.empty()) return;
  int n = 0;
  // The rows come from the files in the folder, not from the index, so a save without an index
  // entry is listed too. The stem drops the last extension: Hill.txt is shown as Hill.
  for (const Path& file : eng::io::listFiles(savesFolder(_DataPath))) {
    if (file.string().find(".meta") != std::string::npos) continue;
    eng::Object* row = addRow(*prefab);
    const std::string name = file.stem().string();
    eng::UiText* label = nullptr;
    if (eng::Transform* first = row->transform().child(0)) label = first->object().getComponent<eng::UiText>();
    if (label) label->text = name;
    if (SaveButtonPress* press = row->getComponent<SaveButtonPress>()) {
      // Links already set in the prefab are kept; only empty ones are filled in.
      if (!press->_SaveNameText) press->_SaveNameText = label;
      if (!press->_SandboxController) press->_SandboxController = this;
    }
    // Tints the first, third, fifth and so on. Just the save rows are counted, so the new-save row
    // does not shift the pattern.
    if (n % 2 == 0)
      if (eng::UiGraphic* tint = row->getComponent<eng::UiGraphic>()) tint->color = _MyGreyColor;
    ++n;
  }
  setCameraControlIfCamera(false);
}

// Closing the list gives the camera back, while the steps from the list to a dialog keep it off.
void SandboxController::ExitListCanvas() {
  show(_SaveListCanvas, false);
  setCameraControlIfCamera(true);
}

void SandboxController::AlertBeforeOverwriting(const std::string& pOverwriteLevelName) {
  show(_AlertOverwriteSave, true);
  show(_SaveListCanvas, false);
  // Kept because OverwriteAccept takes no argument and saves under this name. The label is no
  // substitute, as it has " ?" added.
  _OverwritingLevelText = pOverwriteLevelName;
  if (eng::UiText* t = _OverwriteMenuSaveName.get()) t->text = pOverwriteLevelName + " ?";
  setCameraControlIfCamera(false);
}

void SandboxController::OverwriteAccept() {
  show(_AlertOverwriteSave, false);
  show(_SaveListCanvas, true);
  // The result is not used: a failed save leaves its message in the log, and the steps below run
  // either way.
  SaveSandboxLevel(_OverwritingLevelText, false);
  show(_SaveList, false);
  ShowAd();
  setCameraControlIfCamera(false);
}

void SandboxController::OverwriteNotAccept() {
  show(_AlertOverwriteSave, false);
  show(_SaveListCanvas, true);
  setCameraControlIfCamera(false);
}

void SandboxController::OpenNewSaveMenu() {
  show(_SaveListCanvas, false);
  show(_NewSaveNameCanvas, true);
  setCameraControlIfCamera(false);
}

void SandboxController::SaveNewLevelPress() {
  show(_NewSaveNameCanvas, false);
  // The text is passed on as typed. If checkName refuses it, nothing is saved and the name canvas
  // is closed all the same.
  if (const eng::UiText* name = _NewSaveNameText.get()) SaveSandboxLevel(name->text, false);
  ShowAd();
  setCameraControlIfCamera(true);
}

void SandboxController::SaveNewLevelBack() {
  show(_NewSaveNameCanvas, false);
  show(_SaveListCanvas, true);
  setCameraControlIfCamera(false);
}

void SandboxController::AlertBeforeDeleting(const std::string& pDeletingLevelName) {
  show(_AlertBeforeDeleting, true);
  show(_SaveListCanvas, false);
  // Remembered for DeleteAccept, in its own field apart from the name waiting to be overwritten.
  _DeletingLevelText = pDeletingLevelName;
  if (eng::UiText* t = _DeleteMenuSaveName.get()) t->text = pDeletingLevelName + " ?";
  setCameraControlIfCamera(false);
}

void SandboxController::DeleteAccept() {
  DeleteSandboxLevel(_DeletingLevelText);
  show(_AlertBeforeDeleting, false);
  // Accepting does not reopen the list, so the camera is freed; declining returns to the list and
  // keeps it off.
  setCameraControlIfCamera(true);
}

void SandboxController::DeleteNotAccept() {
  show(_AlertBeforeDeleting, false);
  show(_SaveListCanvas, true);
  setCameraControlIfCamera(false);
}

// --- Community maps --------------------------------------------------------------------------------------

std::string SandboxController::GetCommunityMapLayout() {
  // Collects afresh so that the text shows the scene as it stands now, not as last saved. It
  // replaces _SaveDataText but writes no file.
  collectScene();
  return _SaveDataText;
}

// Builds the same kind of record as a named save, but with SavedValues::pId as owner instead of
// the opened level's owner. The record is returned as text and not added to the list.
std::string SandboxController::CreateSceneCommunityMapJson(const std::string& saveName) {
  const eng::Vec3 camera = _RtsCamera ? _RtsCamera->transform().position() : eng::Vec3(0, 0, 0);
  const SceneData record(saveName, activeSceneName(), SavedValues::_FactionSandbox, camera,
                         SavedValues::_LevelDayTime, SavedValues::_LevelRain, SavedValues::_LevelFog,
                         SavedValues::_LevelSnow, SavedValues::_EnemyAIstartCommand, SavedValues::pId,
                         SavedValues::_BriefingText);
  return eng::toJson(record);
}

// Enters a downloaded map into the index, replacing an entry of the same name. It handles the
// record alone; the item and terrain files are not written here.
bool SandboxController::AddSceneFromDownloadedCommunityMapJson(const std::string& sceneItemJson) {
  std::string error;
  auto record = ReadSceneRecord(sceneItemJson, &error);
  if (!record) {
    eng::log::error(std::string(kLog) + "the downloaded scene record is refused: " + error);
    return false;
  }
  // The name comes from the downloaded text and later forms file paths, so it must pass the same
  // check as a typed one.
  if (!checkName(record->_NameOfSave, "AddSceneFromDownloadedCommunityMapJson")) return false;
  std::vector<SceneData> list = without(_SceneDataList, record->_NameOfSave);
  // The record is moved from here, so its name has to be read before this line.
  list.push_back(std::move(*record));
  if (!writeSceneIndex(list)) return false;
  _SceneDataList = std::move(list);
  return true;
}

}  // namespace game
