#pragma once
// A sandbox scene for the history tests: the hub with its sandbox controller and undo history, the two
// buttons, and a catalogue of a prop and an infantry unit whose templates note what they were given when
// they start. The Editor plays the recorders' part: it makes and removes objects and appends their steps
// the way the ghost's drop and the edit tools do.
#include <memory>
#include <string>
#include <vector>

#include "core/game_types.hpp"
#include "core/saved_values.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/math/math.hpp"
#include "sandbox/item.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_history_record.hpp"
#include "sandbox/sandbox_item.hpp"
#include "tests/battlefield/field_fixture.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game::testing_sandbox {

// What an object's Item or unit held when the object started.
class StartProbe : public eng::Component {
 public:
  bool started = false;
  int id = -1;
  const SandboxItem* entry = nullptr;
  std::string text;
  GlobalEnums::Faction side = GlobalEnums::Faction::Neutral;

  void onStart() override {
    started = true;
    if (const Item* item = getComponent<Item>()) {
      id = item->_Id;
      entry = item->_ThisItem.get();
      text = item->_CheckpointText;
    }
    if (const SoldierWW1* unit = getComponent<SoldierWW1>()) {
      id = unit->_Id;
      entry = unit->_ThisItem.get();
      side = unit->_Faction;
    }
  }
  static void describe(eng::Binder<StartProbe>& b) { b.base<eng::Component>(); }
};

inline constexpr int kProp = 0;
inline constexpr int kUnit = 1;

class SandboxWorld : public testing_field::FieldWorld {
 public:
  SandboxWorld() : FieldWorld(GlobalEnums::GameMode::Sandbox) {
    registerGameTypes();
    eng::registerType<StartProbe>("StartProbe");
    savedNextId_ = SandboxHistory::_nextId;
    SandboxHistory::_nextId = 0;

    sandbox_ = object("Sandbox")->addComponent<SandboxController>();
    hub()._SandboxController = sandbox_;
    undo_ = object("Undo");
    redo_ = object("Redo");
    history_ = object("History")->addComponent<SandboxHistory>();
    history_->undoButton = undo_;
    history_->redoButton = redo_;
    sandbox_->_SandboxHistory = history_;

    eng::Object* crate = templateObject("Crate");
    crate->addComponent<Item>();
    crate->addComponent<StartProbe>();
    prop_._NameOfItem = "Crate";
    prop_._SandboxPrefab = crate;
    eng::Object* rifleman = templateObject("Rifleman");
    rifleman->addComponent<SoldierWW1_Soldier>();
    rifleman->addComponent<StartProbe>();
    unit_._NameOfItem = "Rifleman";
    unit_._SandboxPrefab = rifleman;
    sandbox_->_ListOfSandboxItem = {eng::Asset<SandboxItem>(&prop_), eng::Asset<SandboxItem>(&unit_)};
    step();
  }
  ~SandboxWorld() { SandboxHistory::_nextId = savedNextId_; }

  SandboxController& sandbox() { return *sandbox_; }
  SandboxHistory& history() { return *history_; }
  SandboxItem& entry(int kind) { return kind == kUnit ? unit_ : prop_; }
  eng::Object& undoButton() { return *undo_; }
  eng::Object& redoButton() { return *redo_; }

  // Placed objects (items and units) that are not on their way out, of one id or of any (-1).
  std::vector<eng::Object*> live(int id = -1) {
    std::vector<eng::Object*> out;
    for (Item* i : runtime().findObjectsOfType<Item>())
      if (!i->object().isDestroying() && (id < 0 || i->_Id == id)) out.push_back(&i->object());
    for (SoldierWW1* u : runtime().findObjectsOfType<SoldierWW1>())
      if (!u->object().isDestroying() && (id < 0 || u->_Id == id)) out.push_back(&u->object());
    return out;
  }

 private:
  SandboxController* sandbox_ = nullptr;
  SandboxHistory* history_ = nullptr;
  eng::Object* undo_ = nullptr;
  eng::Object* redo_ = nullptr;
  SandboxItem prop_;
  SandboxItem unit_;
  int savedNextId_ = 0;
};

// The recording side of the history, as the placer and the edit tools record.
class Editor {
 public:
  explicit Editor(SandboxWorld& w) : w_(w) {}

  // A drop from the palette (a new id), or of a carried object (the id it was picked up with).
  eng::Object* place(int kind, const eng::Vec3& at, float yaw = 0, const std::string& text = "",
                     GlobalEnums::Faction side = GlobalEnums::Faction::Neutral) {
    const bool carried = w_.sandbox()._MovingAnyObject;
    const int id = carried ? w_.history()._ActualId : SandboxHistory::GenerateId();
    eng::Object* o = eng::instantiate(*w_.entry(kind)._SandboxPrefab, at, eng::math::euler(0, yaw, 0));
    auto r = std::make_shared<SandboxHistoryRecord>(id, o, kind, nullptr, &o->transform(), true, false,
                                                    GlobalEnums::Faction::Neutral, "");
    if (Item* item = o->getComponent<Item>()) {
      item->_Id = id;
      item->_ThisItem = eng::Asset<SandboxItem>(&w_.entry(kind));
      item->_CheckpointText = text;
      r->_CheckpointText = text;
    }
    if (SoldierWW1* unit = o->getComponent<SoldierWW1>()) {
      unit->_Id = id;
      unit->_ThisItem = eng::Asset<SandboxItem>(&w_.entry(kind));
      unit->_Faction = side;
      r->_Faction = side;
    }
    append(r);
    w_.sandbox()._MovingAnyObject = false;
    return o;
  }
  // The delete tool's tap; with `carry`, the move tool's pick-up, whose ghost is then on the move.
  void remove(eng::Object* o, bool carry = false) {
    const auto [id, kind, text, side] = identity(*o);
    auto r = std::make_shared<SandboxHistoryRecord>(id, nullptr, kind, &o->transform(), nullptr, false, true,
                                                    GlobalEnums::Faction::Neutral, "");
    r->_CheckpointText = text;
    r->_Faction = side;
    append(r);
    w_.history()._ActualId = id;
    eng::destroy(o);
    if (carry) w_.sandbox()._MovingAnyObject = true;
  }
  // A press, a turn about the vertical by `degrees`, and the release.
  void turn(eng::Object* o, float degrees) {
    const auto [id, kind, text, side] = identity(*o);
    auto r = std::make_shared<SandboxHistoryRecord>(id, o, kind, &o->transform(), &o->transform(), false, false,
                                                    side, "");
    r->_CheckpointText = text;
    o->transform().rotate({0, degrees, 0}, eng::Space::World);
    r->_EndTransform = TransformRecord(&o->transform());
    append(r);
  }

 private:
  struct Identity {
    int id;
    int kind;
    std::string text;
    GlobalEnums::Faction side;
  };
  Identity identity(const eng::Object& o) {
    const auto& catalogue = w_.sandbox()._ListOfSandboxItem;
    if (const Item* item = o.getComponent<Item>())
      return {item->_Id, indexInCatalogue(catalogue, item->_ThisItem.get()), item->_CheckpointText,
              GlobalEnums::Faction::Neutral};
    const SoldierWW1* unit = o.getComponent<SoldierWW1>();
    return {unit->_Id, indexInCatalogue(catalogue, unit->_ThisItem.get()), "", unit->_Faction};
  }
  void append(std::shared_ptr<SandboxHistoryRecord> r) {
    w_.history().ClearRedo();
    w_.history()._SandboxHistoryRecords.push_back(std::move(r));
    w_.history().UpdateButtons();
  }

  SandboxWorld& w_;
};

}  // namespace game::testing_sandbox
