/*
 * Gives the content tests a set of records and components that note what happens to them. The
 * describe functions expose the loadable fields and callable methods, while counters and call
 * lists stay out of them, so only the hooks and methods change those during a load.
 * registerTestTypes puts the types and enum names in the registries and has to run before a test
 * relies on those names.
 */
#pragma once
// Component and record classes the content tests load, copy and save.
#include <string>
#include <vector>

#include "engine/content/binding.hpp"
#include "engine/content/content.hpp"

namespace testing_content {

enum class Side { Ally = 0, Enemy = 1, Neutral = 2 };

struct Rank {
  std::string _Name;
  int _Health = 50;
  std::vector<int> _Bonus;
  // Counts runs of the load hook and is not itself a described field.
  int loads = 0;
  static void describe(eng::Binder<Rank>& b) {
    b.field("_Name", &Rank::_Name).field("_Health", &Rank::_Health).field("_Bonus", &Rank::_Bonus).onLoad([](Rank& r) {
      ++r.loads;
    });
  }
};

struct Localized : eng::Component {
  std::string _English, _German, _French;
  int _Size = 12;
  static void describe(eng::Binder<Localized>& b) {
    // The string run starts at _English and counts 3, matching the three strings declared in a
    // row; _Size is outside it.
    b.base<eng::Component>()
        .field("_English", &Localized::_English)
        .field("_German", &Localized::_German)
        .field("_French", &Localized::_French)
        .field("_Size", &Localized::_Size)
        .stringRun("_English", 3);
  }
};

struct Soldier : eng::Component {
  int _Health = 50;
  float _Speed = 3.5f;
  std::string _Label;
  Side _Faction = Side::Neutral;
  eng::LayerMask _Mask = eng::kAllLayers;
  eng::Quat _Aim{1, 0, 0, 0};
  eng::Vec3 _Offset{0, 0, 0};
  eng::Color _Tint{1, 1, 1, 1};
  eng::Ref<eng::Object> _Head;
  eng::Ref<Soldier> _Buddy;
  eng::Ref<eng::Object> _Grenade;  // a template
  eng::Asset<Rank> _Rank;
  std::vector<eng::Ref<eng::Object>> _Points;
  eng::Ref<Localized> _Caption;
  eng::BindingList _OnDeath;

  int created = 0;
  // Here and in the two fields below, -1 means the value was not recorded.
  int healthAtCreate = -1;
  int buddyHealthAtCreate = -1;
  int healthAtStart = -1;
  std::vector<std::string> calls;
  // Shared by every Soldier, Officers included, and not reset here, so a test should compare it
  // with an earlier reading.
  static inline int createdCount = 0;

  // Copies the health values as they stand when the hook runs, which shows whether this object and
  // its buddy were already filled in. Without a buddy, the buddy value stays -1.
  void onCreate() override {
    ++created;
    ++createdCount;
    healthAtCreate = _Health;
    if (_Buddy) buddyHealthAtCreate = _Buddy->_Health;
  }
  void onStart() override { healthAtStart = _Health; }
  void Die() {
    // Noted before the bindings run, so Die comes ahead of any calls they add to this list.
    calls.push_back("Die");
    _OnDeath.invoke();
  }
  void MenuActive(int i) { calls.push_back("MenuActive(int " + std::to_string(i) + ")"); }
  void MenuActive(const std::string& s) { calls.push_back("MenuActive(string " + s + ")"); }
  // std::to_string prints six decimals, so 2.5 is noted as SetSpeed(2.500000).
  void SetSpeed(float v) { calls.push_back("SetSpeed(" + std::to_string(v) + ")"); }

  static void describe(eng::Binder<Soldier>& b) {
    b.base<eng::Component>()
        .field("_Health", &Soldier::_Health)
        .field("_Speed", &Soldier::_Speed)
        .field("_Label", &Soldier::_Label)
        .field("_Faction", &Soldier::_Faction)
        .field("_Mask", &Soldier::_Mask)
        .field("_Aim", &Soldier::_Aim)
        .field("_Offset", &Soldier::_Offset)
        .field("_Tint", &Soldier::_Tint)
        .field("_Head", &Soldier::_Head)
        .field("_Buddy", &Soldier::_Buddy)
        .field("_Grenade", &Soldier::_Grenade)
        .field("_Rank", &Soldier::_Rank)
        .field("_Points", &Soldier::_Points)
        .field("_Caption", &Soldier::_Caption)
        .field("_OnDeath", &Soldier::_OnDeath)
        .method("Die", &Soldier::Die)
        .method<int>("MenuActive", &Soldier::MenuActive)
        .method<const std::string&>("MenuActive", &Soldier::MenuActive)
        .method("SetSpeed", &Soldier::SetSpeed);
  }
};

// A subclass, to reach base fields and methods and to be found as a Soldier.
struct Officer : Soldier {
  int _Stars = 1;
  // The base call brings in Soldier's fields and methods, so only the new field is listed.
  static void describe(eng::Binder<Officer>& b) { b.base<Soldier>().field("_Stars", &Officer::_Stars); }
};

inline void registerTestTypes() {
  eng::registerContentTypes();
  // Side is registered as Faction, so lookups and messages use that name rather than the C++ one.
  eng::registerEnum<Side>("Faction", {{"Ally", Side::Ally}, {"Enemy", Side::Enemy}, {"Neutral", Side::Neutral}});
  eng::registerType<Rank>("Rank");
  eng::registerType<Soldier>("Soldier");
  eng::registerType<Officer>("Officer");
  eng::registerType<Localized>("Localized");
}

// Only joins the path; whether the file exists is left to the code that opens it.
inline std::string fixture(const std::string& name) { return std::string(WW_SOURCE_DIR) + "/tests/engine/content/fixtures/" + name; }

}  // namespace testing_content
