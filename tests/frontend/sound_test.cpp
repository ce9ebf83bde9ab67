/*
 * Runs the music player and the one-shot sound components on fixed frames, then checks which clip
 * plays, how loud it is and where copies appear. The music tests load scenes around one player
 * that survives the loads, so the clip and volume left by one scene are the starting point of the
 * next. Volume is checked as a cap for the situation times one minus the fade panel's alpha. The
 * one-shot tests compare objects in the runtime before and after a sound is asked for, with
 * templates placed away from the origin.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/game_controller.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/random.hpp"
#include "engine/ui/ui_group.hpp"
#include "frontend/audio_manager.hpp"
#include "frontend/music_manager.hpp"
#include "frontend/new_instance_audio_source.hpp"
#include "frontend/random_sound.hpp"
#include "tests/frontend/support.hpp"

namespace game {
namespace {

using testing::FrontendTest;

// Calls SetMusicNight on the music player in a chosen frame, from a component made after the player.
struct NightAt : eng::Component {
  // An absolute frame number, not a delay, so the test adds its offset to the current frame count.
  int frame = -1;
  void onFrame() override {
    // The instance is used without a check, so a player must exist before the chosen frame comes.
    if (eng::Time::frameCount() == frame) MusicManager::Instance->SetMusicNight();
  }
};

// Holds one player, its source and the current scene's fade panel. A test loads a scene first and
// then calls player(), because the helpers read source_ and fade_ without checking them.
class MusicTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    // The instance is static and outlives each test's app, so every music test starts with none
    // set.
    MusicManager::Instance = nullptr;
  }
  void TearDown() override {
    // Both statics are cleared while the app still exists, so neither refers to an object of the
    // app that the base class is about to destroy.
    MusicManager::Instance = nullptr;
    GameController::_I = nullptr;
    FrontendTest::TearDown();
  }

  // A scene with its fade panel at the given alpha, and the hub in battle scenes.
  void scene(const std::string& name, float fadeAlpha, bool hub) {
    // The builder is stored by the runtime, so the alpha and the hub flag are captured by value.
    // Each load points fade_ at the new scene's panel, which is the one a test must change
    // afterwards.
    loadScene(name, [this, fadeAlpha, hub](eng::Runtime& r) {
      eng::Object* fade = r.createObject("Fade");
      fade->setTag("UIfade");
      fade_ = fade->addComponent<eng::UiGroup>();
      fade_->alpha = fadeAlpha;
      if (hub) r.createObject("Hub")->addComponent<GameController>();
    });
  }

  // The player, made in the first scene as content would: a looping source playing the lobby track.
  MusicManager* player() {
    eng::Object* o = runtime().createObject("Music");
    source_ = o->addComponent<eng::AudioSource>();
    source_->loop = true;
    source_->volume = 1;
    // The source must not start by itself: the clip is set first and play() is called by hand, so
    // the lobby track is already running when the player is added.
    source_->playOnCreate = false;
    source_->clip = eng::Asset<eng::AudioClip>(&lobby_);
    source_->play();
    MusicManager* m = o->addComponent<MusicManager>();
    // These fields are filled after the component has been added, which is early enough because no
    // frame runs before player() returns.
    m->_MusicAudioSource = source_;
    m->_MenuMusic = eng::Asset<eng::AudioClip>(&menu_);
    m->_CombatMusic = eng::Asset<eng::AudioClip>(&combat_);
    m->_DayMusic = eng::Asset<eng::AudioClip>(&day_);
    m->_NightMusic = eng::Asset<eng::AudioClip>(&night_);
    m->_EpicLevelMusic = eng::Asset<eng::AudioClip>(&epic_);
    return m;
  }
  // Compares clips by address, so two clips with equal contents would still count as different
  // tracks.
  const eng::AudioClip* playing() const { return source_->clip.get(); }

  // The source and the player refer to these clips by address. As members they outlive the app,
  // which TearDown destroys before the fixture itself goes.
  eng::AudioClip lobby_{"lobby", 300}, menu_{"menu", 300}, combat_{"combat", 300}, day_{"day", 300},
      night_{"night", 300}, epic_{"epic", 300};
  eng::AudioSource* source_ = nullptr;
  eng::UiGroup* fade_ = nullptr;
};

TEST_F(MusicTest, FollowsTheScenesAfterHalfASecondAndFadesWithThePanel) {
  scene("Scene_Menu", 0, false);
  MusicManager* music = player();
  // 0.45 s is 27 frames, just short of the half second; the 0.1 s below adds 6 more, reaching 0.55
  // s and passing it.
  runSeconds(0.45f);
  EXPECT_EQ(playing(), &lobby_);  // content's music and volume for the first 0.5 s
  EXPECT_EQ(source_->volume, 1);
  EXPECT_EQ(MusicManager::Instance.get(), music);

  runSeconds(0.1f);
  EXPECT_FALSE(music->_FirstStart);
  EXPECT_EQ(playing(), &menu_);
  EXPECT_FLOAT_EQ(music->_MaxMusicVolume, MusicManager::kMenuCap);
  EXPECT_FLOAT_EQ(source_->volume, MusicManager::kMenuCap);

  // The barracks keep the menu track playing, without a restart.
  runSeconds(0.5f);
  // The track is at least half a second in here. A restart would leave it at no more than 3
  // frames, 0.05 s, after the steps below, so the later comparison would fail.
  const float before = source_->time();
  scene("Scene_Barracks", 0.5f, false);
  step(3);
  EXPECT_EQ(playing(), &menu_);
  EXPECT_GT(source_->time(), before);
  EXPECT_FLOAT_EQ(source_->volume, MusicManager::kMenuCap * 0.5f);  // the new scene's panel was found

  // A battle: the battle track under the battle caps, times (1 - fade alpha).
  scene("Level_1", 0.25f, true);
  // One frame is enough now, since the opening half second is not repeated after a load. An alpha
  // of 0.25 leaves 0.75 of the cap.
  step();
  EXPECT_EQ(MusicManager::Instance.get(), music);  // the player outlived the loads
  EXPECT_EQ(playing(), &combat_);
  EXPECT_FLOAT_EQ(source_->volume, MusicManager::kBattleCap * 0.75f);
  music->_CutsceneIsPlaying = true;
  step();
  EXPECT_FLOAT_EQ(source_->volume, MusicManager::kCutsceneCap * 0.75f);
  GameController::_I->_GameEnded = true;
  step();
  EXPECT_FLOAT_EQ(source_->volume, MusicManager::kGameEndedCap * 0.75f);  // even with the cutscene flag
  fade_->alpha = 1;
  step();
  EXPECT_FLOAT_EQ(source_->volume, 0);

  // Back to the menu: the menu track and its cap again.
  scene("Scene_Menu", 0.5f, false);
  step();
  EXPECT_EQ(playing(), &menu_);
  EXPECT_FLOAT_EQ(source_->volume, MusicManager::kMenuCap * 0.5f);
}

TEST_F(MusicTest, TheBattleTrackChangesTheFrameAfterTheWeatherChoosesIt) {
  scene("Level_2", 0, true);
  MusicManager* music = player();
  runSeconds(0.6f);
  EXPECT_EQ(playing(), &combat_);
  // Choosing a track only replaces the player's battle clip; the source gets it when the player
  // next runs its frame, hence the step before each check.
  music->SetMusicDay();
  step();
  EXPECT_EQ(playing(), &day_);

  NightAt* night = runtime().createObject("Weather")->addComponent<NightAt>();
  // With the count at N, the two steps run frames N+1 and N+2, so the choice falls in the second
  // one, after the player has already had its turn.
  night->frame = eng::Time::frameCount() + 2;
  step(2);  // the frame that chose it still plays the day track
  EXPECT_EQ(music->_CombatMusic.get(), &night_);
  EXPECT_EQ(playing(), &day_);
  step();
  EXPECT_EQ(playing(), &night_);
  music->SetMusicEpicLevel();
  step();
  EXPECT_EQ(playing(), &epic_);
}

TEST_F(MusicTest, TheLobbyChangesNothingButTheFade) {
  scene("Scene_Lobby", 0.5f, false);
  MusicManager* music = player();
  // A full second is well past the opening half second, so a track change would have shown by now.
  // The volume still moves from 1 to 0.3 x (1 - 0.5) = 0.15.
  runSeconds(1);
  EXPECT_EQ(playing(), &lobby_);
  EXPECT_FLOAT_EQ(music->_MaxMusicVolume, 0.3f);
  EXPECT_FLOAT_EQ(source_->volume, 0.15f);
}

// Copies of one-shot templates, counted by name.
class OneShotTest : public FrontendTest {
 protected:
  eng::Object* sound(const std::string& name) {
    eng::Object* o = runtime().createObject(name);
    // Away from the origin and from the positions the tests expect, so a copy that kept its
    // template's place would be noticed.
    o->transform().setPosition({5, 5, 5});
    return o;
  }
  // Matches the start of the name, so a copy with something added to its template's name still
  // counts. The template is included, and empty entries in the object list are skipped.
  int copies(const std::string& name) {
    int n = 0;
    for (eng::Object* o : runtime().objects())
      if (o && o->name().rfind(name, 0) == 0) ++n;
    return n;
  }
  // Takes the last match in list order. If no copy was made this is the template itself at (5, 5,
  // 5), which fails a check for the origin.
  eng::Object* lastCopy(const std::string& name) {
    eng::Object* found = nullptr;
    for (eng::Object* o : runtime().objects())
      if (o && o->name().rfind(name, 0) == 0) found = o;
    return found;
  }
};

TEST_F(OneShotTest, TheManagersOwnSoundsAreMadeAtTheOriginAndOnlyWhenSet) {
  AudioManager* audio = runtime().createObject("Audio")->addComponent<AudioManager>();
  audio->_DeleteSoldier = sound("Delete");
  audio->_ChangeChapter = sound("Chapter");
  audio->_Click = sound("Click");
  audio->CreateDeleteSoldierSound();
  audio->CreateChangeChapterSound();
  audio->CreateClickSound();
  EXPECT_EQ(copies("Delete"), 2);  // the template and its copy
  EXPECT_EQ(lastCopy("Delete")->transform().position(), eng::Vec3(0, 0, 0));
  EXPECT_EQ(lastCopy("Chapter")->transform().position(), eng::Vec3(0, 0, 0));
  EXPECT_EQ(lastCopy("Click")->transform().position(), eng::Vec3(0, 0, 0));

  audio->_Click = nullptr;
  // With no template set the call must add nothing, so the total count is compared instead of a
  // count by name.
  const size_t before = runtime().objectCount();
  audio->CreateClickSound();
  EXPECT_EQ(runtime().objectCount(), before);
}

TEST_F(OneShotTest, ADelayedOneShotPlaysItsTemplateAndOneOfItsList) {
  eng::Object* single = sound("Single");
  eng::Object* listed = sound("Listed");
  // The batch lets the delay, the templates and the position be set before the component's
  // creation is completed by commit().
  eng::CreationBatch batch(runtime());
  eng::Object* o = batch.createObject("Delayed");
  o->transform().setPosition({1, 2, 3});
  NewInstanceAudioSource* delayed = o->addComponent<NewInstanceAudioSource>();
  delayed->_SecondToNewInstance = 0.5f;
  delayed->_PrefabAudioSource = single;
  delayed->_PrefabAudioSourceList = {listed};
  batch.commit();

  runSeconds(0.4f);
  // Two templates and the delayed object: at 24 frames, 0.4 s, nothing has been copied. The next
  // 12 frames reach 0.6 s and add one copy of each template.
  EXPECT_EQ(runtime().objectCount(), 3u);
  runSeconds(0.2f);
  ASSERT_EQ(runtime().objectCount(), 5u);  // both played
  // The newest object is one of the two copies, and it stands where the delayed object is, not at
  // its template's (5, 5, 5).
  const eng::Object* copy = runtime().objects().back();
  EXPECT_EQ(copy->transform().position(), eng::Vec3(1, 2, 3));
}

TEST_F(OneShotTest, ARandomSoundDrawsItsClipAndPitchOnCreation) {
  eng::AudioClip a{"a", 1}, b{"b", 1}, c{"c", 1};
  std::vector<int> seen(3, 0);
  // A fixed seed makes the 60 draws the same in every run, so the check that each clip came up
  // does not depend on luck.
  eng::Random::shared().seed(3);
  for (int i = 0; i < 60; ++i) {
    eng::CreationBatch batch(runtime());
    eng::Object* o = batch.createObject("Random");
    eng::AudioSource* source = o->addComponent<eng::AudioSource>();
    source->playOnCreate = false;
    RandomSound* r = o->addComponent<RandomSound>();
    r->_Clips = {eng::Asset<eng::AudioClip>(&a), eng::Asset<eng::AudioClip>(&b), eng::Asset<eng::AudioClip>(&c)};
    r->_PitchMin = 0.8f;
    r->_PitchMax = 1.2f;
    batch.commit();
    // Stops the test on a bad index before it is used to address the two vectors below.
    ASSERT_TRUE(r->_RandomClipIndex >= 0 && r->_RandomClipIndex < 3);
    ++seen[static_cast<size_t>(r->_RandomClipIndex)];
    EXPECT_EQ(source->clip.get(), r->_Clips[static_cast<size_t>(r->_RandomClipIndex)].get());
    EXPECT_GE(source->pitch, 0.8f);
    EXPECT_LE(source->pitch, 1.2f);
    runtime().destroyNow(o);
  }
  for (int n : seen) EXPECT_GT(n, 0);  // every clip can come up

  eng::CreationBatch batch(runtime());
  eng::Object* played = batch.createObject("Played");
  eng::AudioSource* source = played->addComponent<eng::AudioSource>();
  // With automatic start off, a playing source can only have been started by the component.
  // Looping keeps a short clip from ending before the check.
  source->playOnCreate = false;
  source->loop = true;
  RandomSound* r = played->addComponent<RandomSound>();
  r->_Clips = {eng::Asset<eng::AudioClip>(&a)};
  batch.commit();
  step();
  EXPECT_TRUE(source->isPlaying());

  // No batch and no clips: creation with an empty list has nothing to draw from and must leave the
  // source without a clip.
  eng::Object* empty = runtime().createObject("Empty");
  eng::AudioSource* quiet = empty->addComponent<eng::AudioSource>();
  quiet->playOnCreate = false;
  empty->addComponent<RandomSound>();
  EXPECT_EQ(quiet->clip.get(), nullptr);
}

}  // namespace
}  // namespace game
