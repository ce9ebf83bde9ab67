/*
 * Plays a battle script's editor steps in a running sandbox scene and reports what they left
 * behind. Every step finds the current SandboxController through the GameController hub, so
 * nothing is kept from one scene to the next except the return watch's own notes. Drops and
 * presses feed the scripted input and step the app frame by frame, while button calls and sign
 * texts act at once without stepping it. Steps that print the history take its size first, act,
 * and then print the records added since. After the battle, ReturnWatch tells when the reloaded
 * editor has settled, and reportEditor and hashSaveFiles then describe it and feed the state hash.
 */
#include "core/battle_script_editor.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <system_error>
#include <utility>

#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state_hash.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_backend.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/ui_handlers.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "sandbox/item.hpp"
#include "sandbox/purchasable_sandbox_item_button.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_history_record.hpp"
#include "sandbox/sandbox_item.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "sandbox/sign_text_controller.hpp"
#include "terrain/legit_terrain.hpp"
#include "units/soldier_ww1.hpp"

namespace game::script_editor {

namespace {

namespace fs = std::filesystem;

// The finger that drags a palette ghost; any id the editor's own touches would not use.
constexpr int kFinger = 1;

// Null when there is no hub or the hub has no sandbox controller. Callers ask again for each step
// because a scene reload replaces the controller.
SandboxController* sandbox() {
  const GameController* hub = GameController::_I.get();
  return hub ? hub->SandboxController() : nullptr;
}

SandboxHistory* history() {
  const SandboxController* s = sandbox();
  return s ? s->_SandboxHistory.get() : nullptr;
}

// Neutral leaves the switch to reach the last return, which also covers a value outside the enum.
const char* sideName(GlobalEnums::Faction f) {
  switch (f) {
    case GlobalEnums::Faction::Ally: return "Ally";
    case GlobalEnums::Faction::Enemy: return "Enemy";
    case GlobalEnums::Faction::Neutral: break;
  }
  return "Neutral";
}

// Gives "?" for a missing controller, an index outside the catalogue or an empty entry, so a
// printed line never depends on the index being valid.
std::string entryName(int index) {
  const SandboxController* s = sandbox();
  if (!s || index < 0 || index >= static_cast<int>(s->_ListOfSandboxItem.size())) return "?";
  const SandboxItem* entry = s->_ListOfSandboxItem[static_cast<size_t>(index)].get();
  return entry ? entry->_NameOfItem : "?";
}

// Two decimals keep the printout short, so 4 becomes "4.00". snprintf cuts a text longer than the
// buffer instead of writing past it.
std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

// The new flag is tested before the destroyed one, so a record with both reads "made"; a record
// with neither reads "moved".
std::string describe(const SandboxHistoryRecord& r) {
  const char* what = r._NewInstation ? "made" : r._Destroyed ? "removed" : "moved";
  std::string line = std::string(what) + " " + std::to_string(r._Id) + " (entry " +
                     std::to_string(r._IndexOfSandboxItemInSandboxItems) + " " +
                     entryName(r._IndexOfSandboxItemInSandboxItems) + ", " + sideName(r._Faction) + ")";
  if (!r._CheckpointText.empty()) line += " text \"" + r._CheckpointText + "\"";
  return line;
}

// The steps recorded since `before`, and where the history stands.
void printHistory(std::ostream& out, size_t before) {
  const SandboxHistory* h = history();
  if (!h) {
    out << "  no editor history\n";
    return;
  }
  // `before` is the record count from before the step: with 3 before and 5 now, records 3 and 4
  // are printed. If the list has not grown, only the line below appears.
  for (size_t i = before; i < h->_SandboxHistoryRecords.size(); ++i)
    if (const SandboxHistoryRecord* r = h->_SandboxHistoryRecords[i].get()) out << "  step " << describe(*r) << '\n';
  out << "  history " << h->_SandboxHistoryRecords.size() << " steps, " << h->_BackSteps << " undone\n";
}

// Without a history the size is 0, so a later printHistory starts at the first record.
size_t historySize() {
  const SandboxHistory* h = history();
  return h ? h->_SandboxHistoryRecords.size() : 0;
}

// The first match in the runtime's object order wins. Inactive and dying objects are passed over,
// so a button on a closed palette page is not found.
eng::Object* findByName(eng::Runtime& rt, const std::string& name) {
  for (eng::Object* o : rt.objects())
    if (o && o->name() == name && o->activeInHierarchy() && !o->isDestroying()) return o;
  return nullptr;
}

// The placed object of an id, item or unit.
eng::Object* placedObject(eng::Runtime& rt, int id) {
  // Items are searched before units, so an item wins if both carry the id. Objects with no
  // catalogue entry in _ThisItem do not count as placed.
  for (Item* i : rt.findObjectsOfType<Item>())
    if (i->_Id == id && i->_ThisItem && !i->object().isDestroying()) return &i->object();
  for (SoldierWW1* u : rt.findObjectsOfType<SoldierWW1>())
    if (u->_Id == id && u->_ThisItem && !u->object().isDestroying()) return &u->object();
  return nullptr;
}

const eng::Camera* camera() {
  const SandboxController* s = sandbox();
  return s ? s->_RtsCamera.get() : nullptr;
}

// The depth from the projection is dropped, as the pointer needs only x and y. Without a camera
// the result is the screen's origin.
eng::Vec2 screenOf(const eng::Vec3& world) {
  const eng::Camera* c = camera();
  if (!c) return {0, 0};
  const eng::Vec3 p = c->worldToScreenPoint(world);
  return {p.x, p.y};
}

// Takes the height from the first LegitTerrain object that also has a Terrain component; with
// none, the ground counts as height 0.
float groundAt(eng::Runtime& rt, float x, float z) {
  for (LegitTerrain* marker : rt.findObjectsOfType<LegitTerrain>())
    if (const eng::Terrain* t = marker->getComponent<eng::Terrain>()) return t->groundHeight({x, 0, z});
  return 0;
}

eng::ScriptedInput& fingers() { return eng::Input::get().scripted(); }

using ButtonCall = std::function<void(int value)>;

// The table is built once, on first use. Each entry holds only a member function pointer and looks
// its target up when called, so it still works after a scene reload and does nothing when the
// target is missing.
const std::map<std::string, ButtonCall>& buttonCalls() {
  static const std::map<std::string, ButtonCall> calls = [] {
    std::map<std::string, ButtonCall> m;
    const auto onSandbox = [](void (SandboxController::*f)()) {
      // The value is accepted and ignored, which gives buttons with and without a number the same
      // call type.
      return [f](int) {
        if (SandboxController* s = sandbox()) (s->*f)();
      };
    };
    const auto onSandboxValue = [](void (SandboxController::*f)(int)) {
      return [f](int v) {
        if (SandboxController* s = sandbox()) (s->*f)(v);
      };
    };
    const auto onHistory = [](void (SandboxHistory::*f)()) {
      return [f](int) {
        if (SandboxHistory* h = history()) (h->*f)();
      };
    };
    const auto onWeather = [](void (SandboxWeatherManager::*f)()) {
      return [f](int) {
        const SandboxController* s = sandbox();
        if (SandboxWeatherManager* w = s ? s->_SandboxWeatherManager.get() : nullptr) (w->*f)();
      };
    };
    m["DeleteSandboxItem"] = onSandbox(&SandboxController::DeleteSandboxItem);
    m["EditMode"] = onSandbox(&SandboxController::EditMode);
    m["SetEditMode"] = onSandboxValue(&SandboxController::SetEditMode);
    m["ChangeEditingX"] = onSandbox(&SandboxController::ChangeEditingX);
    m["ChangeEditingY"] = onSandbox(&SandboxController::ChangeEditingY);
    m["ChangeEditingZ"] = onSandbox(&SandboxController::ChangeEditingZ);
    m["ChangeEditingRotationAxis"] = onSandboxValue(&SandboxController::ChangeEditingRotationAxis);
    m["ChangeUsingLocalRotation"] = onSandbox(&SandboxController::ChangeUsingLocalRotation);
    m["OpenSubmenu"] = onSandboxValue(&SandboxController::OpenSubmenu);
    m["OpenAllyFaction"] = onSandbox(&SandboxController::OpenAllyFaction);
    m["OpenEnemyFaction"] = onSandbox(&SandboxController::OpenEnemyFaction);
    m["ChangeEnemyAILogicLevel"] = onSandbox(&SandboxController::ChangeEnemyAILogicLevel);
    m["Back"] = onHistory(&SandboxHistory::Back);
    m["Redo"] = onHistory(&SandboxHistory::Redo);
    m["ChangeDayTime"] = onWeather(&SandboxWeatherManager::ChangeDayTime);
    m["ChangeRainLevel"] = onWeather(&SandboxWeatherManager::ChangeRainLevel);
    m["ChangeFogLevel"] = onWeather(&SandboxWeatherManager::ChangeFogLevel);
    m["ChangeSnowLevel"] = onWeather(&SandboxWeatherManager::ChangeSnowLevel);
    return m;
  }();
  return calls;
}

// Reads the saved values rather than the weather manager, so it works without a manager in the
// scene.
void printWeather(std::ostream& out) {
  out << "weather: day time " << SavedValues::_LevelDayTime << ", rain " << SavedValues::_LevelRain << ", fog "
      << SavedValues::_LevelFog << ", snow " << SavedValues::_LevelSnow << '\n';
}

}  // namespace

const std::vector<Button>& buttons() {
  static const std::vector<Button> list = [] {
    std::vector<Button> b;
    // The names come out in alphabetical order, as the map keeps them. The three names tested here
    // must match the entries made with onSandboxValue above; a new button that takes a number has
    // to be added in both places.
    for (const auto& [name, call] : buttonCalls())
      b.push_back({name, name == "SetEditMode" || name == "ChangeEditingRotationAxis" || name == "OpenSubmenu"});
    return b;
  }();
  return list;
}

// The pointer leads into the static list, which is not changed once built, so callers may keep it.
// Null means the name is unknown.
const Button* findButton(const std::string& name) {
  for (const Button& b : buttons())
    if (b.name == name) return &b;
  return nullptr;
}

bool inSandboxScene() { return sandbox() != nullptr; }

void drop(eng::App& app, const std::string& paletteButton, float x, float z, int frames, std::ostream& out) {
  eng::Runtime& rt = app.runtime();
  out << "drop " << paletteButton << " at " << number(x) << ' ' << number(z) << '\n';
  eng::Object* button = findByName(rt, paletteButton);
  if (!button || !button->getComponent<PurchasableSandboxItemButton>() || !sandbox()) {
    out << "  no palette button there\n";
    return;
  }
  // Taken before the press, so that records made at any point of the drop are printed.
  const size_t before = historySize();
  // The press reaches every pointer-down handler of the button, as the interface's own press does.
  eng::PointerEvent press;
  // The press and the touches below must carry the same finger id to belong to one gesture.
  press.pointerId = kFinger;
  for (size_t i = 0; i < button->componentCount(); ++i)
    if (auto* handler = dynamic_cast<eng::UiPointerDownHandler*>(button->componentAt(i))) handler->onPointerDown(press);

  const eng::Vec2 target = screenOf({x, groundAt(rt, x, z), z});
  // The finger comes in from a little aside, so that every frame moves it.
  const eng::Vec2 from = target + eng::Vec2(0, -40);
  fingers().touchBegin(kFinger, from);
  app.step();
  for (int i = 1; i <= frames; ++i) {
    // With 6 frames the finger covers the 40 pixels in steps of about 6.7 and reaches the target
    // on the last one. With 0 frames the loop and its division are skipped and the touch ends
    // straight at the target.
    fingers().touchMove(kFinger, from + (target - from) * (static_cast<float>(i) / static_cast<float>(frames)));
    app.step();
  }
  fingers().touchEnd(kFinger, target);
  app.step();
  app.step();  // a dropped sign asks for its text once it is switched on
  printHistory(out, before);
}

void press(eng::App& app, int id, eng::Vec2 drag, int frames, std::ostream& out) {
  eng::Runtime& rt = app.runtime();
  out << "press object " << id;
  if (drag != eng::Vec2(0, 0)) out << ", drag " << number(drag.x) << ' ' << number(drag.y);
  out << " over " << frames << " frames\n";
  const eng::Object* o = placedObject(rt, id);
  if (!o) {
    out << "  no object of that id\n";
    return;
  }
  // The object is read for the last time just below, before any frame runs, so it may be destroyed
  // during the press.
  const size_t before = historySize();
  // Aimed a little above the object's foot, at its body.
  const eng::Vec2 at = screenOf(o->transform().position() + eng::Vec3(0, 0.5f, 0));
  // The pointer gets a frame at the spot before the button goes down, so the move and the press
  // are seen in separate frames.
  fingers().mouseMove(at);
  app.step();
  fingers().mouseDown(0, at);
  app.step();
  eng::Vec2 pointer = at;
  for (int i = 1; i <= frames; ++i) {
    // Each position is worked out from the starting point, so rounding does not add up: a drag of
    // 40 over 10 frames gives 4, 8 and so on to 40. A zero drag simply holds the button for that
    // many frames.
    pointer = at + drag * (static_cast<float>(i) / static_cast<float>(frames));
    fingers().mouseMove(pointer);
    app.step();
  }
  // Released where the last move left the pointer, so the release adds no movement of its own.
  fingers().mouseUp(0, pointer);
  app.step();
  printHistory(out, before);
}

// No frame is stepped here. An unknown name prints its line and calls nothing.
void pressButton(const std::string& name, int value, std::ostream& out) {
  out << "button " << name;
  const Button* b = findButton(name);
  if (b && b->takesValue) out << ' ' << value;
  out << '\n';
  const size_t before = historySize();
  const auto call = buttonCalls().find(name);
  if (call != buttonCalls().end()) call->second(value);
  const bool weather =
      name == "ChangeDayTime" || name == "ChangeRainLevel" || name == "ChangeFogLevel" || name == "ChangeSnowLevel";
  if (weather) {
    out << "  ";
    printWeather(out);
  } else if (name == "Back" || name == "Redo") {
    printHistory(out, before);
  }
}

// The popup counts as open only if the whole chain from controller to sign to item is there, along
// with the text field. The first line is left unfinished so that either outcome can complete it.
void signText(const std::string& text, std::ostream& out) {
  out << "sign text \"" << text << "\"";
  SandboxController* s = sandbox();
  const SignTextController* sign = s ? s->_ActualSignTextController.get() : nullptr;
  const Item* item = sign ? sign->_MyItem.get() : nullptr;
  eng::UiText* field = s ? s->_SignFillingText.get() : nullptr;
  if (!item || !field) {
    out << ": no text popup open\n";
    return;
  }
  out << " for object " << item->_Id << '\n';
  // The field must be filled before the confirmation, which takes no text argument.
  field->text = text;
  s->ConfirmFilledSignText();
}

void saveAs(eng::App& app, const std::string& name, std::ostream& out) {
  out << "save as \"" << name << "\"\n";
  SandboxController* s = sandbox();
  eng::UiText* field = s ? s->_NewSaveNameText.get() : nullptr;
  if (!field) {
    out << "  no new-save dialog\n";
    return;
  }
  // The order follows the dialog: open the list, let a frame pass, open the new-save menu, and
  // only then type the name, so that opening the menu cannot overwrite it. The last frame runs
  // before the listed saves are counted.
  s->OpenSaveListCanvas(true);
  app.step();
  s->OpenNewSaveMenu();
  field->text = name;
  s->SaveNewLevelPress();
  app.step();
  out << "  saves listed " << s->_SceneDataList.size() << '\n';
}

namespace {

// Errors go to the error code instead of being thrown: a missing folder gives an empty list, and a
// failed advance ends the walk with what was found so far.
std::vector<std::pair<std::string, fs::path>> dataFiles() {
  std::vector<std::pair<std::string, fs::path>> files;
  std::error_code ec;
  const fs::path root = eng::io::dataFolder();
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.emplace_back(it->path().lexically_relative(root).generic_string(), it->path());
  // Directory order is unspecified, so sorting by relative name, written with forward slashes,
  // keeps the printout and the hash repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

void listDataFolder(std::ostream& out) {
  out << "data folder:\n";
  for (const auto& [name, path] : dataFiles()) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A file whose size cannot be read is listed with 0 bytes.
    out << "  " << name << ' ' << (ec ? 0 : size) << " bytes\n";
  }
}

void hashSaveFiles(eng::StateHasher& h) {
  for (const auto& [name, path] : dataFiles()) {
    // The item files and the index; the terrain files beside them are not part of it.
    const bool terrain = name.size() >= 11 && name.compare(name.size() - 11, 11, "TERRAIN.txt") == 0;
    if (path.extension() != ".txt" || terrain) continue;
    std::string why;
    const auto text = eng::io::readText(path.string(), &why);
    // The name goes in as well as the content, so renaming a save changes the hash. A file that
    // cannot be read counts as empty text under its name.
    h.addString(name);
    h.addString(text.value_or(""));
  }
}

// Call it every frame, starting while the battle's hub is still there. The first call only notes
// that hub and returns false. If hub 12 is noted and hub 40 appears, the watch waits until
// LateStart has been seen scheduled on the new controller and then neither call is pending.
bool ReturnWatch::ready() {
  const GameController* hub = GameController::_I.get();
  // Objects are told apart by their serial: a new scene's hub may take the old one's memory.
  const uint64_t serial = hub ? hub->object().serial() : 0;
  if (!firstHubSeen_) {
    firstHubSeen_ = true;
    firstHub_ = serial;
  }
  if (!hub || serial == firstHub_) return false;
  const SandboxController* s = hub->SandboxController();
  if (!s) return false;
  // Before LateStart is scheduled the new editor would also show nothing pending, so having seen
  // it once is required. The flag is not reset, so one watch serves one return.
  if (s->isScheduled("LateStart")) lateStartSeen_ = true;
  return lateStartSeen_ && !s->isScheduled("LateStart") && !s->isScheduled("HideEntitiesAfterLoad");
}

void reportEditor(std::ostream& out, eng::StateHasher& h) {
  const SandboxController* s = sandbox();
  if (!s) {
    out << "editor: none\n";
    return;
  }
  struct Placed {
    int id;
    int entry;
    GlobalEnums::Faction side;
    eng::Vec3 at;
  };
  std::vector<Placed> placed;
  for (Item* i : eng::findObjectsOfType<Item>())
    if (i->_ThisItem && !i->object().isDestroying())
      placed.push_back({i->_Id, indexInCatalogue(s->_ListOfSandboxItem, i->_ThisItem.get()),
                        GlobalEnums::Faction::Neutral, i->transform().position()});
  for (SoldierWW1* u : eng::findObjectsOfType<SoldierWW1>())
    if (u->_ThisItem && !u->object().isDestroying())
      placed.push_back({u->_Id, indexInCatalogue(s->_ListOfSandboxItem, u->_ThisItem.get()), u->_Faction,
                        u->transform().position()});
  // Sorting by id makes the printout and hash independent of the order objects are found in;
  // objects sharing an id stay in found order, items before units.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.id < b.id; });
  out << "editor after the return: " << placed.size() << " objects\n";
  for (const Placed& p : placed) {
    out << "  object " << p.id << ": entry " << p.entry << ' ' << entryName(p.entry) << ", " << sideName(p.side)
        << ", at " << number(p.at.x) << ' ' << number(p.at.y) << ' ' << number(p.at.z) << '\n';
    // Positions are hashed in full, though printed with two decimals. Side, history and weather
    // are printed but not hashed here.
    h.addU32(static_cast<uint32_t>(p.id));
    h.addU32(static_cast<uint32_t>(p.entry));
    h.addFloat(p.at.x);
    h.addFloat(p.at.y);
    h.addFloat(p.at.z);
  }
  const SandboxHistory* hist = s->_SandboxHistory.get();
  out << "  history " << (hist ? hist->_SandboxHistoryRecords.size() : 0) << " steps, next id "
      << SandboxHistory::_nextId << '\n';
  out << "  ";
  printWeather(out);
}

}  // namespace game::script_editor
