// Sandbox weather: the time of day and weather levels applied to the sun, sky, ambient light, fog, the
// effects around the strategy camera, the material colours, the music, the backdrop and the four labels;
// the buttons that step them; and the shipped sandbox map's weather content.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_types.hpp"
#include "core/material_color_manager.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/base/log.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/localization_text.hpp"
#include "frontend/music_manager.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/sandbox_weather_manager.hpp"
#include "tests/core/hub_fixture.hpp"
#include "tests/support/shared_data_folder.hpp"

namespace game {
namespace {

using SV = SavedValues;
using TimeOfDay = MaterialColorManager::TimeOfDay;

// The grey start colour equals none of the colours the tests expect, so a ground material that
// later shows one of them must have been written to.
std::shared_ptr<eng::Material> material(const std::string& name) {
  auto m = std::make_shared<eng::Material>();
  m->setName(name);
  m->setColor("_Color", {0.5f, 0.5f, 0.5f, 1});
  return m;
}

// A sandbox scene's weather pieces around the hub: the sun (the first light) and a lamp, the colour set,
// the music player, stars, four effects per kind, the backdrop, the labels, the day-time words and the
// sandbox controller with its enemy start-command label.
class WeatherWorld : public testing_hub::HubWorld {
 public:
  // Members rather than locals of the set-up callback, because the music player is handed their
  // addresses and the tests compare against them long after the callback has returned.
  eng::AudioClip day, night;
  // The order is day, night, evening, morning, matching the values 0 to 3 of _LevelDayTime. The
  // skies, lights, ambients and localized words all share it, so one index picks the matching
  // piece from each list.
  std::shared_ptr<eng::Material> skies[4] = {material("Day"), material("Night"), material("Evening"),
                                             material("Morning")};
  std::shared_ptr<eng::Material> ground = material("Ground");
  SandboxWeatherManager* weather = nullptr;
  MaterialColorManager* colors = nullptr;
  MusicManager* music = nullptr;
  eng::Light* sun = nullptr;
  eng::SpriteRenderer* backdrop = nullptr;
  eng::UiText* enemyLabel = nullptr;
  // All four colours differ, so a light taken from the wrong index fails the comparison.
  const eng::Color lights[4] = {{1, 0.9f, 0.8f, 1}, {0.3f, 0.4f, 0.6f, 1}, {1, 0.6f, 0.4f, 1}, {1, 0.85f, 0.7f, 1}};
  const eng::Color ambients[4] = {{0.6f, 0.6f, 0.6f, 1}, {0.1f, 0.1f, 0.2f, 1}, {0.5f, 0.4f, 0.3f, 1},
                                  {0.55f, 0.55f, 0.5f, 1}};

  // The pieces are made inside a callback the hub scene runs, so the pointer members stay null
  // until that scene is built. They are filled by the time the constructor returns. With withMusic
  // false, music stays null and the scene has no player at all.
  explicit WeatherWorld(bool withMusic = true) {
    testing_hub::HubOptions options;
    using Objects = std::map<std::string, eng::Ref<eng::Object>>;
    options.extra = [this, withMusic](eng::CreationBatch& batch, Objects& objects) {
      // Also enters the object in the hub's name map. Names must be unique within the scene, since
      // a second object with the same name would replace the first entry.
      auto make = [&](const std::string& name, bool active = true, eng::Object* parent = nullptr) {
        eng::Object* o = batch.createObject(name, parent);
        o->setActive(active);
        objects[name] = o;
        return o;
      };
      // The sun is made before the lamp, and the manager's _DirectionalLight is left unset below,
      // so a test can check that the manager finds the first light by itself.
      sun = make("Sun")->addComponent<eng::Light>();
      make("Lamp")->addComponent<eng::Light>()->type = eng::LightType::Point;
      colors = make("Colors")->addComponent<MaterialColorManager>();
      MaterialColorManager::MaterialColorEntry e;
      e.material = ground;
      // The red channel tells the four times apart: 0 morning, 1 day, 2 evening, 3 night.
      e.morningColor = {0, 0, 0, 1};
      e.dayColor = {1, 0, 0, 1};
      e.eveningColor = {2, 0, 0, 1};
      e.nightColor = {3, 0, 0, 1};
      colors->materialColorEntries = {e};
      if (withMusic) {
        music = make("Music")->addComponent<MusicManager>();
        music->_DayMusic = eng::Asset<eng::AudioClip>(&day);
        music->_NightMusic = eng::Asset<eng::AudioClip>(&night);
      }
      backdrop = make("Backdrop")->addComponent<eng::SpriteRenderer>();
      // The alpha 0.9 is neither of the two expected results, 1 and 0.56, and the three other
      // channels differ, so both a missing write and a disturbed colour show.
      backdrop->color = {0.2f, 0.4f, 0.6f, 0.9f};

      // The words sit under an inactive parent, so the labels have to be filled from components
      // that are not active in the scene.
      eng::Object* words = make("Words", false);
      auto word = [&](const std::string& english, const std::string& german) {
        auto* w = make(english, true, words)->addComponent<LocalizationText>();
        w->_EnglishText = english;
        w->_GermanText = german;
        return eng::Ref<LocalizationText>(w);
      };

      weather = make("Weather")->addComponent<SandboxWeatherManager>();
      weather->_DirectionalAfternoonColor = lights[0];
      weather->_AmbientAfternoonColor = ambients[0];
      weather->_DirectionalNightColor = lights[1];
      weather->_AmbientNightColor = ambients[1];
      weather->_DirectionalEveningColor = lights[2];
      weather->_AmbientEveningColor = ambients[2];
      weather->_DirectionalMorningColor = lights[3];
      weather->_AmbientMorningColor = ambients[3];
      weather->_DaySkybox = skies[0];
      weather->_NightSkybox = skies[1];
      weather->_EveningSkybox = skies[2];
      weather->_MorningSkybox = skies[3];
      weather->_DayTimeText = make("Day Time Label")->addComponent<eng::UiText>();
      weather->_RainText = make("Rain Label")->addComponent<eng::UiText>();
      weather->_FogText = make("Fog Label")->addComponent<eng::UiText>();
      weather->_SnowText = make("Snow Label")->addComponent<eng::UiText>();
      weather->_DayTimeLocalizedWords = {word("Day", "Tag"), word("Night", "Nacht"), word("Evening", "Abend"),
                                         word("Morning", "Morgen")};
      // Each list is filled in number order, so level n belongs to element n - 1. Number 3 alone
      // begins active, which gives start-up something to hide. The first letter of the kind picks
      // the list.
      for (const char* kind : {"Rain", "Fog", "Snow"})
        for (int i = 1; i <= 4; ++i) {
          eng::Ref<eng::Object> o = make(std::string(kind) + " " + std::to_string(i), i == 3);
          (kind[0] == 'R' ? weather->_RtsCamRains : kind[0] == 'F' ? weather->_RtsCamFogs : weather->_RtsCamSnow)
              .push_back(o);
        }
      // Begins shown, so a day scene has to hide it.
      weather->_StarsObject = make("Stars");
      weather->_FpsRainPrefab = make("FpsRain", false);
      weather->_FpsFogPrefab = make("FpsFog", false);
      weather->_FpsSnowPrefab = make("FpsSnow", false);
      weather->_MaterialColorManager = colors;
      weather->_OmahaSpriteRenderer = backdrop;

      auto* sandbox = make("Sandbox")->addComponent<SandboxController>();
      sandbox->_IsMenu = true;  // no camera, no finger tracking: only the label is wanted here
      sandbox->_SandboxWeatherManager = weather;
      enemyLabel = make("Enemy Label")->addComponent<eng::UiText>();
      sandbox->_EnemyAiLevelText = enemyLabel;
      // Index 0 is Defend and index 1 Attack, the values of _EnemyAIstartCommand.
      sandbox->_EnemyAiLocalizationTexts = {word("Defend", "Verteidigen"), word("Attack", "Angreifen")};
      objects["GameController"]->getComponent<GameController>()->_SandboxController = sandbox;
    };
    addHubScene("Scene_Sandbox", options);
    start("Scene_Sandbox");
    // One frame puts start-up behind the tests, so what they set afterwards is not overwritten by
    // it.
    step();
  }

  eng::SceneLook& look() { return eng::RenderSystem::of(runtime()).look(); }
  // Returns the names of all visible effects of a kind in number order, so a leftover from an
  // earlier level appears as an extra entry instead of going unnoticed.
  std::vector<std::string> shownOf(const char* kind) const {
    std::vector<std::string> out;
    for (int i = 1; i <= 4; ++i)
      if (const std::string name = std::string(kind) + " " + std::to_string(i); shown(name)) out.push_back(name);
    return out;
  }
  const std::string& label(const char* name) const { return component<eng::UiText>(name)->text; }
};

// Each row gets a fresh world. The outputs are first set to marker values, then SetScene runs once
// and each output is compared, so a value that was never written is told apart from one that was
// written correctly.
TEST(SandboxWeather, EachTimeOfDaySetsSkyLightAmbientFogStarsMaterialsMusicAndBackdrop) {
  struct Case {
    int dayTime;
    int look;  // index into the sky, light and ambient lists; -1: left as it was
    bool stars;
    TimeOfDay time;
    bool nightMusic;
    float backdropAlpha;
    const char* word;  // the day-time label; "" left as it was
  };
  // The last two rows lie just outside 0 to 3. They expect the sky, light, ambient and word to be
  // left alone, and list Evening only because the loop sets that time on the colour set
  // beforehand.
  const Case cases[] = {
      {0, 0, false, TimeOfDay::Day, false, 1, "Day"},  // day is the material set's Day (1), not its Morning (0)
      {1, 1, true, TimeOfDay::Night, true, 0.56f, "Night"},
      {2, 2, false, TimeOfDay::Evening, false, 1, "Evening"},
      {3, 3, false, TimeOfDay::Morning, false, 1, "Morning"},
      {4, -1, false, TimeOfDay::Evening, false, 1, ""},
      {-1, -1, false, TimeOfDay::Evening, false, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dayTime);
    WeatherWorld w;
    // What a value outside the day times must leave alone.
    const eng::Color heldColor{0.7f, 0.1f, 0.7f, 1};
    w.look().sky = nullptr;
    w.look().ambient = heldColor;
    w.look().fog.color = heldColor;
    w.sun->color = heldColor;
    w.colors->SetTimeOfDay(TimeOfDay::Evening);
    w.component<eng::UiText>("Day Time Label")->text = "held";
    // Fog starts off, linear and dense, so the on flag, the squared mode and the density 0.00035
    // checked below can only come from SetScene. Those three are expected even for a day time out
    // of range; only the colour then stays held.
    w.look().fog = eng::Fog{false, eng::FogMode::Linear, heldColor, 0.5f, 0, 300};
    SV::_LevelDayTime = c.dayTime;
    SV::_EnemyAIstartCommand = 1;
    {
      // The capture covers the SetScene call alone, so lines logged while the world was being
      // built do not count.
      eng::LogCapture log;
      w.weather->SetScene();
      EXPECT_TRUE(log.lines().empty()) << "nothing fails or complains on any value";
    }

    EXPECT_EQ(w.weather->_DirectionalLight.get(), w.sun) << "the scene's first light";
    EXPECT_EQ(w.look().sky, c.look < 0 ? nullptr : w.skies[c.look]);
    EXPECT_EQ(w.sun->color, c.look < 0 ? heldColor : w.lights[c.look]);
    EXPECT_EQ(w.look().ambient, c.look < 0 ? heldColor : w.ambients[c.look]);
    EXPECT_TRUE(w.look().fog.on);
    EXPECT_EQ(w.look().fog.mode, eng::FogMode::ExponentialSquared);
    EXPECT_EQ(w.look().fog.color, c.look < 0 ? heldColor : w.lights[c.look]) << "the fog takes the light's colour";
    EXPECT_EQ(w.look().fog.density, 0.00035f);
    EXPECT_EQ(w.shown("Stars"), c.stars);
    EXPECT_EQ(w.colors->currentTimeOfDay, c.time);
    // Checks the mapping between two numberings. Day time 1, for example, is Night, whose entry
    // has red 3, so passing the saved value straight through as an index would give another
    // colour.
    EXPECT_EQ(w.ground->color("_Color"), w.colors->materialColorEntries[0].colorOf(c.time));
    // Compared by address, since both clips are default-made and differ in nothing else.
    EXPECT_EQ(w.music->_CombatMusic.get(), c.nightMusic ? &w.night : &w.day);
    EXPECT_EQ(w.backdrop->color, eng::Color(0.2f, 0.4f, 0.6f, c.backdropAlpha)) << "only the alpha changes";
    // An empty word marks a row whose label must still read the held text.
    EXPECT_EQ(w.label("Day Time Label"), *c.word ? std::string(c.word) : std::string("held"));
    EXPECT_EQ(w.enemyLabel->text, "Attack") << "the enemy start command's label is refreshed too";
  }

  // Without a music player, a backdrop or a colour set the rest still applies; the words follow the language.
  WeatherWorld quiet(false);
  // Start-up has already run with both references set; clearing them now makes this SetScene call
  // the one that has to cope without them.
  quiet.weather->_OmahaSpriteRenderer = nullptr;
  quiet.weather->_MaterialColorManager = nullptr;
  SV::_LevelDayTime = 2;
  SV::_Language = 2;  // German
  quiet.weather->SetScene();
  EXPECT_EQ(quiet.look().sky, quiet.skies[2]);
  EXPECT_EQ(quiet.label("Day Time Label"), "Abend");
}

// One world goes through all the levels, so every step must also hide the effect the previous
// level showed. The levels run from -1 to 5 to cover one value beyond each end.
TEST(SandboxWeather, LevelsShowTheirOwnEffectAndLabelWhileTheFogStaysThin) {
  // Indexed by level, each step being worth 25 %.
  const char* const texts[] = {"0 %", "25 %", "50 %", "75 %", "100 %"};
  WeatherWorld w;
  for (int level = -1; level <= 5; ++level) {
    SCOPED_TRACE(level);
    SV::_LevelRain = level;
    SV::_LevelFog = level;
    SV::_LevelSnow = level;
    // Reset on every round, so that levels -1 and 5 can be seen to leave the text alone, while
    // level 0 does write its "0 %".
    for (const char* l : {"Rain Label", "Fog Label", "Snow Label"}) w.component<eng::UiText>(l)->text = "held";
    w.weather->SetScene();
    for (const char* kind : {"Rain", "Fog", "Snow"}) {
      SCOPED_TRACE(kind);
      // Level 2 expects just "Rain 2" for rain: the effects replace one another and do not add up.
      const std::vector<std::string> expected =
          level >= 1 && level <= 4 ? std::vector<std::string>{std::string(kind) + " " + std::to_string(level)}
                                   : std::vector<std::string>{};
      EXPECT_EQ(w.shownOf(kind), expected) << "level 0 and values beyond the list show none";
      EXPECT_EQ(w.label((std::string(kind) + " Label").c_str()), level >= 0 && level <= 4 ? texts[level] : "held");
    }
    EXPECT_EQ(w.look().fog.density, 0.00035f);
  }
}

// The buttons are checked without any SetScene call from the test, so a press has to change the
// saved value and apply it too.
TEST(SandboxWeather, ButtonsStepRoundAndApplyAtOnce) {
  WeatherWorld w;
  EXPECT_EQ(w.label("Day Time Label"), "Day") << "applied at the start";
  EXPECT_EQ(w.shownOf("Rain"), std::vector<std::string>{}) << "start-up hides the authored effects";

  // Starting from 0, the presses give 1, 2, 3 and then wrap to 0.
  const int dayTimes[] = {1, 2, 3, 0};
  for (const int expected : dayTimes) {
    w.weather->ChangeDayTime();
    EXPECT_EQ(SV::_LevelDayTime, expected);
  }
  EXPECT_EQ(w.look().sky, w.skies[0]) << "four presses return to day";
  w.weather->ChangeDayTime();
  EXPECT_EQ(w.look().sky, w.skies[1]);
  EXPECT_EQ(w.label("Day Time Label"), "Night");

  // Pairs a button's method with the static value it steps, so the three level buttons run through
  // the same checks.
  struct Level {
    void (SandboxWeatherManager::*press)();
    int* value;
    const char* kind;
  };
  for (const Level& l : {Level{&SandboxWeatherManager::ChangeRainLevel, &SV::_LevelRain, "Rain"},
                         Level{&SandboxWeatherManager::ChangeFogLevel, &SV::_LevelFog, "Fog"},
                         Level{&SandboxWeatherManager::ChangeSnowLevel, &SV::_LevelSnow, "Snow"}}) {
    SCOPED_TRACE(l.kind);
    // Five values to a round: the fifth press goes from 4 back to 0, where no effect is shown.
    for (const int expected : {1, 2, 3, 4, 0}) {
      (w.weather->*l.press)();
      EXPECT_EQ(*l.value, expected);
      EXPECT_EQ(w.shownOf(l.kind).size(), expected == 0 ? 0u : 1u);
    }
    *l.value = 9;  // an index entry may hold anything; the next press starts over
    (w.weather->*l.press)();
    EXPECT_EQ(*l.value, 0);
  }
}

// The copies become children of the body, in the order rain, fog, snow.
TEST(SandboxWeather, FirstPersonBodiesGetOneCopyPerWeatherThatIsOn) {
  struct Case {
    int rain, fog, snow;
    std::vector<std::string> copies;
  };
  // In the first row snow at level 4 still gives a single copy: the level only decides whether
  // there is one.
  const Case cases[] = {{2, 0, 4, {"FpsRain", "FpsSnow"}}, {0, 0, 0, {}}, {1, 3, 1, {"FpsRain", "FpsFog", "FpsSnow"}}};
  for (const Case& c : cases) {
    WeatherWorld w;
    SV::_LevelRain = c.rain;
    SV::_LevelFog = c.fog;
    SV::_LevelSnow = c.snow;
    eng::Object* body = w.runtime().createObject("Body");
    // Away from the origin and turned, so a copy left at the world origin, or placed by a wrong
    // offset, fails the distance check.
    body->transform().setPose({4, 2, -7}, eng::math::euler(0, 90, 0));
    w.weather->AddFpsRainPrefabToTransform(&body->transform());
    // A null transform must be ignored, without failing and without adding copies to the body.
    w.weather->AddFpsRainPrefabToTransform(nullptr);
    std::vector<std::string> names;
    for (size_t i = 0; i < body->childCount(); ++i) {
      names.push_back(body->child(i)->name());
      EXPECT_LT(eng::math::distance(body->child(i)->transform().position(), body->transform().position()), 1e-4f);
    }
    EXPECT_EQ(names, c.copies);
  }
}

// The shipped map: its weather is wired, the sun is the first light, and the values apply when it opens.
TEST(SandboxWeatherContent, TheSandboxMapCarriesFourOfEachAndAppliesTheHeldWeather) {
  // The saved values are static and outlive any app, so they are reset before the test as well as
  // after it.
  SV::restoreStartValues();
  registerGameTypes();
  eng::AppConfig cfg = testing::sandboxSceneConfig();
  // Set before the app starts, so the map's own start-up has to pick them up; the test never calls
  // SetScene.
  SV::_LevelDayTime = 1;
  SV::_LevelSnow = 2;
  auto app = std::make_unique<eng::App>(cfg);
  ASSERT_TRUE(app->start());
  app->run(2);
  const SandboxController* sandbox = GameController::_I->SandboxController();
  ASSERT_NE(sandbox, nullptr);
  const SandboxWeatherManager* weather = sandbox->_SandboxWeatherManager.get();
  ASSERT_NE(weather, nullptr);
  EXPECT_EQ(weather->_RtsCamRains.size(), 4u);
  EXPECT_EQ(weather->_RtsCamFogs.size(), 4u);
  EXPECT_EQ(weather->_RtsCamSnow.size(), 4u);
  EXPECT_EQ(weather->_DayTimeLocalizedWords.size(), 4u);
  for (const auto& w : weather->_DayTimeLocalizedWords) EXPECT_TRUE(w);
  EXPECT_TRUE(weather->_FpsRainPrefab && weather->_FpsFogPrefab && weather->_FpsSnowPrefab);
  EXPECT_TRUE(weather->_DaySkybox && weather->_NightSkybox && weather->_EveningSkybox && weather->_MorningSkybox);
  EXPECT_TRUE(weather->_MaterialColorManager && weather->_OmahaSpriteRenderer && weather->_StarsObject);
  ASSERT_NE(weather->_DirectionalLight.get(), nullptr);
  EXPECT_EQ(weather->_DirectionalLight->name(), "Directional Light");
  // Reads the object's own flag, which does not depend on whether its parents are active.
  EXPECT_TRUE(weather->_StarsObject->activeSelf());
  // Snow level 2 is element 1, and its label reads 2 x 25 = 50 %.
  EXPECT_TRUE(weather->_RtsCamSnow[1]->activeSelf());
  EXPECT_EQ(weather->_DayTimeText->text, "Night");
  EXPECT_EQ(weather->_SnowText->text, "50 %");
  EXPECT_EQ(weather->_RainText->text, "0 %");
  EXPECT_EQ(weather->_DirectionalLight->color, weather->_DirectionalNightColor);
  // The app goes first, so anything its shutdown writes to the saved values is reset as well.
  app.reset();
  SV::restoreStartValues();
}

}  // namespace
}  // namespace game
