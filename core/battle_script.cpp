/*
 * Plays a scripted battle without drawing it and writes a report that ends in a hash of the final
 * state. The parser turns JSON text into checked steps sorted by time; the runner starts an app,
 * stores the script's saved values, loads the scene, and then alternates due steps, a look at the
 * units and one app frame until the battle is decided, time runs out or the caller stops it.
 * Losses come from a per-frame watch helped by a listener for destroyed components. Saved values,
 * log sink and spatial grids are shared by the whole process, so one run must finish before
 * another begins.
 */
#include "core/battle_script.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <array>

#include "core/army.hpp"
#include "core/battle_commands_ally.hpp"
#include "core/battle_script_editor.hpp"
#include "core/build_slot.hpp"
#include "core/building_controller.hpp"
#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "core/level_setup.hpp"
#include "core/mode_manager.hpp"
#include "core/money_manager.hpp"
#include "core/ranks.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/render/render_system.hpp"
#include "engine/app/app.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/app/cli.hpp"
#include "engine/app/state_hash.hpp"
#include "engine/base/log.hpp"
#include "engine/content/type_info.hpp"
#include "engine/io/files.hpp"
#include "battlefield/artillery_unit.hpp"
#include "engine/runtime/system.hpp"
#include "units/soldier_ww1.hpp"
#include "units/soldier_ww1_ai.hpp"
#include "units/soldier_ww1_artillery_crew.hpp"
#include "units/soldier_ww1_plane.hpp"
#include "units/soldier_ww1_tank.hpp"
#include "units/spatial_index.hpp"
#include "sandbox/sandbox_history.hpp"

namespace game {

namespace {

using SV = SavedValues;
using eng::Json;

// --- The saved values a script may set --------------------------------------------------------------

// Each entry checks the JSON value and, when it fits and `store` is set, stores it; a text when it does not.
// The script reader checks every value, so a run only stores.
using ValueSetter = std::function<std::string(const Json& value, bool store)>;

// A JSON integer that fits an int (a larger one would wrap into another, valid-looking value).
std::optional<int> wholeNumber(const Json& v, int64_t lo = INT32_MIN, int64_t hi = INT32_MAX) {
  // Unsigned values are compared before any narrowing, so 4294967297 is refused instead of being
  // stored as 1. The cast of hi needs hi to be 0 or more, which holds for the callers here; a
  // negative one would turn into a huge upper bound.
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi) || static_cast<int64_t>(std::min<uint64_t>(u, INT64_MAX)) < lo)
      return std::nullopt;
    return static_cast<int>(u);
  }
  if (!v.is_number_integer()) return std::nullopt;
  const int64_t i = v.get<int64_t>();
  if (i < lo || i > hi) return std::nullopt;
  return static_cast<int>(i);
}

// The setter keeps the pointer, so the target must outlive it. The table below passes static
// members, which live as long as the process.
ValueSetter intValue(int* target) {
  return [target](const Json& v, bool store) -> std::string {
    const auto n = wholeNumber(v);
    if (!n) return "takes a 32-bit whole number";
    if (store) *target = *n;
    return {};
  };
}

ValueSetter floatValue(float* target) {
  return [target](const Json& v, bool store) -> std::string {
    // The test is made on the float, not on the double: 1e39 is a finite double but becomes
    // infinity as a float, and is refused.
    if (!v.is_number() || !std::isfinite(static_cast<float>(v.get<double>()))) return "takes a finite number";
    if (store) *target = v.get<float>();
    return {};
  };
}

template <class Container>
ValueSetter intList(Container* target, size_t size) {
  return [target, size](const Json& v, bool store) -> std::string {
    const std::string wanted = "takes a list of " + std::to_string(size) + " 32-bit whole numbers";
    if (!v.is_array() || v.size() != size) return wanted;
    // The whole list is checked before the first element is written, so a bad entry at the end
    // cannot leave the target half changed.
    for (const Json& e : v)
      if (!wholeNumber(e)) return wanted;
    // Elements are written by index, so the container must already hold at least `size` of them.
    if (store)
      for (size_t i = 0; i < size; ++i) (*target)[i] = *wholeNumber(v[i]);
    return {};
  };
}

// Built once on first use, this table is the full list of names a script may set. The parser
// refuses names outside it, and the runner relies on that: it looks names up with at(), which
// throws on an unknown one.
const std::map<std::string, ValueSetter>& valueSetters() {
  static const std::map<std::string, ValueSetter> setters = [] {
    std::map<std::string, ValueSetter> m;
    m["_Faction"] = intValue(&SV::_Faction);
    m["_Difficulty"] = intValue(&SV::_Difficulty);
    m["_IsTutorialEnded"] = intValue(&SV::_IsTutorialEnded);
    m["_Gold"] = intValue(&SV::_Gold);
    m["_GamesWon"] = intValue(&SV::_GamesWon);
    m["_GameRated"] = intValue(&SV::_GameRated);
    m["_LevelUnlockedAllies"] = intValue(&SV::_LevelUnlockedAllies);
    m["_LevelUnlockedGerman"] = intValue(&SV::_LevelUnlockedGerman);
    m["_PlayerLevel"] = intValue(&SV::_PlayerLevel);
    m["_PlayerExp"] = intValue(&SV::_PlayerExp);
    m["_DifficultyMultiplier"] = floatValue(&SV::_DifficultyMultiplier);
    m["_QualityLevel"] = intValue(&SV::_QualityLevel);
    m["_FactionSandbox"] = intValue(&SV::_FactionSandbox);
    m["_UkSlotUnits"] = intList(&SV::_UkSlotUnits, 6);
    m["_UsSlotUnits"] = intList(&SV::_UsSlotUnits, 6);
    m["_AlliesUnitLevels"] = intList(&SV::_AlliesUnitLevels, SV::kUnitTypes);
    m["_GermanUnitLevels"] = intList(&SV::_GermanUnitLevels, SV::kUnitTypes);
    m["_LevelToLoad"] = [](const Json& v, bool store) -> std::string {
      if (!v.is_string()) return "takes a text";
      if (store) SV::_LevelToLoad = v.get<std::string>();
      return {};
    };
    return m;
  }();
  return setters;
}

// --- Order buttons -----------------------------------------------------------------------------------

using OrderButton = void (BattleCommands_Ally::*)();

// The parser's list of names and the runner's calls both come from this table, so a new row is at
// once accepted in scripts and can be run. The method pointers need the ally's command object to
// be called on.
const std::vector<std::pair<std::string, OrderButton>>& orderButtons() {
  static const std::vector<std::pair<std::string, OrderButton>> orders = {
      {"SetCommandOffensive", &BattleCommands_Ally::SetCommandOffensive},
      {"SetCommandOffensiveUserEvent", &BattleCommands_Ally::SetCommandOffensiveUserEvent},
      {"SetCommandHoldPosition", &BattleCommands_Ally::SetCommandHoldPosition},
      {"SetCommandDefensive", &BattleCommands_Ally::SetCommandDefensive},
      {"SetCommandDefensiveUserEvent", &BattleCommands_Ally::SetCommandDefensiveUserEvent},
      {"SetCommandTakeCover", &BattleCommands_Ally::SetCommandTakeCover},
      {"SetCommandFindCoverTowardsEnemy", &BattleCommands_Ally::SetCommandFindCoverTowardsEnemy},
  };
  return orders;
}

// Pointer drags of a script stay on a screen's scale.
constexpr float kMaxDrag = 10000;

// Two numbers within a million of 0 (ground points and drags; beyond that no float keeps its place).
bool finitePair(const Json& v, float& a, float& b) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  const double da = v[0].get<double>(), db = v[1].get<double>();
  // Written as a negated <= so that NaN is refused too: each comparison with NaN is false, and a
  // plain > test would let it through. The outputs are set only after this line, so a refused pair
  // leaves them alone.
  if (!(std::fabs(da) <= 1e6) || !(std::fabs(db) <= 1e6)) return false;
  a = static_cast<float>(da);
  b = static_cast<float>(db);
  return true;
}

std::string seconds(double s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", s);
  return buf;
}

std::string twoDecimals(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// --- Watching the units ------------------------------------------------------------------------------

// Infantry includes the guns' crews; a gun is counted apart from the men who serve it.
enum class UnitKind { Infantry = 0, Tank = 1, Plane = 2, Gun = 3 };
// Must equal the number of UnitKind values, which run from 0 without gaps, because aliveByKind
// uses the kind as an index into an array of this size.
constexpr int kKinds = 4;

// A class that matches none of the casts counts as infantry. A new kind of machine therefore needs
// a case here as well as in howLost and kindName, and a larger kKinds.
UnitKind kindOf(const SoldierWW1& s) {
  if (dynamic_cast<const SoldierWW1_Tank*>(&s)) return UnitKind::Tank;
  if (dynamic_cast<const SoldierWW1_Plane*>(&s)) return UnitKind::Plane;
  if (dynamic_cast<const ArtilleryUnit*>(&s)) return UnitKind::Gun;
  return UnitKind::Infantry;
}

// A unit's own state machine, where it has one that the hash follows; -1 otherwise (the infantry hash
// stays what it was before machines took part).
int machineState(const SoldierWW1& s) {
  // The enum values enter the state hash as plain numbers, so reordering one of these enums
  // changes the hash of an otherwise equal battle.
  if (const auto* plane = dynamic_cast<const SoldierWW1_Plane*>(&s)) return static_cast<int>(plane->_State);
  if (const auto* gun = dynamic_cast<const ArtilleryUnit*>(&s)) return static_cast<int>(gun->crewState);
  if (const auto* crew = dynamic_cast<const SoldierWW1_ArtilleryCrew*>(&s)) return static_cast<int>(crew->_crewState);
  return -1;
}

// Hears what the run's per-frame look cannot see: a plane that explodes and a gun that is wrecked take
// their whole object in the frame they die, which otherwise looks like a unit taken off the field (the
// enemy line-up replacing a placed unit). Guns also leave their side's list once manned, so they are
// collected here as they come.
class DeathListener final : public eng::System {
 public:
  // A gun that is enabled twice is noted twice; UnitWatch::add drops the repeat by its key.
  void onComponentEnabled(eng::Component& c) override {
    if (auto* gun = dynamic_cast<ArtilleryUnit*>(&c)) newGuns_.emplace_back(gun);
  }
  void onComponentDestroying(eng::Component& c) override {
    auto* s = dynamic_cast<SoldierWW1*>(&c);
    // Only a unit that goes together with its object is of interest here. When just the component
    // is removed, UnitWatch still finds the body and counts the loss itself.
    if (!s || !s->object().isDestroying()) return;
    bool died = !s->_IsAlive;
    // A plane that meets the ground or a prop while flying is destroyed without dying first; during the
    // fight (a take-over leaves the fight first) that is a crash.
    if (!died && dynamic_cast<SoldierWW1_Plane*>(s)) {
      const GameController* hub = GameController::_I.get();
      const ModeManager* modes = hub ? hub->ModeManager() : nullptr;
      died = modes && modes->_GameMode == GlobalEnums::GameMode::Strategy;
    }
    // The key is stored rather than the unit, because UnitWatch asks after the unit is gone, using
    // the key it saved when the unit joined.
    if (died) died_.insert(eng::Ref<SoldierWW1>(s).key());
  }
  bool died(uint64_t key) const { return died_.count(key) != 0; }
  // Hands the list over and leaves an empty one behind, so a gun is not passed on again by the
  // next call.
  std::vector<eng::Ref<ArtilleryUnit>> takeNewGuns() { return std::exchange(newGuns_, {}); }

 private:
  std::unordered_set<uint64_t> died_;
  std::vector<eng::Ref<ArtilleryUnit>> newGuns_;
};

// Every unit that joined a side's list (and every gun), as last seen. Deaths are counted here: a unit that
// leaves the living (no longer alive, or its unit component gone while its body stays, or its object gone
// in the frame it died) is a loss of its side.
struct Tracked {
  // The component and its object are followed separately because one can go without the other.
  // Which of the two is left decides whether a unit died on the field, was taken off it, or was
  // abandoned.
  eng::Ref<SoldierWW1> unit;
  eng::Ref<eng::Object> body;
  // The key identifies the unit to DeathListener and guards against tracking it twice; the serial
  // of its object gives the creation order used for the hash.
  uint64_t key = 0;
  uint64_t serial = 0;
  int side = 0;
  // Stays -1 for a unit without a rank record, as command does for a unit that is not a
  // SoldierWW1_AI. The hash takes these as 0xFFFFFFFF.
  int rank = -1;
  // Health, command, state and position are refreshed while the unit is tracked as alive, then
  // stay at their last values, which is what the final hash reads.
  int health = 0;
  int command = -1;
  int state = -1;
  UnitKind kind = UnitKind::Infantry;
  eng::Vec3 position{0, 0, 0};
  bool alive = true;
};

// Made by UnitWatch::update when a tank, plane or gun is lost, and turned into one report line by
// the runner. Infantry losses are only counted.
struct MachineLoss {
  int side = 0;
  UnitKind kind = UnitKind::Tank;
  std::string how;
};

// Keeps the roll of units behind the counts, the loss lines and the hash. Entries are not removed:
// a dead unit stays in the list with its alive flag off, so the hash still covers it. Side 0 is
// the ally, and a non-zero side counts as the enemy.
class UnitWatch {
 public:
  explicit UnitWatch(const DeathListener* deaths) : deaths_(deaths) {}

  // New units are added before the living are looked at. As an entry starts out alive, a unit that
  // is already dead when first seen is still counted as a loss in the same call.
  void update(GameController& hub, std::vector<eng::Ref<ArtilleryUnit>> guns = {}) {
    for (FactionController* side : {hub.Ally(), hub.Enemy()}) {
      if (!side) continue;
      for (const eng::Ref<SoldierWW1>& ref : side->_FactionSoldiersWW1) add(ref);
    }
    // A gun may have been destroyed since it was noted. Its reference then gives null, which add
    // ignores.
    for (const eng::Ref<ArtilleryUnit>& gun : guns) add(eng::Ref<SoldierWW1>(gun.get()));
    for (Tracked& t : units_) {
      // Once an entry has left the living it is skipped for good, which keeps one death from being
      // counted in two frames.
      if (!t.alive) continue;
      SoldierWW1* s = t.unit.get();
      // These values are read before the test for death below, so the look that finds a unit dead
      // also records its health and position at that moment.
      if (s) {
        t.health = s->_Health;
        if (const auto* ai = dynamic_cast<const SoldierWW1_AI*>(s)) t.command = static_cast<int>(ai->_ActualCommand);
        t.state = machineState(*s);
      }
      eng::Object* body = t.body.get();
      if (body) t.position = body->transform().position();
      if (s && s->_IsAlive) continue;
      t.alive = false;
      // A death leaves the body on the field; a unit whose whole object went was taken off it (replaced by
      // the enemy line-up, taken over in first person), which is no loss, unless it went as it died.
      const bool gone = !s && !body;
      // The entry is already marked as not alive at this point, so a unit taken off the field
      // leaves the count of the living without adding to the losses. The same happens to a
      // vanished unit when no listener was given.
      if (gone && !(deaths_ && deaths_->died(t.key))) continue;
      ++losses_[t.side == 0 ? 0 : 1];
      if (t.kind != UnitKind::Infantry) lost_.push_back({t.side, t.kind, howLost(t.kind, gone, s != nullptr)});
    }
  }
  int alive(int side) const {
    int n = 0;
    // Both numbers are reduced to the question whether they are 0 before they are compared. With
    // side 1 asked for, a unit of side 2 gives false == false and is counted, in step with how
    // losses_ is indexed.
    for (const Tracked& t : units_)
      if (t.alive && (t.side == 0) == (side == 0)) ++n;
    return n;
  }
  std::array<int, kKinds> aliveByKind(int side) const {
    std::array<int, kKinds> n{};
    for (const Tracked& t : units_)
      if (t.alive && (t.side == 0) == (side == 0)) ++n[static_cast<size_t>(t.kind)];
    return n;
  }
  int losses(int side) const { return losses_[side == 0 ? 0 : 1]; }
  std::vector<MachineLoss> takeMachineLosses() { return std::exchange(lost_, {}); }
  // In creation order.
  std::vector<const Tracked*> byCreation() const {
    std::vector<const Tracked*> out;
    for (const Tracked& t : units_) out.push_back(&t);
    // The list itself is in the order units were noticed, where guns come after the soldiers of
    // the same update. Sorting by serial frees the hash from that. The pointers lead into units_,
    // so they hold only until an update adds another unit.
    std::stable_sort(out.begin(), out.end(), [](const Tracked* a, const Tracked* b) { return a->serial < b->serial; });
    return out;
  }

 private:
  void add(const eng::Ref<SoldierWW1>& ref) {
    SoldierWW1* s = ref.get();
    // The side lists are passed in whole at each update, so most calls meet a known unit; the key
    // test makes adding it again harmless. A null reference is dropped as well.
    if (!s || seen_.count(ref.key())) return;
    seen_.emplace(ref.key(), units_.size());
    Tracked t;
    t.unit = ref;
    t.body = &s->object();
    t.key = ref.key();
    t.serial = s->object().serial();
    // Side, rank and kind are read once, on joining, and are not refreshed later. A loss is thus
    // booked to the side the unit had when it was first seen.
    t.side = static_cast<int>(s->_Faction);
    t.rank = s->_Rank ? static_cast<int>(s->_Rank->_Rank) : -1;
    t.kind = kindOf(*s);
    t.state = machineState(*s);
    units_.push_back(t);
  }
  // The caller passes gone only when component and object are both missing, so gone and unitLeft
  // are not true together. For a gun whose object stays, a component that is still there but not
  // alive means a wreck, and a missing component means the crew left it.
  static std::string howLost(UnitKind kind, bool gone, bool unitLeft) {
    switch (kind) {
      case UnitKind::Tank: return "wrecked";
      case UnitKind::Plane: return gone ? "exploded" : "shot down, falling";
      case UnitKind::Gun: return gone ? "wrecked" : unitLeft ? "wrecked" : "abandoned by its crew";
      case UnitKind::Infantry: break;
    }
    return "lost";
  }

  const DeathListener* deaths_ = nullptr;
  std::vector<Tracked> units_;
  std::unordered_map<uint64_t, size_t> seen_;
  std::vector<MachineLoss> lost_;
  // Counts each side's own dead: index 0 for the ally, 1 for the enemy. A side's kills are read
  // from the other index.
  int losses_[2] = {0, 0};
};

const char* kindName(UnitKind kind) {
  switch (kind) {
    case UnitKind::Infantry: return "infantry";
    case UnitKind::Tank: return "tank";
    case UnitKind::Plane: return "plane";
    case UnitKind::Gun: return "field gun";
  }
  // Reached only by a value outside the enum. Leaving out a default case lets the compiler warn
  // when a new kind has no name.
  return "unit";
}

// --- The battle's end --------------------------------------------------------------------------------

// The win/loss checker's own "_GameEnded" (set on a defeat too, unlike the hub's), read through its class
// description, so that the run needs no knowledge of the checker's code. The checker is looked for until
// found, then kept.
class EndWatch {
 public:
  // An empty result means there is no answer: the class is not registered, no such component
  // exists, or it has no such field. The caller takes that as not ended and goes by the hub's flag
  // alone.
  std::optional<bool> checkerEnded(eng::Runtime& runtime) {
    const eng::TypeInfo* type = eng::types().find("WinLossChecker");
    if (!type) return std::nullopt;
    eng::Component* c = checker_.get();
    // The kept reference gives null once the component is gone, for instance after a scene reload,
    // and the search then starts again. Until one is found, each call walks the components of the
    // whole runtime.
    if (!c) {
      c = find(runtime, *type);
      checker_ = c;
    }
    if (!c) return std::nullopt;
    // findField fills in the address the field must be read from, and write has to be given that
    // address rather than the component pointer.
    void* owner = nullptr;
    const eng::FieldAccess* field = type->findField("_GameEnded", type->fromComponent(c), &owner);
    if (!field) return std::nullopt;
    eng::WriteContext ctx(nullptr);
    // The value is read by having the field written out as JSON. Anything but a boolean true
    // counts as not ended.
    const Json v = field->write(owner, ctx);
    return v.is_boolean() && v.get<bool>();
  }

 private:
  // Type descriptions are compared by address, so only a component of exactly this class matches.
  // With several in the scene, the first in object order is taken.
  static eng::Component* find(eng::Runtime& runtime, const eng::TypeInfo& type) {
    for (eng::Object* o : runtime.objects()) {
      if (!o) continue;
      for (size_t i = 0; i < o->componentCount(); ++i)
        if (eng::Component* c = o->componentAt(i); c && eng::typeOfComponent(*c) == &type) return c;
    }
    return nullptr;
  }
  eng::Ref<eng::Component> checker_;
};

// Gives the first object with this name, active or not, or null. The tap step tests for activity
// itself, so an inactive object that comes first hides a later one of the same name.
eng::Object* findObject(eng::Runtime& runtime, const std::string& name) {
  for (eng::Object* o : runtime.objects())
    if (o && o->name() == name) return o;
  return nullptr;
}

// Both limits are inclusive. With limits of 5 and 10 deaths, 5 deaths give 3 stars, 6 to 10 give
// 2, and 11 give 1. The runner asks only after a victory, so the lowest answer is 1 and not 0.
int starsEarned() {
  if (SV::_ActualLevelDeaths <= SV::_ActualLevel3StarMaxDeaths) return 3;
  if (SV::_ActualLevelDeaths <= SV::_ActualLevel2StarMaxDeaths) return 2;
  return 1;
}

// The number put before each value marks its type. Without it the integer 0 and the float 0.0,
// which have the same bits, could not be told apart. The hash also depends on the order in which
// the store lists its keys.
void hashPersisted(eng::StateHasher& h) {
  for (const auto& [key, value] : eng::preferences().values()) {
    h.addString(key);
    if (const auto* i = std::get_if<int32_t>(&value)) {
      h.addU32(0);
      h.addU32(static_cast<uint32_t>(*i));
    } else if (const auto* f = std::get_if<float>(&value)) {
      h.addU32(1);
      h.addFloat(*f);
    } else {
      h.addU32(2);
      h.addString(std::get<std::string>(value));
    }
  }
}

}  // namespace

// The names are copied once from the button table. Since the parser checks orders against this
// list, an order it accepts is sure to find its method when the step runs.
const std::vector<std::string>& battleScriptOrders() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [name, button] : orderButtons()) n.push_back(name);
    return n;
  }();
  return names;
}

// Stops at the first problem and returns nothing, with the reason in *error if the caller gave
// one. Parsing changes no game state: the setters are called in their checking mode only, so a
// script can be tested without starting a run.
std::optional<BattleScript> parseBattleScript(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<BattleScript> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::string why;
  const std::optional<Json> parsed = eng::json::parse(text, &why);
  if (!parsed) return fail("not JSON: " + why);
  const Json& j = *parsed;
  if (!j.is_object()) return fail("a battle script is a JSON object");
  BattleScript s;
  for (const auto& [key, v] : j.items()) {
    if (key == "scene") {
      if (!v.is_string() || v.get<std::string>().empty()) return fail("\"scene\" takes a scene name");
      s.scene = v.get<std::string>();
    } else if (key == "seed") {
      const auto seed = wholeNumber(v);
      if (!seed) return fail("\"seed\" takes a 32-bit whole number");
      s.seed = *seed;
    } else if (key == "time_limit") {
      // Bounded: the limit is how long an undecided battle steps frames.
      if (!v.is_number() || !(v.get<double>() > 0) || v.get<double>() > BattleScript::kMaxTimeLimit)
        return fail("\"time_limit\" takes seconds above 0, up to " +
                    std::to_string(static_cast<int>(BattleScript::kMaxTimeLimit)));
      s.timeLimit = v.get<double>();
    } else if (key == "army") {
      // An empty text is accepted and acts like a missing key: the runner then picks the army by
      // faction.
      if (!v.is_string()) return fail("\"army\" takes a record path");
      s.army = v.get<std::string>();
    } else if (key == "saved_values") {
      if (!v.is_object()) return fail("\"saved_values\" takes an object");
      for (const auto& [name, value] : v.items()) {
        const auto setter = valueSetters().find(name);
        if (setter == valueSetters().end()) return fail("saved value '" + name + "' is not one a script can set");
        // Only the check is done here. The JSON object is kept whole, and the runner stores its
        // values after it has reset the saved values, which would otherwise wipe them.
        if (const std::string why = setter->second(value, false); !why.empty())
          return fail("saved value '" + name + "' " + why);
      }
      s.savedValues = v;
    } else if (key == "steps") {
      if (!v.is_array()) return fail("\"steps\" takes a list");
      for (size_t i = 0; i < v.size(); ++i) {
        const Json& e = v[i];
        // Counts from 1 in the order the steps are written. The sort by time comes later, so the
        // number in a message points at the right place in the script.
        const std::string where = "step " + std::to_string(i + 1) + ": ";
        // The tests must stay in this order: "at" is looked up only once e is known to be an
        // object that contains it.
        if (!e.is_object() || !e.contains("at") || !e["at"].is_number() || e["at"].get<double>() < 0)
          return fail(where + "needs \"at\", game seconds >= 0");
        BattleScript::Step step;
        step.at = e["at"].get<double>();
        // Counts the keys that name an action; keys that only add to one, such as "times" or
        // "ground", are left out. A step with "tap" and "start" gives 2, one with just "at" gives
        // 0, and both are refused below.
        int kinds = 0;
        for (const auto& [k, a] : e.items()) {
          if (k == "at") continue;
          if (k == "select") {
            ++kinds;
            if (a.is_string() && a.get<std::string>() == "delete") {
              step.kind = BattleScript::Kind::Delete;
            } else if (const auto button = wholeNumber(a, 0, 5)) {
              step.kind = BattleScript::Kind::Select;
              step.button = *button;
            } else {
              return fail(where + "\"select\" takes a slot button 0 to 5 or \"delete\"");
            }
          } else if (k == "tap") {
            ++kinds;
            if (!a.is_string() || a.get<std::string>().empty()) return fail(where + "\"tap\" takes a slot name");
            step.kind = BattleScript::Kind::Tap;
            step.target = a.get<std::string>();
          } else if (k == "times") {
            const auto times = wholeNumber(a, 1, 1000);
            if (!times) return fail(where + "\"times\" takes a whole number from 1 to 1000");
            step.times = *times;
          } else if (k == "start") {
            ++kinds;
            // A false is refused rather than read as a step that does nothing.
            if (!a.is_boolean() || !a.get<bool>()) return fail(where + "\"start\" takes true");
            step.kind = BattleScript::Kind::Start;
          } else if (k == "order") {
            ++kinds;
            const auto& names = battleScriptOrders();
            if (!a.is_string() || std::find(names.begin(), names.end(), a.get<std::string>()) == names.end())
              return fail(where + "\"order\" takes an order button's method name");
            step.kind = BattleScript::Kind::Order;
            step.target = a.get<std::string>();
          } else if (k == "drop") {
            ++kinds;
            if (!a.is_string() || a.get<std::string>().empty())
              return fail(where + "\"drop\" takes a palette button's object name");
            step.kind = BattleScript::Kind::Drop;
            step.target = a.get<std::string>();
          } else if (k == "ground") {
            if (!finitePair(a, step.x, step.z))
              return fail(where + "\"ground\" takes [x, z], two numbers within a million of 0");
          } else if (k == "press") {
            ++kinds;
            const auto id = wholeNumber(a, 0);
            if (!id) return fail(where + "\"press\" takes a placed object's id, a whole number >= 0");
            step.kind = BattleScript::Kind::Press;
            step.id = *id;
          } else if (k == "drag") {
            if (!finitePair(a, step.dx, step.dy) || std::fabs(step.dx) > kMaxDrag || std::fabs(step.dy) > kMaxDrag)
              return fail(where + "\"drag\" takes [dx, dy], pixels up to 10000 each way");
          } else if (k == "frames") {
            const auto frames = wholeNumber(a, 1, 600);
            if (!frames) return fail(where + "\"frames\" takes a whole number from 1 to 600");
            step.frames = *frames;
          } else if (k == "button") {
            ++kinds;
            if (!a.is_string() || !script_editor::findButton(a.get<std::string>()))
              return fail(where + "\"button\" takes an editor button's method name");
            step.kind = BattleScript::Kind::Button;
            step.target = a.get<std::string>();
          } else if (k == "value") {
            const auto value = wholeNumber(a, -1000, 1000);
            if (!value) return fail(where + "\"value\" takes a whole number from -1000 to 1000");
            step.value = *value;
          } else if (k == "sign_text") {
            ++kinds;
            // Unlike the other texts of a step, this one may be empty.
            if (!a.is_string()) return fail(where + "\"sign_text\" takes a text");
            step.kind = BattleScript::Kind::SignText;
            step.target = a.get<std::string>();
          } else if (k == "save_as") {
            ++kinds;
            if (!a.is_string() || a.get<std::string>().empty()) return fail(where + "\"save_as\" takes a save name");
            step.kind = BattleScript::Kind::SaveAs;
            step.target = a.get<std::string>();
          } else {
            return fail(where + "unknown key '" + k + "'");
          }
        }
        if (kinds != 1)
          return fail(where + "give one of \"select\", \"tap\", \"start\", \"order\", \"drop\", \"press\", "
                              "\"button\", \"sign_text\", \"save_as\"");
        using K = BattleScript::Kind;
        // The pairing rules wait until the whole step has been read, because keys may come in any
        // order and "times" can be met before its "tap".
        if (e.contains("times") && step.kind != K::Tap) return fail(where + "\"times\" goes with \"tap\"");
        // The != makes this rule work both ways: a drop without a ground point is refused, and so
        // is a ground point without a drop. The rules for "times", "drag" and "frames" work one
        // way only, as those keys may be left out.
        if (e.contains("ground") != (step.kind == K::Drop)) return fail(where + "\"drop\" goes with \"ground\"");
        if (e.contains("drag") && step.kind != K::Press) return fail(where + "\"drag\" goes with \"press\"");
        if (e.contains("frames") && step.kind != K::Press && step.kind != K::Drop)
          return fail(where + "\"frames\" goes with \"press\" or \"drop\"");
        if (step.kind == K::Button) {
          // The result can be used without a null test: the name was looked up when "button" was
          // read, and with exactly one action in the step no other key has replaced the target.
          const bool takes = script_editor::findButton(step.target)->takesValue;
          if (takes != e.contains("value"))
            return fail(where + (takes ? "button '" + step.target + "' needs \"value\""
                                       : std::string("\"value\" goes with a button that takes one")));
        } else if (e.contains("value")) {
          return fail(where + "\"value\" goes with \"button\"");
        }
        // A given count is at least 1, so 0 means that none was given. A drop then takes 6 frames
        // and a press 1.
        if (step.frames == 0) step.frames = step.kind == K::Drop ? 6 : 1;
        s.steps.push_back(step);
      }
    } else {
      // Unknown keys are errors here and inside steps, so a misspelt key is reported instead of
      // being passed over.
      return fail("unknown key '" + key + "'");
    }
  }
  // The runner takes steps from the front and stops at the first that is not yet due, so they must
  // be in time order. The stable sort keeps steps of equal time as written: a "select" at 2 stays
  // ahead of the "tap" at 2 that needs it.
  std::stable_sort(s.steps.begin(), s.steps.end(),
                   [](const BattleScript::Step& a, const BattleScript::Step& b) { return a.at < b.at; });
  return s;
}

std::optional<BattleScript> loadBattleScript(const std::string& path, std::string* error) {
  std::string why;
  const auto text = eng::io::readText(path, &why);
  if (!text) {
    if (error) *error = "cannot read '" + path + "': " + why;
    return std::nullopt;
  }
  auto script = parseBattleScript(*text, &why);
  if (!script && error) *error = path + ": " + why;
  return script;
}

// Each return goes through finish, so the result is filled in and the shared state reset whether
// the run failed to start, was decided or stayed undecided. The return code tells these three
// apart, and a seed in the options wins over the script's.
int runBattleScript(const BattleScript& script, const BattleRunOptions& options, std::ostream& out,
                    BattleRunResult* result) {
  BattleRunResult res;
  const int32_t seed = options.seed.value_or(script.seed);

  bool printing = true;
  eng::LogSink previous = eng::log::setSink([&](eng::LogLevel level, std::string_view text) {
    if (printing && level != eng::LogLevel::Info) eng::cli::writeLogLine(out, level, text);
  });
  // Done in a destructor so that it also happens when an exception leaves the function. As it is
  // declared before app and after printing, it runs when the app is gone but while the flag the
  // sink refers to still exists.
  struct Restore {
    eng::LogSink sink;
    bool grid;
    ~Restore() {
      eng::log::setSink(std::move(sink));
      SpatialIndexSettings::enabled = grid;
      spatial::clearGrids();
    }
  } restore{std::move(previous), SpatialIndexSettings::enabled};
  // The setting and the grids outlive a run, so the grids are emptied on the way in as well as on
  // the way out; entries of an earlier scene must not answer this one's searches.
  SpatialIndexSettings::enabled = !options.plainScans;
  spatial::clearGrids();

  eng::AppConfig cfg;
  cfg.frameDt = options.dt;
  cfg.seed = seed;
  cfg.dataFolder = options.dataDir;
  cfg.contentRoot = options.contentDir;
  cfg.playServices = true;
  cfg.jobWorkers = options.threads;
  auto app = std::make_unique<eng::App>(cfg);
  eng::RenderSystem::of(app->runtime()).setHeadlessViews(false);  // nothing is drawn
  if (options.attach) options.attach(*app);
  auto finish = [&](int code) {
    // Silences the log lines written while the app is torn down, so that the state hash stays the
    // last line of the report.
    printing = false;
    // The army record came from the app's content, so the handle is dropped while that content
    // still exists. The saved values are reset after the app is gone, so that nothing in its
    // teardown can write over them.
    SV::_SetArmy = {};
    app.reset();
    SV::restoreStartValues();
    SandboxHistory::_nextId = 0;
    if (result) *result = res;
    return code;
  };
  if (!app->start()) return finish(kBattleCannotStart);
  if (options.audioDevice) eng::AudioSystem::of(app->runtime()).setDevice(options.audioDevice);
  // A run starts from the store's first-run values, whatever ran before in this process; after the start,
  // so that the new player's identity comes from the seeded generator.
  SV::restoreStartValues();
  SandboxHistory::_nextId = 0;

  // What the menu leaves: persisted through the game's own save and read back as the lobby reads it.
  for (const auto& [name, value] : script.savedValues.items()) valueSetters().at(name)(value, true);
  // The level is held aside and put back after the round trip, so the script's choice stands
  // whatever Load leaves in the field.
  const std::string levelToLoad = SV::_LevelToLoad;
  SaveGame::Save();
  SaveGame::Load();
  SV::_LevelToLoad = levelToLoad;
  // The faction is read after the reload, so a "_Faction" set by the script also decides the
  // default army. A path in the script comes first.
  const std::string armyPath = !script.army.empty()          ? script.army
                               : SV::_Faction == 0 ? "records/armies/allied.rec.json"
                                                   : "records/armies/german.rec.json";
  if (eng::Content* content = app->content()) SV::_SetArmy = content->record<Army>(armyPath);
  if (!SV::_SetArmy) {
    eng::log::error("No army record '" + armyPath + "'");
    return finish(kBattleCannotStart);
  }

  eng::Runtime& rt = app->runtime();
  // Added before the scene is loaded, so that guns enabled during the load are heard as well.
  auto& deaths = static_cast<DeathListener&>(rt.addSystem(std::make_unique<DeathListener>()));
  if (!rt.scenes().loadNow(script.scene)) {
    eng::log::error("Cannot load the scene '" + script.scene + "'");
    return finish(kBattleCannotStart);
  }
  res.started = true;
  out << "scene " << script.scene << ", level " << SV::_LevelToLoad << ", seed " << seed << '\n';

  // Script times, reports and the time limit count from the loaded scene. If the clock stands at
  // 0.5 here, a step at 2 runs when it reads 2.5.
  const double start = rt.timeState().time;
  auto now = [&] { return rt.timeState().time - start; };
  UnitWatch watch(&deaths);
  EndWatch endWatch;
  size_t next = 0;
  double nextReport = 10;
  bool ended = false, victory = false;
  // Fetched again on each turn of the loop, because a scene reload replaces the controller. The
  // helpers below capture the variable by reference and so use the current one.
  GameController* hub = nullptr;

  const char* sideName[2] = {"Ally", "Enemy"};
  // Without a controller nothing is taken from the listener, so guns noted meanwhile wait there
  // for the next call that has one.
  auto observe = [&] {
    if (!hub) return;
    watch.update(*hub, deaths.takeNewGuns());
    for (const MachineLoss& loss : watch.takeMachineLosses())
      out << "at " << seconds(now()) << " s: " << sideName[loss.side == 0 ? 0 : 1] << ' ' << kindName(loss.kind)
          << " lost, " << loss.how << '\n';
  };
  auto money = [&]() -> int {
    MoneyManager* m = hub ? hub->MoneyManager() : nullptr;
    return m ? m->GetMoney() : 0;
  };
  // Carries out one step on the spot and writes a line about it. A controller the scene lacks is
  // passed over, so the same script can go on to its later steps.
  auto runStep = [&](const BattleScript::Step& step) {
    BuildingController* build = hub ? hub->BuildingController() : nullptr;
    switch (step.kind) {
      case BattleScript::Kind::Select:
        if (build) build->SpawnSlotSoldier(step.button);
        out << "select slot button " << step.button << '\n';
        break;
      case BattleScript::Kind::Delete:
        if (build) build->DeleteSoldier();
        out << "select the delete tool\n";
        break;
      case BattleScript::Kind::Tap:
        // All taps of a step happen between two frames. The slot is looked up anew for each one,
        // so a slot that the previous tap removed or switched off is noticed.
        for (int n = 0; n < step.times; ++n) {
          eng::Object* o = findObject(rt, step.target);
          BuildSlot* slot = o && o->activeInHierarchy() ? o->getComponent<BuildSlot>() : nullptr;
          if (!slot) {
            out << "tap " << step.target << ": no slot there\n";
            continue;
          }
          // Success is judged by the slot's list growing, and the price by the money before and
          // after: going from 500 to 380 prints "for 120, money 380". A tap that does not lengthen
          // the list is reported as nothing bought.
          const size_t before = slot->_SoldierUnderFlag.size();
          const int moneyBefore = money();
          slot->CreateSoldier();
          const SoldierWW1* bought =
              slot->_SoldierUnderFlag.size() > before ? slot->_SoldierUnderFlag.back().get() : nullptr;
          if (bought)
            out << "bought " << (bought->_Rank ? bought->_Rank->_Name : std::string("a unit")) << " on "
                << step.target << " for " << moneyBefore - money() << ", money " << money() << '\n';
          else
            out << "tap " << step.target << ": nothing bought, money " << money() << '\n';
        }
        break;
      case BattleScript::Kind::Start:
        // Looks at the units first, so that those bought by earlier steps of this same turn are in
        // the counts printed next.
        observe();
        out << "start at " << seconds(now()) << " s: money left " << money() << ", Ally " << watch.alive(0)
            << " units, Enemy " << watch.alive(1) << " units\n";
        if (ModeManager* modes = hub ? hub->ModeManager() : nullptr) modes->StartBattle();
        if (script_editor::inSandboxScene()) script_editor::listDataFolder(out);
        break;
      case BattleScript::Kind::Drop:
        script_editor::drop(*app, step.target, step.x, step.z, step.frames, out);
        break;
      case BattleScript::Kind::Press:
        script_editor::press(*app, step.id, {step.dx, step.dy}, step.frames, out);
        break;
      case BattleScript::Kind::Button:
        script_editor::pressButton(step.target, step.value, out);
        break;
      case BattleScript::Kind::SignText:
        script_editor::signText(step.target, out);
        break;
      case BattleScript::Kind::SaveAs:
        script_editor::saveAs(*app, step.target, out);
        break;
      case BattleScript::Kind::Order: {
        FactionController* ally = hub ? hub->Ally() : nullptr;
        // The cast gives null when the ally's commands are of another class, and the order is then
        // written to the report without being given.
        auto* commands = ally ? dynamic_cast<BattleCommands_Ally*>(ally->BattleCommands()) : nullptr;
        out << "order " << step.target << " at " << seconds(now()) << " s\n";
        if (!commands) break;
        for (const auto& [name, button] : orderButtons())
          if (name == step.target) (commands->*button)();
        break;
      }
    }
  };

  // A decided sandbox battle goes on to its return to the editor, which reloads the scene.
  bool sandboxBattle = false;
  // Kept apart from now() because a sandbox battle steps on after its decision, and those frames
  // must not lengthen the reported time.
  double endTime = 0;
  script_editor::ReturnWatch returnWatch;
  bool returned = false;
  // One turn covers one moment of game time: due steps first, then the look at the units and the
  // test for the end, and a new frame last. Steps at 0 therefore run before the first frame, and a
  // battle already decided is not stepped further unless it is a sandbox battle.
  while (true) {
    hub = GameController::_I.get();
    // The 1e-9 in the comparison absorbs the rounding of summed frame times: a step at 0.3 still
    // runs when the clock reads 0.29999999999. Steps left over when the battle is decided are not
    // run.
    if (!ended) {
      while (next < script.steps.size() && script.steps[next].at <= now() + 1e-9) runStep(script.steps[next++]);
      // A step may advance the app or change the scene, so the pointer from the top of the turn
      // may be out of date.
      hub = GameController::_I.get();
    }
    if (hub && !ended) {
      observe();
      const std::optional<bool> checker = endWatch.checkerEnded(rt);
      if (hub->_GameEnded || checker.value_or(false)) {
        ended = true;
        // Either flag ends the battle, but only the hub's means a win. With the checker's flag set
        // and the hub's not, the result is a defeat.
        victory = hub->_GameEnded;
        endTime = now();
        sandboxBattle = script_editor::inSandboxScene();
        if (!sandboxBattle) break;
      }
    }
    if (ended && returnWatch.ready()) {
      returned = true;
      break;
    }
    // Tested before the next frame is stepped. It also bounds the wait for a sandbox battle's
    // return to the editor, in which case the battle counts as decided but not returned.
    if (now() >= script.timeLimit - 1e-9) break;
    app->step();
    if (options.afterFrame) options.afterFrame(now());
    if (options.stop && options.stop()) break;
    // Reports fall on the first frame at or after each multiple of 10 s. The units are looked at
    // again because a frame has just passed since the last look.
    if (!ended && now() >= nextReport - 1e-9) {
      observe();
      const int at = static_cast<int>(nextReport + 0.5);
      // One side's kills are the other side's losses, hence losses(1) on the ally's part of the
      // line and losses(0) on the enemy's.
      out << "at " << at << " s: Ally " << watch.alive(0) << " alive, " << watch.losses(1) << " kills; Enemy "
          << watch.alive(1) << " alive, " << watch.losses(0) << " kills\n";
      out << "at " << at << " s by kind:";
      for (int side = 0; side < 2; ++side) {
        const std::array<int, kKinds> n = watch.aliveByKind(side);
        out << (side == 0 ? " " : "; ") << sideName[side] << " infantry " << n[0] << ", tanks " << n[1]
            << ", planes " << n[2] << ", field guns " << n[3];
      }
      out << '\n';
      nextReport += 10;
    }
  }

  res.ended = ended;
  res.victory = victory;
  res.gameTime = ended ? endTime : now();
  res.ownLosses = watch.losses(0);
  res.enemyLosses = watch.losses(1);
  res.gold = SV::_Gold;
  // A sandbox battle pays nothing.
  res.stars = ended && victory && !sandboxBattle ? starsEarned() : 0;
  const bool german = SV::_Faction != 0;
  if (ended && sandboxBattle) {
    out << "end: " << (victory ? "Victory" : "Defeat") << " at " << seconds(res.gameTime) << " s, own losses "
        << res.ownLosses << ", enemy losses " << res.enemyLosses << ", stars 0\n";
    if (!returned) out << "no return to the editor by the time limit\n";
  }
  if (ended && !sandboxBattle) {
    const int unlocked = german ? SV::_LevelUnlockedGerman : SV::_LevelUnlockedAllies;
    out << "end: " << (victory ? "Victory" : "Defeat") << " at " << seconds(res.gameTime) << " s, own losses "
        << res.ownLosses << ", enemy losses " << res.enemyLosses << ", stars " << res.stars << ", gold "
        << res.gold << ", difficulty multiplier " << twoDecimals(SV::_DifficultyMultiplier)
        << ", unlocked level " << unlocked << '\n';
    const int level = SV::_ActualLevelIndex;
    // The key counts levels from 0 while the level index counts from 1: German level 3 is read
    // from "_GERLevelStarsKey2".
    const std::string starsKey =
        std::string(german ? "_GERLevelStarsKey" : "_USLevelStarsKey") + std::to_string(level - 1);
    // The line above prints the values in memory and this one what the preferences hold, so a
    // result that was not saved shows up as a difference between the two.
    eng::Preferences& store = eng::preferences();
    out << "stored: gold " << store.getInt("GoldKey") << ", stars of level " << level << ' '
        << store.getInt(starsKey) << ", unlocked level "
        << store.getInt(german ? "LevelUnlockedUsKey" : "LevelUnlockedUkKey") << ", difficulty multiplier "
        << twoDecimals(store.getFloat("DifficultyMultiplierKey")) << '\n';
  }
  if (ended)
    res.resultLine = std::string("result: ") + (victory ? "Victory" : "Defeat") + " at " + seconds(res.gameTime) +
                     " s, own losses " + std::to_string(res.ownLosses) + ", stars " + std::to_string(res.stars) +
                     ", gold " + std::to_string(res.gold);
  else
    res.resultLine = "result: none";

  // The order of the additions is part of the result: editor state if the battle returned there,
  // then units, then preferences. Changing it gives another hash for the same battle.
  eng::StateHasher h;
  // What the editor took back after the battle, and the saves as written.
  if (returned) {
    script_editor::reportEditor(out, h);
    script_editor::hashSaveFiles(h);
  }
  // Covers the dead and the removed units too, with the last values seen of them, so two runs that
  // differ only in who fell, or where, still feed different data to the hash.
  for (const Tracked* t : watch.byCreation()) {
    h.addU32(static_cast<uint32_t>(t->side));
    h.addU32(static_cast<uint32_t>(t->rank));
    h.addU32(static_cast<uint32_t>(t->health));
    h.addU32(static_cast<uint32_t>(t->command));
    if (t->state >= 0) h.addU32(static_cast<uint32_t>(t->state));
    h.addFloat(t->position.x);
    h.addFloat(t->position.y);
    h.addFloat(t->position.z);
  }
  hashPersisted(h);
  res.hash = eng::hashText(h.value());
  out << res.resultLine << '\n' << "state hash: " << res.hash << '\n';
  out.flush();
  // Must come after the report and the hash, since finish resets the saved values and destroys the
  // app they are read from.
  return finish(ended ? kBattleDecided : kBattleUndecided);
}

}  // namespace game
