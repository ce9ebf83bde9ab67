// The own side's reactions to what befalls a comrade: hearing of a death nearby (with the one call-out) and
// a cannon blast on the player's body.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/core/sides_fixture.hpp"
#include "units/soldier_ww1_fps.hpp"
#include "units/soldier_ww1_soldier.hpp"
#include "units/soldier_ww1_tank.hpp"

namespace game {
namespace {

using namespace testing_sides;
using GlobalEnums::Faction;

// The name must equal the one given to the spec, since the hook finds the object by it. The first
// unit of each list stands at 0, so z reads as the distance from it.
struct Placed {
  const char* name;
  UnitSpec spec;
  float z;
};

// Units of both sides along the z axis; each infantry unit gets a head to speak from.
SidesOptions placed(const std::vector<Placed>& units) {
  SidesOptions o;
  for (const Placed& p : units) o.units.push_back(p.spec);
  // The list is copied into the hook, which runs later, when the world is built; the caller's list
  // is a temporary and may be gone by then.
  o.extra = [units](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    for (const Placed& p : units) {
      eng::Object* o = objects[p.name].get();
      o->transform().setPosition({0, 0, p.z});
      if (auto* soldier = o->getComponent<SoldierWW1_Soldier>()) {
        eng::Object* head = batch.createObject(std::string(p.name) + " Head", o);
        objects[head->name()] = head;
        soldier->_Head = head;
      }
    }
    // One inactive line serves all three voices, so the unit's nation does not matter to the
    // tests.
    eng::Object* line = batch.createObject("ManDown");
    line->setActive(false);
    objects["ManDown"] = line;
    VoiceoverManager* voice = objects["VoiceoverManager"]->getComponent<VoiceoverManager>();
    voice->_UsManDownVoiceover = line;
    voice->_SovietManDownVoiceover = line;
    voice->_GerManDownVoiceover = line;
  };
  return o;
}

TEST(SoldierWW1, ADeathAlertsOwnInfantryWithin35MetresButNotItselfTheBodyOrMachines) {
  SidesWorld w(placed({{"Dying", unit<SoldierWW1_Soldier>("Dying"), 0},
                       {"Near", unit<SoldierWW1_Soldier>("Near"), 34},
                       {"Far", unit<SoldierWW1_Soldier>("Far"), 36},
                       {"Theirs", unit<SoldierWW1_Soldier>("Theirs", Faction::Enemy), 5},
                       {"Tank", unit<SoldierWW1_Tank>("Tank"), 5},
                       {"Body", unit<SoldierWW1_FPS>("Body"), 5}}));
  w.begin();
  // 7 stands out as untouched: an alert sets the timer to 0, so each unit shows whether it heard.
  // Near at 34 m and Far at 36 m lie on either side of the limit; Tank and Body at 5 m have only
  // to get through the walk.
  for (const char* name : {"Dying", "Near", "Far", "Theirs"}) w.unit<SoldierWW1_Soldier>(name)->_DangerTimer = 7;
  w.unit("Dying")->AlertOtherAboutDead();
  // Hearing of a comrade's death sets the danger timer back.
  EXPECT_EQ(w.unit<SoldierWW1_Soldier>("Near")->_DangerTimer, 0);
  // The dying unit is at distance 0 from itself, so range alone would not spare it.
  EXPECT_EQ(w.unit<SoldierWW1_Soldier>("Dying")->_DangerTimer, 7);
  EXPECT_EQ(w.unit<SoldierWW1_Soldier>("Far")->_DangerTimer, 7);
  EXPECT_EQ(w.unit<SoldierWW1_Soldier>("Theirs")->_DangerTimer, 7);
}

TEST(SoldierWW1, ADeathIsCalledOutAtMostOnceOnlyOnADrawOfZeroOrOneByTheFirstSilentComrade) {
  SidesWorld w(placed({{"Dying", unit<SoldierWW1_Soldier>("Dying"), 0},
                       {"Talking", unit<SoldierWW1_Soldier>("Talking"), 3},
                       {"First", unit<SoldierWW1_Soldier>("First"), 4},
                       {"Second", unit<SoldierWW1_Soldier>("Second"), 5}}));
  w.begin();
  auto* talking = w.unit<SoldierWW1_Soldier>("Talking");
  auto* first = w.unit<SoldierWW1_Soldier>("First");
  auto* second = w.unit<SoldierWW1_Soldier>("Second");
  auto* dying = w.unit<SoldierWW1_Soldier>("Dying");
  int calledOut = 0;
  for (int seed = 0; seed < 40; ++seed) {
    SCOPED_TRACE(seed);
    // A second generator with the same seed foretells the first number the shared one will give.
    // Draws 0 and 1 of the ten lead to a call-out; for 2 to 9 nobody new speaks.
    const int draw = eng::Random(seed).rangeIncl(0, 9);
    // Talking already holds a line and is therefore passed over although it is placed before
    // First; the others start each round silent.
    talking->_TalkingReplica = w.object("ManDown");
    first->_TalkingReplica.reset();
    second->_TalkingReplica.reset();
    dying->_TalkingReplica.reset();
    // Seeded right before the alert: a number drawn in between would shift the sequence and spoil
    // the forecast.
    eng::Random::shared().seed(seed);
    dying->AlertOtherAboutDead();
    EXPECT_EQ(talking->_TalkingReplica.get(), w.object("ManDown"));
    EXPECT_EQ(static_cast<bool>(first->_TalkingReplica), draw <= 1);
    EXPECT_FALSE(second->_TalkingReplica);
    EXPECT_FALSE(dying->_TalkingReplica);
    if (first->_TalkingReplica) {
      ++calledOut;
      EXPECT_EQ(first->_TalkingReplica->parent(), w.object("First Head"));
    }
  }
  EXPECT_GT(calledOut, 0);  // the seeds cover both outcomes
  EXPECT_LT(calledOut, 40);
}

// Infantry whose wounds are noted; one that drops to 0 leaves its side's list at once, as a death does.
class WoundedSoldier : public SoldierWW1_Soldier {
 public:
  std::vector<std::pair<int, GlobalEnums::TypeOfDamage>> wounds;
  // Notes the wound before taking it off, so a fatal one is recorded too. With 15 health and a
  // wound of 20 it falls to -5, is marked dead and leaves the list while the caller is still
  // walking over it.
  void TakeDamage(int pDamage, GlobalEnums::TypeOfDamage typeOfDamage) override {
    wounds.emplace_back(pDamage, typeOfDamage);
    _Health -= pDamage;
    if (_Health > 0) return;
    _IsAlive = false;
    UnregisterSoldier();
  }
};

TEST(SoldierWW1, ACannonHitOnTheBodyHurtsOwnInfantryStrictlyWithin10MetresAlsoWhenSomeDie) {
  SidesOptions o = placed({{"Body", unit<SoldierWW1_FPS>("Body"), 0},
                           {"Near", unit<WoundedSoldier>("Near"), 3},
                           {"Weak", unit<WoundedSoldier>("Weak"), 4},
                           {"Weaker", unit<WoundedSoldier>("Weaker"), 5},
                           {"Edge", unit<WoundedSoldier>("Edge"), 9.99f},
                           {"AtTen", unit<WoundedSoldier>("AtTen"), 10},
                           {"Theirs", unit<WoundedSoldier>("Theirs", Faction::Enemy), 2},
                           {"Tank", unit<SoldierWW1_Tank>("Tank"), 2}});
  // The hook from placed is kept and run first, since replacing it outright would lose the
  // positions, heads and voice lines.
  auto inner = o.extra;
  o.extra = [inner](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
    inner(batch, objects);
    eng::Object* effect = batch.createObject("Bomb Effect");
    effect->setActive(false);
    objects["Bomb Effect"] = effect;
    objects["GameController"]->getComponent<GameController>()->_BombParticle =
        effect->addComponent<eng::ParticleSystem>();
  };
  SidesWorld w(o);
  w.begin();
  // Weak (15) and Weaker (5) die of a 20-point blast, while the body's 100 keeps its own hit from
  // becoming a death.
  w.unit("Weak")->_Health = 15;
  w.unit("Weaker")->_Health = 5;
  w.unit("Body")->_Health = 100;
  w.unit("Body")->TakeDamage(20, GlobalEnums::TypeOfDamage::FromCannon);

  EXPECT_EQ(w.unit("Body")->_Health, 80);
  using Wounds = std::vector<std::pair<int, GlobalEnums::TypeOfDamage>>;
  // The body takes the hit as FromCannon but passes the full 20 on as FromBomb, exactly once to
  // each comrade in reach.
  const Wounds hit = {{20, GlobalEnums::TypeOfDamage::FromBomb}};
  // Weak leaves the list in the middle of the walk; Weaker, right behind it, is still reached.
  for (const char* name : {"Near", "Weak", "Weaker", "Edge"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(w.unit<WoundedSoldier>(name)->wounds, hit);
    EXPECT_EQ(w.unit<WoundedSoldier>(name)->_PlaceOfExplosion.get(), w.object("Body"));
  }
  EXPECT_FALSE(w.unit("Weaker")->_IsAlive);
  // 10 m is already out of reach while 9.99 m is not; the enemy at 2 m is spared for its side
  // alone.
  for (const char* name : {"AtTen", "Theirs"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(w.unit<WoundedSoldier>(name)->wounds.empty());
    EXPECT_FALSE(w.unit<WoundedSoldier>(name)->_PlaceOfExplosion);
  }
  // The tank is on the body's side and 2 m away, yet it loses nothing: the blast hurts infantry.
  EXPECT_EQ(w.unit("Tank")->_Health, 50);

  int effects = 0;
  for (const eng::Object* obj : w.runtime().objects())
    if (obj && obj->name() == "Bomb Effect" && obj != w.object("Bomb Effect")) {
      ++effects;
      EXPECT_GE(obj->transform().position().y, 2);
      EXPECT_LE(obj->transform().position().y, 3.8f);
    }
  // One effect for the blast, not one per soldier hit.
  EXPECT_EQ(effects, 1);
}

TEST(SoldierWW1, AUnitOfNeitherSideHasNoComradesToAlertOrHurt) {
  SidesWorld w(placed({{"Stray", unit<SoldierWW1_FPS>("Stray", Faction::Neutral), 0},
                       {"Near", unit<SoldierWW1_Soldier>("Near"), 3}}));
  // The capture must be in place before begin, when the unit fails to join a side and the warning
  // is written.
  eng::LogCapture log;
  w.begin();
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "Unit Stray belongs to neither side and joins no side list"));
  // At 3 m Near is inside both the 35 m and the 10 m range, so only the stray's missing side keeps
  // it out.
  w.unit<SoldierWW1_Soldier>("Near")->_DangerTimer = 7;
  w.unit("Stray")->AlertOtherAboutDead();
  w.unit("Stray")->BombBlastArea(20);
  EXPECT_EQ(w.unit<SoldierWW1_Soldier>("Near")->_DangerTimer, 7);
  EXPECT_EQ(w.unit("Near")->_Health, 50);
}

}  // namespace
}  // namespace game
