/*
 * Checks the spoken lines of a battle: the player's orders, which share one audio source, and the
 * call-outs of soldiers, which are copies of template objects hung on a soldier's head. The
 * fixture starts a battle and gives the manager clips and templates whose names say language and
 * kind, so a test can tell from a name which one was chosen. Orders are read back from the audio
 * device's command log, which needs a frame to run after the request; call-outs are read at once
 * from the soldier's _TalkingReplica. Saved values such as the army are set after the world is
 * built and before the request that depends on them. Time is counted in frames of 1/64 s, and
 * several checks sit one or two frames from a limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox/sandbox_controller.hpp"
#include "core/voiceover.hpp"
#include "core/voiceover_manager.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/base/random.hpp"
#include "engine/content/instantiate.hpp"
#include "sides_fixture.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {
namespace {

using testing_sides::SidesWorld;
using Faction = GlobalEnums::Faction;

// A battle scene whose voiceover manager has an order source, one named clip per order line and language,
// and named call-out templates (kept under an inactive holder, so only their copies run).
class VoiceWorld : public SidesWorld {
 public:
  VoiceWorld() {
    begin();
    voice_ = voice();
    source_ = voice_->object().addComponent<eng::AudioSource>();
    // Keeps the source quiet until an order plays on it, so the log holds no Play command that
    // came from creation.
    source_->playOnCreate = false;
    voice_->_CommandVoiceoverAudioSource = source_;
    using V = VoiceoverManager;
    // Each list gets exactly one clip, so the manager's choice among an order's lines has one
    // possible result and the tests can expect a fixed name.
    const std::pair<const char*, V::Clips V::*> arrays[] = {
        {"US Retreat", &V::_RetreatClips},        {"US Stop", &V::_StopClips},
        {"US TakeCover", &V::_TakeCoverClips},    {"US Attack", &V::_AttackClips},
        {"SU Retreat", &V::_SovietRetreatClips},  {"SU Stop", &V::_SovietStopClips},
        {"SU TakeCover", &V::_SovietTakeCoverClips}, {"SU Attack", &V::_SovietAttackClips},
        {"DE Retreat", &V::_GerRetreatClips},     {"DE Stop", &V::_GerStopClips},
        {"DE TakeCover", &V::_GerTakeCoverClips}, {"DE Attack", &V::_GerAttackClips},
    };
    // The assets below hold pointers to elements of clips_. Without room for all of them up front,
    // a later emplace_back could move the vector's storage and leave the earlier pointers
    // dangling.
    clips_.reserve(std::size(arrays));
    for (const auto& [name, field] : arrays) {
      clips_.emplace_back(name, 1.0f);
      (voice_->*field) = {eng::Asset<eng::AudioClip>(&clips_.back())};
    }
    holder_ = runtime().createObject("Templates");
    holder_->setActive(false);
    const std::pair<const char*, eng::Ref<eng::Object> V::*> templates[] = {
        {"US friendly", &V::_UsFriendlyFireVoiceover},   {"SU friendly", &V::_SovietFriendlyFireVoiceover},
        {"DE friendly", &V::_GerFriendlyFireVoiceover},  {"US hit", &V::_UsImHitVoiceover},
        {"SU hit", &V::_SovietImHitVoiceover},           {"DE hit", &V::_GerImHitVoiceover},
        {"US reloading", &V::_UsReloadingVoiceover},     {"SU reloading", &V::_SovietReloadingVoiceover},
        {"DE reloading", &V::_GerReloadingVoiceover},    {"US throw", &V::_UsGrenadeThrowVoiceover},
        {"SU throw", &V::_SovietGrenadeThrowVoiceover},  {"DE throw", &V::_GerGrenadeThrowVoiceover},
        {"US incoming", &V::_UsGrenadeIncomingVoiceover}, {"SU incoming", &V::_SovietGrenadeIncomingVoiceover},
        {"DE incoming", &V::_GerGrenadeIncomingVoiceover}, {"US man down", &V::_UsManDownVoiceover},
        {"SU man down", &V::_SovietManDownVoiceover},    {"DE man down", &V::_GerManDownVoiceover},
        {"Death", &V::_DeathSoundVoiceover},
    };
    // The templates are bare objects without a Voiceover or a source: the tests look at the name,
    // parent and pose of the copy, so nothing needs to sound.
    for (const auto& [name, field] : templates) (voice_->*field) = runtime().createObject(name, holder_);
  }

  VoiceoverManager& voices() const { return *voice_; }
  eng::Object* templates() const { return holder_; }

  // A soldier of `side` with its head 1.7 m up, turned by `yaw`.
  SoldierWW1_Soldier* soldier(Faction side, bool soviet = false, const eng::Vec3& at = {0, 0, 0}, float yaw = 0) {
    // The counter gives each soldier of a world its own object name.
    eng::Object* body = runtime().createObject("Soldier " + std::to_string(++soldiers_));
    body->transform().setPosition(at);
    body->transform().setRotation(eng::math::euler(0, yaw, 0));
    auto* s = body->addComponent<SoldierWW1_Soldier>();
    s->_Faction = side;
    s->_IsSovietSoldier = soviet;
    eng::Object* head = runtime().createObject("Head", body);
    head->transform().setLocalPosition({0, 1.7f, 0});
    // Call-outs are hung on this child rather than on the body, so the tests pass _Head to the
    // requests and count its children to see how many copies were made.
    s->_Head = head;
    return s;
  }

  // The order lines that started playing in the frames run so far, by clip name.
  std::vector<std::string> orderLines() {
    std::vector<std::string> names;
    // Filtering by the source's id leaves out sounds from other sources. The log is not cleared
    // between calls, so the result grows over a test and a replayed order appears twice.
    for (const eng::AudioCommand& c : eng::AudioSystem::of(runtime()).nullDevice().commands())
      if (c.kind == eng::AudioCommandKind::Play && c.source == source_->id() && c.clip) names.push_back(c.clip->name());
    return names;
  }
  // The frame run here makes the Play command visible to orderLines(). It also counts as 1/64 s of
  // game time, which the timing checks have to include.
  void press(CommandType type) {
    voice_->PlayVoiceoverByCommandType(type);
    step();
  }
  // Steps until `seconds` of game time have passed (frames of 1/64 s).
  void stepFor(float seconds) { step(static_cast<int>(seconds * 64 + 0.5f)); }

  eng::AudioSource* source() const { return source_; }

 private:
  VoiceoverManager* voice_ = nullptr;
  eng::AudioSource* source_ = nullptr;
  std::vector<eng::AudioClip> clips_;
  eng::Object* holder_ = nullptr;
  int soldiers_ = 0;
};

// The call-out a soldier is saying now, by template name; "" when it is silent.
std::string line(const SoldierWW1_Soldier& s) { return s._TalkingReplica ? s._TalkingReplica->name() : ""; }

using Strings = std::vector<std::string>;

TEST(VoiceoverManager, ARepeatedOrderStaysSilentForItsMemoryWhichARefusedPressDoesNotExtend) {
  VoiceWorld w;
  w.press(CommandType::Attack);
  EXPECT_EQ(w.orderLines(), Strings{"US Attack"});
  EXPECT_TRUE(w.source()->isPlaying());
  w.stepFor(1.0f);
  w.press(CommandType::Attack);  // refused: remembered since the first press
  EXPECT_EQ(w.orderLines(), Strings{"US Attack"});
  EXPECT_EQ(w.voices()._LastPressedCommandType, CommandType::Attack);
  // The memory counts from the first press: gone 1.6 s after it, although the refused press came later.
  w.stepFor(0.56f);  // 1.59 s since the first press (the press frame included)
  // Frames so far: 1 for the press, 64 for the second, 1 for the refused press and 36 for the 0.56
  // s, 102 in all or 1.594 s. The next makes 103, or 1.609 s, past the limit. Had the refused
  // press restarted the memory, only 37 frames would have counted.
  EXPECT_EQ(w.voices()._LastPressedCommandType, CommandType::Attack);
  w.step();
  EXPECT_EQ(w.voices()._LastPressedCommandType, CommandType::None);
  EXPECT_EQ(w.voices()._LastCommandTypeTimeoutTimer, 0);
  w.press(CommandType::Attack);
  EXPECT_EQ(w.orderLines(), (Strings{"US Attack", "US Attack"}));
}

TEST(VoiceoverManager, ADifferentOrderPlaysAtOnceOnTheOneSourceAndRestartsTheMemory) {
  VoiceWorld w;
  // Both calls come before any frame, so the log shows that the second order does not wait for the
  // first or erase its Play command, while the source ends up holding the later clip.
  w.voices().PlayVoiceoverByCommandType(CommandType::Attack);
  w.voices().PlayVoiceoverByCommandType(CommandType::Retreat);
  w.step();
  EXPECT_EQ(w.orderLines(), (Strings{"US Attack", "US Retreat"}));
  EXPECT_EQ(w.source()->clip->name(), "US Retreat");
  EXPECT_EQ(w.voices()._LastPressedCommandType, CommandType::Retreat);

  // None is remembered like an order but says nothing; after it the last order may play again.
  w.stepFor(1.0f);
  w.press(CommandType::None);
  EXPECT_EQ(w.voices()._LastPressedCommandType, CommandType::None);
  EXPECT_EQ(w.voices()._LastCommandTypeTimeoutTimer, 0);
  // Only 66 frames, about 1.03 s, have passed since the first Retreat, so it would still be
  // refused if None had not replaced it in the memory.
  w.press(CommandType::Retreat);
  w.press(CommandType::Stop);
  w.press(CommandType::TakeCover);
  EXPECT_EQ(w.orderLines(), (Strings{"US Attack", "US Retreat", "US Retreat", "US Stop", "US TakeCover"}));
}

TEST(VoiceoverManager, OrdersSpeakTheLanguageOfThePlayersArmy) {
  struct Case {
    int army, sandboxArmy;
    bool sandbox, soviet;
    const char* line;
  };
  // The two army values differ in each row, so reading the wrong one would give another language.
  // In the last row, for example, the sandbox army 1 gives German, while army 0 with the flag
  // would give Soviet.
  const Case cases[] = {
      {0, 1, false, false, "US Attack"},
      {0, 1, false, true, "SU Attack"},
      {1, 0, false, true, "DE Attack"},  // a German army ignores the Soviet flag
      {1, 0, true, false, "US Attack"},  // the sandbox keeps its own army choice
      {0, 1, true, true, "DE Attack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "army " << c.army << " sandbox army " << c.sandboxArmy
                                    << (c.sandbox ? " in a sandbox" : "") << (c.soviet ? " soviet" : ""));
    VoiceWorld w;
    // Army, sandbox and flag are set once the battle is already running, so the language has to be
    // worked out at the press.
    SavedValues::_Faction = c.army;
    SavedValues::_FactionSandbox = c.sandboxArmy;
    // What makes the battle a sandbox here is the hub's pointer being set; without it
    // _FactionSandbox is ignored.
    if (c.sandbox) w.hub()->_SandboxController = w.runtime().createObject("Sandbox")->addComponent<SandboxController>();
    w.voices()._IsSovietUnit = c.soviet;
    w.press(CommandType::Attack);
    EXPECT_EQ(w.orderLines(), Strings{c.line});
  }
}

TEST(VoiceoverManager, AnOrderWithoutClipsOrSourceIsRememberedButSilent) {
  VoiceWorld w;
  w.voices()._AttackClips.clear();
  w.press(CommandType::Attack);
  // Only the manager loses the source. The fixture keeps its own pointer, so orderLines() still
  // looks for the right id and its empty result means something.
  w.voices()._CommandVoiceoverAudioSource = nullptr;
  w.press(CommandType::Stop);
  EXPECT_TRUE(w.orderLines().empty());
  EXPECT_EQ(w.voices()._LastPressedCommandType, CommandType::Stop);
}

TEST(VoiceoverManager, EachCallOutKindSpeaksTheSoldiersArmyLanguage) {
  using Request = void (VoiceoverManager::*)(eng::Object*, SoldierWW1_Soldier*);
  const std::pair<Request, const char*> kinds[] = {
      {&VoiceoverManager::RequestImHitVoiceover, "hit"},
      {&VoiceoverManager::RequestManDownVoiceover, "man down"},
      {&VoiceoverManager::RequestGrenadeThrowVoiceover, "throw"},
      {&VoiceoverManager::RequestGrenadeIncomingVoiceover, "incoming"},
      {&VoiceoverManager::RequestReloadingVoiceover, "reloading"},
  };
  struct Case {
    int army;
    Faction side;
    bool soviet;
    const char* language;
  };
  // German is spoken by the enemy when the player's army is 0 and by the ally when it is 1.
  // Everyone else, neutral soldiers included, speaks Soviet or US by the flag, which German
  // soldiers ignore: army 1 with a flagged ally still gives DE.
  const Case cases[] = {
      {0, Faction::Ally, false, "US"},   {0, Faction::Ally, true, "SU"},   {0, Faction::Enemy, true, "DE"},
      {1, Faction::Ally, true, "DE"},    {1, Faction::Enemy, false, "US"}, {1, Faction::Enemy, true, "SU"},
      {0, Faction::Neutral, false, "US"}, {1, Faction::Neutral, true, "SU"},
  };
  for (const Case& c : cases) {
    VoiceWorld w;
    SavedValues::_Faction = c.army;
    for (const auto& [request, kind] : kinds) {
      SCOPED_TRACE(testing::Message() << "army " << c.army << " side " << static_cast<int>(c.side)
                                      << (c.soviet ? " soviet " : " ") << kind);
      // A new soldier for each kind, because one that is still saying the previous line would
      // refuse the next.
      SoldierWW1_Soldier* s = w.soldier(c.side, c.soviet);
      (w.voices().*request)(s->_Head.get(), s);
      EXPECT_EQ(line(*s), std::string(c.language) + " " + kind);
    }
  }
}

TEST(VoiceoverManager, TheCallOutHangsOnTheGivenTransformAtItsPose) {
  VoiceWorld w;
  // The head is 1.7 m straight above the body, so the turn of 90 degrees does not shift it: the
  // copy is expected at (3, 1.7, 4), facing 90.
  SoldierWW1_Soldier* s = w.soldier(Faction::Ally, false, {3, 0, 4}, 90);
  w.voices().RequestImHitVoiceover(s->_Head.get(), s);
  ASSERT_TRUE(s->_TalkingReplica);
  eng::Object* replica = s->_TalkingReplica.get();
  EXPECT_EQ(replica->parent(), s->_Head.get());
  // The template hangs under an inactive holder, so the copy is active in the hierarchy only
  // because it was given a new parent.
  EXPECT_TRUE(replica->activeInHierarchy());
  const eng::Vec3 at = replica->transform().position();
  EXPECT_NEAR(at.x, 3, 1e-4f);
  EXPECT_NEAR(at.y, 1.7f, 1e-4f);
  EXPECT_NEAR(at.z, 4, 1e-4f);
  EXPECT_NEAR(eng::math::eulerAngles(replica->transform().rotation()).y, 90, 1e-3f);
  // It follows the head.
  s->transform().setPosition({0, 0, 0});
  EXPECT_NEAR(replica->transform().position().x, 0, 1e-4f);
}

TEST(VoiceoverManager, ASoldierSaysOneLineAtATimeButItsDeathIsAlwaysHeard) {
  VoiceWorld w;
  SoldierWW1_Soldier* s = w.soldier(Faction::Ally);
  VoiceoverManager& v = w.voices();
  v.RequestReloadingVoiceover(s->_Head.get(), s);
  eng::Object* reloading = s->_TalkingReplica.get();
  v.RequestImHitVoiceover(s->_Head.get(), s);  // hit while reloading: nothing new
  // The general request obeys the same rule as the named ones: the template is valid, but the
  // soldier is busy, so no second child appears.
  v.RequestVoiceover(v._UsManDownVoiceover.get(), nullptr, nullptr, s->_Head.get(), s);
  EXPECT_EQ(s->_TalkingReplica.get(), reloading);
  EXPECT_EQ(s->_Head->childCount(), 1u);

  // Once the line's object is gone, the soldier speaks again.
  eng::destroy(reloading);
  // After this frame the soldier's reference to the destroyed line reads empty, and that is what
  // frees it to speak.
  w.step();
  EXPECT_EQ(line(*s), "");
  v.RequestImHitVoiceover(s->_Head.get(), s);
  EXPECT_EQ(line(*s), "US hit");

  // Death passes over the one-line rule and takes the place of the hit line in _TalkingReplica.
  // The hit copy is not removed, so the head has two children.
  v.RequestDeathSoundVoiceover(s->_Head.get(), s);
  EXPECT_EQ(line(*s), "Death");
  EXPECT_EQ(s->_Head->childCount(), 2u);  // over the line it was saying
}

TEST(VoiceoverManager, CallOutsWithMissingPartsAreSkipped) {
  VoiceWorld w;
  VoiceoverManager& v = w.voices();
  SoldierWW1_Soldier* s = w.soldier(Faction::Ally);
  v.RequestImHitVoiceover(nullptr, s);  // nowhere to hang it
  // A language without a template leaves the soldier silent; no other language steps in.
  v._UsReloadingVoiceover = nullptr;
  v.RequestReloadingVoiceover(s->_Head.get(), s);
  EXPECT_EQ(line(*s), "");
  v.RequestImHitVoiceover(s->_Head.get(), static_cast<SoldierWW1_Soldier*>(nullptr));
  v.RequestDeathSoundVoiceover(s->_Head.get(), nullptr);
  v.RequestFriendlyFireVoiceover(s->_Head.get(), nullptr);
  EXPECT_EQ(s->_Head->childCount(), 0u);
  // A friendly-fire request without a soldier must not start the cool-down, or it would silence
  // the next real one.
  EXPECT_EQ(v.FriendlyFireVoiceTimer, 0);
}

TEST(VoiceoverManager, FriendlyFireKeepsItsCoolDownAndSpeaksThePlayersArmy) {
  VoiceWorld w;
  VoiceoverManager& v = w.voices();
  SoldierWW1_Soldier* first = w.soldier(Faction::Ally, true);
  SoldierWW1_Soldier* second = w.soldier(Faction::Ally);

  // A soldier still speaking neither answers nor starts the cool-down.
  v.RequestImHitVoiceover(second->_Head.get(), second);
  // The timer belongs to the manager and is 0 when ready. This refusal must leave it at 0, or the
  // first soldier's request below would be held back.
  v.RequestFriendlyFireVoiceover(second->_Head.get(), second);
  EXPECT_EQ(line(*second), "US hit");
  EXPECT_EQ(v.FriendlyFireVoiceTimer, 0);

  v.RequestFriendlyFireVoiceover(first->_Head.get(), first);
  EXPECT_EQ(line(*first), "SU friendly");
  EXPECT_FLOAT_EQ(v.FriendlyFireVoiceTimer, 0.1f);
  eng::destroy(second->_TalkingReplica.get());
  w.step();
  // This soldier has said nothing yet, so its silence can come only from the cool-down that the
  // first soldier's line started.
  SoldierWW1_Soldier* third = w.soldier(Faction::Ally);
  v.RequestFriendlyFireVoiceover(third->_Head.get(), third);
  EXPECT_EQ(line(*third), "");
  // Ready again once the timer passes 4 s, having started at 0.1 s.
  w.stepFor(3.86f);
  // One frame and then 247 have passed since the line, 3.875 s, so the timer stands at 3.975. One
  // more frame gives 3.991, still short of 4; the second gives 4.006 and resets it to 0.
  EXPECT_GT(v.FriendlyFireVoiceTimer, 3.9f);
  v.RequestFriendlyFireVoiceover(third->_Head.get(), third);
  EXPECT_EQ(line(*third), "");
  w.step(2);
  EXPECT_EQ(v.FriendlyFireVoiceTimer, 0);
  v.RequestFriendlyFireVoiceover(third->_Head.get(), third);
  EXPECT_EQ(line(*third), "US friendly");

  // The player's German army: German, whatever the flag.
  VoiceWorld g;
  // The army changes only for the new world, whose own manager has no cool-down running, so its
  // first request is answered at once.
  SavedValues::_Faction = 1;
  SoldierWW1_Soldier* german = g.soldier(Faction::Ally, true);
  g.voices().RequestFriendlyFireVoiceover(german->_Head.get(), german);
  EXPECT_EQ(line(*german), "DE friendly");
}

TEST(VoiceoverManager, SovietOrdersNeedStrictlyMoreFlaggedUnitsAtBattleStart) {
  struct Case {
    int army;
    int soviet, others;
    bool sovietOrders;
  };
  // The rows cover a tie, a majority of one, a single unit, an empty army and a German army, whose
  // four flagged units must not switch the orders to Soviet.
  const Case cases[] = {
      {0, 3, 3, false}, {0, 4, 3, true}, {0, 1, 0, true}, {0, 0, 0, false}, {1, 4, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "army " << c.army << ": " << c.soviet << " soviet, " << c.others << " other");
    testing_sides::SidesOptions o;
    for (int i = 0; i < c.soviet + c.others; ++i)
      o.units.push_back(testing_sides::unit<SoldierWW1_Soldier>("Unit " + std::to_string(i)));
    o.units.push_back(testing_sides::unit<SoldierWW1_Soldier>("Foe", Faction::Enemy));
    SidesWorld w(o);
    w.begin();
    // The flags are set after the battle has begun, so the count must read the units as they are
    // when it is asked for.
    for (int i = 0; i < c.soviet; ++i) w.unit("Unit " + std::to_string(i))->_IsSovietSoldier = true;
    // With 3 against 3, counting this soldier would make it 4 against 3 and break the tie.
    w.unit("Foe")->_IsSovietSoldier = true;  // the other side does not count
    ASSERT_EQ(w.ally()->_FactionSoldiersWW1.size(), static_cast<size_t>(c.soviet + c.others));
    SavedValues::_Faction = c.army;
    VoiceoverManager& v = *w.voice();
    // Starts from the opposite of the expected value, so the check passes only if the call really
    // writes the flag, to false as well as to true.
    v._IsSovietUnit = !c.sovietOrders;
    // The count itself does not look at the army: in the last row it is true, 4 against 0, and
    // only the battle-start check turns that into false.
    EXPECT_EQ(v.IsMoreSovietUnitsInArmy(), c.soviet > c.others);
    v.OnStartBattleCheckAllyArmyLanguage();
    EXPECT_EQ(v._IsSovietUnit, c.sovietOrders);
  }
}

TEST(Voiceover, TheCopyHoldsItsLineUntilTheDelayThenPlaysItOnce) {
  VoiceWorld w;
  eng::AudioClip clip("Hit line", 0.5f);
  eng::Object* tpl = w.runtime().createObject("Line template", w.templates());
  auto* tplSource = tpl->addComponent<eng::AudioSource>();
  tplSource->clip = eng::Asset<eng::AudioClip>(&clip);  // would start at once without the voice component
  auto* tplLine = tpl->addComponent<Voiceover>();
  tplLine->_EnglishAudio = eng::Asset<eng::AudioClip>(&clip);
  tplLine->_DelayInSeconds = 0.25f;

  // The template's _As is left unset, so the copy has to find the source on its own object. It
  // also has to keep that source from starting by itself.
  Voiceover* copy = eng::instantiate(*tplLine);
  eng::AudioSource* source = copy->getComponent<eng::AudioSource>();
  EXPECT_EQ(copy->_As.get(), source);
  EXPECT_EQ(source->clip.get(), &clip);
  EXPECT_FALSE(source->isPlaying());
  // The delay of 0.25 s is 16 frames: after 15 the line is still held, and the next one plays it.
  w.step(15);  // 15/64 s
  EXPECT_FALSE(copy->_AudioPlayed);
  EXPECT_FALSE(source->isPlaying());
  w.step();
  EXPECT_TRUE(copy->_AudioPlayed);
  EXPECT_TRUE(source->isPlaying());
  // Once _AudioPlayed is set the line is not started again, so a source stopped by hand stays
  // stopped.
  source->stop();
  w.step(64);
  EXPECT_FALSE(source->isPlaying());
}

TEST(Voiceover, WithoutASourceOfItsOwnItUsesTheOneSetInContent) {
  VoiceWorld w;
  eng::AudioClip clip("Far line", 1);
  auto* far = w.runtime().createObject("Far source")->addComponent<eng::AudioSource>();
  // With this off, only the voice component can make the far source play.
  far->playOnCreate = false;
  auto* tpl = w.runtime().createObject("Line template", w.templates())->addComponent<Voiceover>();
  tpl->_As = far;
  tpl->_EnglishAudio = eng::Asset<eng::AudioClip>(&clip);
  Voiceover* copy = eng::instantiate(*tpl);
  // The copy's object has no source, so _As keeps pointing at the far one, outside the template,
  // and the line's clip is put into that source.
  EXPECT_EQ(copy->_As.get(), far);
  EXPECT_EQ(far->clip.get(), &clip);
  w.step();
  EXPECT_TRUE(copy->_AudioPlayed);
  EXPECT_TRUE(far->isPlaying());
}

}  // namespace
}  // namespace game

namespace game {

// Choosing which of an order's lines to say must not move the battle's shared generator: with or without
// clips for the orders the same battle plays out.
TEST(VoiceoverManager, PickingAnOrdersLineLeavesTheSharedGeneratorAlone) {
  VoiceWorld w;
  eng::AudioClip second("US Attack 2", 1.0f);
  // A second attack clip makes a real choice necessary; with one clip a draw from the shared
  // generator might not show.
  w.voices()._AttackClips.push_back(eng::Asset<eng::AudioClip>(&second));
  eng::Random& shared = eng::Random::shared();
  shared.seed(7);
  eng::Random expected(7);
  // Both generators start from the same seed and draw once a round, so one extra draw by the
  // manager would shift the shared one and the numbers would part. Attack and Retreat alternate
  // because a repeated order would be refused, and all six must play.
  for (int i = 0; i < 6; ++i) {
    w.voices().PlayVoiceoverByCommandType(i % 2 ? CommandType::Retreat : CommandType::Attack);
    EXPECT_EQ(shared.rangeIncl(0, 1000000), expected.rangeIncl(0, 1000000));
  }
  w.step();
  EXPECT_EQ(w.orderLines().size(), 6u);
}

}  // namespace game
