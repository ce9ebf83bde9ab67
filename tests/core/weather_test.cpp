// Weather, time of day and water: the level's weather set-up, the material colour set, the weather-level
// objects, the first-person effects and the water helpers, on a fixed step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/core/sample_scene.hpp"
#include "core/animation_water.hpp"
#include "core/game_controller.hpp"
#include "core/level_setup.hpp"
#include "core/level_weather_manager.hpp"
#include "core/material_color_manager.hpp"
#include "core/material_switcher.hpp"
#include "core/rain_template_activator.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/saved_values.hpp"
#include "core/snowy_map_material.hpp"
#include "core/water_check.hpp"
#include "core/water_tiling_from_scale.hpp"
#include "engine/app/app.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/base/log.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "frontend/music_manager.hpp"

namespace game {
// Declared here by hand; the sample battle fixture calls both before it starts its app.
void registerCoreTypes();
void registerFrontendTypes();

namespace {

using SV = SavedValues;
using TimeOfDay = MaterialColorManager::TimeOfDay;
// A power of two, so frame times are exact in binary: n frames make n/64 s without drift, and
// tests can stop exactly one frame before a delay runs out.
constexpr float kDt = 1.0f / 64.0f;

// Compares with a tolerance of 1e-4 per coordinate, for tilings that are products of scales and so
// may miss the exact value by a rounding step.
bool near(const eng::Vec2& a, const eng::Vec2& b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f; }

// Makes a material that has just the listed colour properties, each a mid grey no test expects as
// a result. An empty list gives a material with a name and no colours, enough for the skies, which
// are compared by identity.
std::shared_ptr<eng::Material> material(const std::string& name, std::initializer_list<const char*> colors) {
  auto m = std::make_shared<eng::Material>();
  m->setName(name);
  for (const char* c : colors) m->setColor(c, {0.5f, 0.5f, 0.5f, 1});
  return m;
}

// An empty running app with a fixed step. The saved values are static and outlive any one test, so
// they are put back to their start values both before the app starts and after it is gone. A test
// must therefore set its level values after constructing a World, or the constructor wipes them.
class World {
 public:
  World() {
    SV::restoreStartValues();
    eng::AppConfig cfg;
    cfg.frameDt = kDt;
    app_ = std::make_unique<eng::App>(cfg);
    app_->start();
  }
  ~World() {
    // The app goes first, so its objects are torn down while the test's level values still stand.
    app_.reset();
    SV::restoreStartValues();
  }
  eng::Runtime& rt() { return app_->runtime(); }
  void step(int frames = 1) { app_->run(frames); }
  double time() { return rt().timeState().time; }
  eng::SceneLook& look() { return eng::RenderSystem::of(rt()).look(); }
  // Creates one object in a batch and runs setup before the commit. Components wake at the commit,
  // so fields that setup assigns after addComponent are already in place by then; the snowy map
  // test depends on this for its winter material.
  eng::Object* build(const std::string& name, const std::function<void(eng::Object&)>& setup = {},
                     eng::Object* parent = nullptr) {
    eng::CreationBatch batch(rt());
    eng::Object* o = batch.createObject(name, parent);
    if (setup) setup(*o);
    batch.commit();
    return o;
  }

 private:
  std::unique_ptr<eng::App> app_;
};

// A battle scene's weather pieces: the level set-up, the colour set, two lights, the stars, three
// intensity objects per kind, the first-person effect templates, the music player and the manager.
struct WeatherOptions {
  bool withLevelSetup = true;
  bool withMusic = true;
  bool withMissingProperty = false;  // an entry naming a property its material lacks
};

// The raw pointers and the object map refer to objects the app owns, so they hold only while the
// scene lives and nothing destroys those objects. Tests change the saved values and component
// fields first, then call setScene or step frames to see the effect.
class WeatherScene : public World {
 public:

  // The clips carry no sound data; tests tell them apart by address alone.
  eng::AudioClip day, night, epic;
  // The order follows the saved day time: 0 day, 1 night, 2 evening, 3 morning. The cases below
  // use the same number as index into this array.
  std::shared_ptr<eng::Material> skies[4] = {material("Sky_Day", {}), material("Sky_Night", {}),
                                             material("Sky_Evening", {}), material("Sky_Morning", {})};
  std::shared_ptr<eng::Material> ground = material("Ground", {"_Color"});
  std::shared_ptr<eng::Material> foliage = material("Foliage", {"_TintColor"});
  std::shared_ptr<eng::Material> glass = material("Glass", {"_Tint"});  // lacks the entry's property
  LevelSetup* setup = nullptr;
  MaterialColorManager* colors = nullptr;
  MusicManager* music = nullptr;
  LevelWeatherManager* weather = nullptr;
  eng::Light* sun = nullptr;
  // Keyed by object name, so names made through the constructor must differ, or a later object
  // would hide an earlier one.
  std::map<std::string, eng::Object*> objects;

  // Encodes the origin of a colour in its channels: red tells the entry, green the time of day (0
  // morning, 0.25 day, 0.5 evening, 0.75 night). Ground in the evening is thus (0.1, 0.5, 0), and
  // a mixed-up entry or time shows at once.
  static MaterialColorManager::MaterialColorEntry entry(std::shared_ptr<eng::Material> m, const char* property,
                                                        float base) {
    MaterialColorManager::MaterialColorEntry e;
    e.material = std::move(m);
    e.colorProperty = property;
    e.morningColor = {base, 0, 0, 1};
    e.dayColor = {base, 0.25f, 0, 1};
    e.eveningColor = {base, 0.5f, 0, 1};
    e.nightColor = {base, 0.75f, 0, 1};
    return e;
  }

  explicit WeatherScene(WeatherOptions options = {}) {
    // One batch for the whole scene: all references between the pieces are filled in before the
    // commit, whatever order the objects are made in.
    eng::CreationBatch batch(rt());
    auto make = [&](const std::string& name, bool active = true) {
      eng::Object* o = batch.createObject(name);
      o->setActive(active);
      objects[name] = o;
      return o;
    };
    if (options.withLevelSetup) setup = make("LevelSetup")->addComponent<LevelSetup>();
    colors = make("Colors")->addComponent<MaterialColorManager>();
    // The last entry stays empty, with no material, so each run over the set also has to pass over
    // it.
    colors->materialColorEntries = {entry(ground, "_Color", 0.1f), entry(foliage, "_TintColor", 0.3f),
                                    MaterialColorManager::MaterialColorEntry{}};
    // Goes in between ground and foliage, so that foliage only gets its colour if the loop carries
    // on past the faulty entry.
    if (options.withMissingProperty)
      colors->materialColorEntries.insert(colors->materialColorEntries.begin() + 1, entry(glass, "_Color", 0.2f));
    // Made before the sun and switched off, while the lamp comes after it: the manager has to pass
    // over the first light and still settle on the sun.
    make("Off Light", false)->addComponent<eng::Light>();
    sun = make("Sun")->addComponent<eng::Light>();
    make("Lamp")->addComponent<eng::Light>()->type = eng::LightType::Point;
    if (options.withMusic) {
      music = make("Music")->addComponent<MusicManager>();
      music->_DayMusic = eng::Asset<eng::AudioClip>(&day);
      music->_NightMusic = eng::Asset<eng::AudioClip>(&night);
      music->_EpicLevelMusic = eng::Asset<eng::AudioClip>(&epic);
    }
    weather = make("Weather")->addComponent<LevelWeatherManager>();
    weather->_AmbientAfternoonColor = {0.9f, 0.9f, 0.9f, 1};
    weather->_AmbientNightColor = {0.1f, 0.1f, 0.2f, 1};
    weather->_AmbientEveningColor = {0.6f, 0.4f, 0.3f, 1};
    weather->_AmbientMorningColor = {0.7f, 0.7f, 0.6f, 1};
    weather->_DaySkybox = skies[0];
    weather->_NightSkybox = skies[1];
    weather->_EveningSkybox = skies[2];
    weather->_MorningSkybox = skies[3];
    weather->_StarsObject = make("Stars");
    // Only the middle object of each kind starts switched on, so a level of 1 or 3 needs one
    // object switched on and another switched off. The first letter of the kind picks the list,
    // and the lists are filled in level order, level 1 at index 0.
    for (const char* kind : {"Rain", "Fog", "Snow"})
      for (int i = 1; i <= 3; ++i) {
        eng::Ref<eng::Object> o = make(std::string(kind) + " " + std::to_string(i), i == 2);
        (kind[0] == 'R' ? weather->_RtsCamRains : kind[0] == 'F' ? weather->_RtsCamFogs : weather->_RtsCamSnows)
            .push_back(o);
      }
    weather->_FpsRainTemplate = make("FpsRain", false);
    weather->_FpsFogTemplate = make("FpsFog", false);
    weather->_FpsSnowTemplate = make("FpsSnow", false);
    weather->_MaterialColorManager = colors;
    batch.commit();
  }

  bool shown(const std::string& name) const { return objects.at(name)->activeSelf(); }
  // Lists the active objects of one kind in level order, so a single comparison catches both a
  // missing object and one that should be off.
  std::vector<std::string> shownOf(const char* kind) const {
    std::vector<std::string> out;
    for (int i = 1; i <= 3; ++i)
      if (shown(std::string(kind) + " " + std::to_string(i))) out.push_back(std::string(kind) + " " + std::to_string(i));
    return out;
  }
  // The sandbox or the level set-up call this right after the level's weather is copied.
  void setScene() { weather->SetScene(); }
};

// --- LevelWeatherManager.SetScene ------------------------------------------------------------------------

TEST(LevelWeather, TimeOfDaySetsSkyAmbientStarsMaterialsAndMusic) {
  // One row per saved day time, with the results expected after SetScene. An epic level changes
  // only the track. Day time 7 matches no sky: sky and ambient stay, the stars go off, the colours
  // stay at Day and the day track plays.
  struct Case {
    int dayTime;
    bool epic;
    int sky;  // index into skies, -1: left as it was
    bool stars;
    TimeOfDay time;
    const char* track;
  };
  const Case cases[] = {
      {0, false, 0, false, TimeOfDay::Day, "day"},  // Afternoon counts as Day (1), not Morning (0)
      {1, false, 1, true, TimeOfDay::Night, "night"},
      {2, false, 2, false, TimeOfDay::Evening, "day"},
      {3, false, 3, false, TimeOfDay::Morning, "day"},
      {1, true, 1, true, TimeOfDay::Night, "epic"},
      {0, true, 0, false, TimeOfDay::Day, "epic"},
      {7, false, -1, false, TimeOfDay::Day, "day"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "day time " << c.dayTime << " epic " << c.epic);
    WeatherScene s;
    // Has to follow the scene's construction, which resets the saved values.
    SV::_LevelDayTime = c.dayTime;
    s.setup->_IsEpicLevel = c.epic;
    // Taken before anything runs, because the unknown day time is expected to leave exactly this
    // colour.
    const eng::Color authoredAmbient = s.look().ambient;
    s.step();  // the colour set applies its Day colours at start
    EXPECT_EQ(s.ground->color("_Color"), eng::Color(0.1f, 0.25f, 0, 1));

    const std::map<std::string, const eng::AudioClip*> tracks = {{"day", &s.day}, {"night", &s.night}, {"epic", &s.epic}};
    const eng::Color ambients[] = {s.weather->_AmbientAfternoonColor, s.weather->_AmbientNightColor,
                                   s.weather->_AmbientEveningColor, s.weather->_AmbientMorningColor};
    // Called twice with the same expectations: right after SetScene, and again after the manager's
    // delayed run has repaired what the test spoils in between.
    auto check = [&] {
      EXPECT_EQ(s.look().sky.get(), c.sky < 0 ? nullptr : s.skies[c.sky].get());
      EXPECT_EQ(s.look().ambient, c.sky < 0 ? authoredAmbient : ambients[c.sky]);
      EXPECT_EQ(s.shown("Stars"), c.stars);
      EXPECT_EQ(s.colors->currentTimeOfDay, c.time);
      // Night, for example, gives green 0.75, so ground must read (0.1, 0.75, 0).
      EXPECT_EQ(s.ground->color("_Color"), WeatherScene::entry(s.ground, "_Color", 0.1f).colorOf(c.time));
      EXPECT_EQ(s.music->_CombatMusic.get(), tracks.at(c.track));
      EXPECT_EQ(s.weather->_DirectionalLight.get(), s.sun) << "the first light of the scene that is on";
    };
    s.setScene();
    check();

    // 0.1 s after the manager's start it runs again with the same values.
    if (c.sky >= 0) {
      // Spoils the results so that only a second run can bring them back. For the unknown day time
      // sky, ambient and colours are left alone, since that run would not restore the sky or
      // ambient.
      s.look().sky = nullptr;
      s.look().ambient = {1, 0, 1, 1};
      // Picks a time that differs from the expected one in every case: Morning when Evening is
      // expected, Evening otherwise.
      s.colors->SetTimeOfDay(c.time == TimeOfDay::Evening ? TimeOfDay::Morning : TimeOfDay::Evening);
    }
    s.weather->_StarsObject->setActive(!c.stars);
    s.music->_CombatMusic = nullptr;
    // The manager starts in the first frame, at 1/64 s. With a delay of 0.1 s the second run is
    // due at 0.115625 s: the loop stops at 7/64 = 0.109375, where the track must still be null,
    // and the next frame, at 0.125, is the first one past it.
    const double due = kDt + LevelWeatherManager::kLateStartDelay;
    while (s.time() + kDt < due) s.step();
    EXPECT_EQ(s.music->_CombatMusic.get(), nullptr) << "not yet";
    s.step();
    check();
  }
}

TEST(LevelWeather, RenderFogAndImpostorTintComeFromTheLevelSetup) {
  struct Case {
    float density;
    bool fogOn;
  };
  // Only a density above zero turns the fog on; zero and a negative value both turn it off.
  for (const Case c : {Case{0.002f, true}, Case{0, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.density);
    WeatherScene s;
    SV::_LevelFog = 3;
    s.setup->_FogDensity = c.density;
    s.setup->_FogColor = {0.2f, 0.3f, 0.4f, 1};
    // Starts with linear fog switched on, so that switching it off, and changing its mode, colour
    // and density, are all visible changes.
    s.look().fog = eng::Fog{true, eng::FogMode::Linear, {1, 1, 1, 1}, 0.5f, 0, 300};
    s.setScene();
    EXPECT_EQ(s.look().fog.on, c.fogOn);
    if (c.fogOn) {
      EXPECT_EQ(s.look().fog.mode, eng::FogMode::ExponentialSquared);
      EXPECT_EQ(s.look().fog.color, s.setup->_FogColor);
      EXPECT_EQ(s.look().fog.density, c.density);
    }
    EXPECT_EQ(s.shownOf("Fog"), std::vector<std::string>{"Fog 3"}) << "the fog objects follow the level, not the density";
  }

  // The impostor override recolours every entry of the set, after the time of day's colours.
  WeatherScene s;
  // Night alone would give ground (0.1, 0.75, 0); seeing the override colour instead shows that it
  // is applied last. The recorded time of day stays Night, because the override touches colours
  // only.
  SV::_LevelDayTime = 1;
  s.setup->_OverrideImpostorColor = true;
  s.setup->_ImpostorActualOverrideColor = {0.3f, 0.6f, 0.9f, 1};
  eng::LogCapture log;
  s.setScene();
  EXPECT_TRUE(log.contains(eng::LogLevel::Info, "Color impostoru se v tomhle levelu overriduje "));
  EXPECT_EQ(s.ground->color("_Color"), s.setup->_ImpostorActualOverrideColor);
  EXPECT_EQ(s.foliage->color("_TintColor"), s.setup->_ImpostorActualOverrideColor);
  EXPECT_EQ(s.colors->currentTimeOfDay, TimeOfDay::Night);
}

TEST(LevelWeather, WithoutLevelSetupOrMusicTheRestStillApplies) {
  // The music and colours still have to follow the day time when there is no level set-up to ask
  // whether the level is epic.
  WeatherScene s({.withLevelSetup = false});
  SV::_LevelDayTime = 1;
  s.look().fog.on = true;
  s.step();
  s.setScene();
  EXPECT_TRUE(s.look().fog.on) << "no level set-up: the fog stays as the scene has it";
  EXPECT_EQ(s.music->_CombatMusic.get(), &s.night);
  EXPECT_TRUE(s.shown("Stars"));

  WeatherScene quiet({.withMusic = false});
  // Set a second time because constructing the quiet scene has just restored the start values,
  // although the first scene is still alive.
  SV::_LevelDayTime = 2;
  quiet.setScene();
  EXPECT_EQ(quiet.look().sky, quiet.skies[2]);
}

TEST(LevelWeather, OnlyTheLevelsIntensityObjectShows) {
  for (int level = 0; level <= 4; ++level) {
    SCOPED_TRACE(level);
    WeatherScene s;
    SV::_LevelRain = level;
    // Shifts fog and snow against rain so the three levels always differ and a mixed-up value
    // shows. With level 3, rain is 3, fog 4 and snow 0, so Rain 3 is the one object left on.
    SV::_LevelFog = (level + 1) % 5;
    SV::_LevelSnow = (level + 2) % 5;
    s.setScene();
    // Only levels 1 to 3 have an object; 0 means no such weather and 4 lies past the end of the
    // list, and both must leave the whole kind switched off.
    auto expected = [](const char* kind, int l) {
      return l >= 1 && l <= 3 ? std::vector<std::string>{std::string(kind) + " " + std::to_string(l)}
                              : std::vector<std::string>{};
    };
    EXPECT_EQ(s.shownOf("Rain"), expected("Rain", SV::_LevelRain));
    EXPECT_EQ(s.shownOf("Fog"), expected("Fog", SV::_LevelFog));
    EXPECT_EQ(s.shownOf("Snow"), expected("Snow", SV::_LevelSnow));
  }
}

// A level above zero gives exactly one copy per kind whatever its strength: rain 3 still adds a
// single FpsRain. Neither SetScene nor a frame runs first, so the copies depend on the saved
// levels alone.
TEST(LevelWeather, FirstPersonViewsGetCopiesOnlyOfTheLevelsWeather) {
  struct Case {
    int rain, fog, snow;
    std::vector<std::string> copies;
  };
  const Case cases[] = {
      {0, 0, 0, {}},
      {1, 0, 2, {"FpsRain", "FpsSnow"}},
      {3, 3, 3, {"FpsRain", "FpsFog", "FpsSnow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rain << c.fog << c.snow);
    WeatherScene s;
    SV::_LevelRain = c.rain;
    SV::_LevelFog = c.fog;
    SV::_LevelSnow = c.snow;
    eng::Object* body = s.build("Body");
    // A pose away from the origin and turned, so that a copy left at the template's own place or
    // rotation would fail the checks below.
    body->transform().setPose({4, 2, -7}, eng::math::euler(0, 90, 0));
    s.weather->AddFpsRainTemplateToTransform(&body->transform());
    // A null transform must be ignored: it neither fails nor adds a child, which the name list
    // below would show.
    s.weather->AddFpsRainTemplateToTransform(nullptr);
    std::vector<std::string> names;
    for (size_t i = 0; i < body->childCount(); ++i) {
      const eng::Transform& t = body->child(i)->transform();
      names.push_back(body->child(i)->name());
      EXPECT_LT(eng::math::distance(t.position(), body->transform().position()), 1e-4f);
      EXPECT_LT(eng::math::angle(t.rotation(), body->transform().rotation()), 1e-2f);
    }
    // The order counts too: rain, then fog, then snow.
    EXPECT_EQ(names, c.copies);
  }
}

// --- RainTemplateActivator -------------------------------------------------------------------------------

TEST(RainTemplateActivator, KeepsItsLevelsEntryAndDestroysTheOthers) {
  // The kept index is the level minus one. With snow set, level 2 keeps index 1; with fog set,
  // level 3 keeps index 2. When both flags are set fog wins, so index 2 is kept and not 1.
  struct Case {
    bool fog, snow;
    int kept;  // 0-based entry, -1: none
  };
  // Rain 1, fog 3, snow 2: each flag reads its own level; levels 0 and beyond the list keep nothing.
  const Case cases[] = {{false, true, 1}, {true, false, 2}, {false, false, 0}, {true, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fog " << c.fog << " snow " << c.snow);
    World w;
    SV::_LevelRain = 1;
    SV::_LevelFog = 3;
    SV::_LevelSnow = 2;
    // A Ref turns false once its object is destroyed, which is how the loop below tells kept
    // entries from removed ones; a raw pointer could not be tested that way.
    std::vector<eng::Ref<eng::Object>> entries;
    for (int i = 0; i < 3; ++i) {
      entries.emplace_back(w.rt().createObject("Level " + std::to_string(i + 1)));
      // Only the first entry starts active, so when index 1 or 2 is kept, the activator must also
      // have switched it on.
      entries.back()->setActive(i == 0);
    }
    auto* activator = w.rt().createObject("Weather")->addComponent<RainTemplateActivator>();
    activator->_IsFog = c.fog;
    activator->_IsSnow = c.snow;
    activator->_RainLevelTemplates = entries;
    w.step();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(static_cast<bool>(entries[static_cast<size_t>(i)]), i == c.kept);
      if (i == c.kept) {
        EXPECT_TRUE(entries[static_cast<size_t>(i)]->activeSelf());
      }
    }
  }
  // With three entries, level 0 would mean index -1 and level 4 index 3. Neither exists, so all
  // three entries must go.
  for (const int level : {0, 4}) {
    World w;
    SV::_LevelRain = level;
    auto* activator = w.rt().createObject("Rain")->addComponent<RainTemplateActivator>();
    std::vector<eng::Ref<eng::Object>> entries;
    for (int i = 0; i < 3; ++i) entries.emplace_back(w.rt().createObject("Level"));
    activator->_RainLevelTemplates = entries;
    w.step();
    for (const auto& e : entries) EXPECT_FALSE(e) << "level " << level;
  }
}

// --- MaterialColorManager --------------------------------------------------------------------------------

TEST(MaterialColorManager, SkipsAnEntryWithoutThePropertyAndAppliesTheRest) {
  // The order is ground, glass, foliage, then the empty entry; glass has _Tint but not the _Color
  // its entry names.
  WeatherScene s({.withMissingProperty = true});
  eng::LogCapture log;
  s.colors->SetTimeOfDay(TimeOfDay::Evening);
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "Material 'Glass' nem? shaderovou property '_Color'."));
  // Also shows that the empty entry is passed over without a message of its own.
  EXPECT_EQ(log.lines().size(), 1u) << "one warning, for the one entry";
  EXPECT_FALSE(s.glass->hasProperty("_Color")) << "a missing property is not made";
  EXPECT_EQ(s.ground->color("_Color"), eng::Color(0.1f, 0.5f, 0, 1));
  EXPECT_EQ(s.foliage->color("_TintColor"), eng::Color(0.3f, 0.5f, 0, 1));

  log.clear();
  // The override walks the same set, so it has to skip glass with one warning and still reach
  // foliage behind it.
  s.colors->OverrideColor({1, 0, 0, 1});
  EXPECT_EQ(log.count("Material 'Glass' nem? shaderovou property '_Color'."), 1);
  EXPECT_EQ(s.foliage->color("_TintColor"), eng::Color(1, 0, 0, 1));
}

// --- Water -----------------------------------------------------------------------------------------------

std::shared_ptr<eng::Material> waterMaterial() {
  auto m = std::make_shared<eng::Material>("Water");
  m->setName("Water");
  for (const char* p : {"_MainTex", "_SpecTex", "_BumpMap", "_Cube"}) m->setTextureScale(p, {1, 1});
  return m;
}

TEST(AnimationWater, OffsetsFollowTimeOnTheFlaggedProperties) {
  World w;
  auto shared = waterMaterial();
  eng::MeshRenderer* renderer = nullptr;
  w.build("Water", [&](eng::Object& o) {
    renderer = o.addComponent<eng::MeshRenderer>();
    renderer->setSharedMaterial(shared);
    auto* water = o.addComponent<AnimationWater>();
    // The two speeds differ in size and sign, so swapped coordinates cannot pass unnoticed.
    water->scrollSpeedY = 0.5f;
    water->scrollSpeedX = -0.25f;
    water->_IsMainTex = true;
    water->_IsCube = true;
  });
  // 64 frames make one second, and at t = 1 the flagged offsets are (0.5, -0.25).
  w.step(64);
  const float t = static_cast<float>(w.time());
  // The renderer's own instance of the material, separate from the shared one; the scroll must
  // land here and leave the shared material at (0, 0).
  const eng::Material* own = renderer->material();
  EXPECT_EQ(own->textureOffset("_MainTex"), eng::Vec2(t * 0.5f, t * -0.25f)) << "the Y speed drives the first coordinate";
  EXPECT_EQ(own->textureOffset("_Cube"), eng::Vec2(t * 0.5f, t * -0.25f));
  EXPECT_EQ(own->textureOffset("_SpecTex"), eng::Vec2(0, 0));
  EXPECT_EQ(own->textureOffset("_BumpMap"), eng::Vec2(0, 0));
  EXPECT_EQ(shared->textureOffset("_MainTex"), eng::Vec2(0, 0)) << "other water keeps its own scroll";
}

TEST(WaterTilingFromScale, TilingFollowsTheLossyScaleOnlyWhenItChanges) {
  struct Case {
    bool xz;
    eng::Vec2 baseMain, baseBump;
    eng::Vec3 scale;
    eng::Vec2 main, bump;
  };
  // Tiling is the absolute scale times the base tiling, per axis. In the second row |-10| * 2 = 20
  // and 4 * 0.5 = 2 for the main texture, 10 * 0.25 = 2.5 and 4 * 3 = 12 for the bump map. Without
  // the XZ flag the second axis is Y, so the last row gives |-3| = 3 rather than 4.
  const Case cases[] = {
      {true, {1, 1}, {1, 1}, {10, 1, 4}, {10, 4}, {10, 4}},
      {true, {2, 0.5f}, {0.25f, 3}, {-10, 1, 4}, {20, 2}, {2.5f, 12}},
      {false, {1, 1}, {1, 1}, {10, -3, 4}, {10, 3}, {10, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale.x << " " << c.scale.y << " " << c.scale.z);
    World w;
    auto shared = waterMaterial();
    eng::Object* parent = w.rt().createObject("Water Item");
    // The scale sits on the parent and not on the surface itself, so the component has to read it
    // through its scale source.
    parent->transform().setLocalScale(c.scale);
    WaterTilingFromScale* tiling = nullptr;
    w.build("Surface", [&](eng::Object& o) {
      o.addComponent<eng::MeshRenderer>()->setSharedMaterial(shared);
      tiling = o.addComponent<WaterTilingFromScale>();
      tiling->useXZForWater = c.xz;
      tiling->baseTilingMain = c.baseMain;
      tiling->baseTilingBump = c.baseBump;
    }, parent);
    EXPECT_EQ(tiling->scaleSource.get(), parent) << "the parent when not set";
    w.step();
    eng::Material* own = tiling->_mat.get();
    // Must stop the test here: if both were the same material, the values written below would
    // change the shared one.
    ASSERT_NE(own, shared.get());
    EXPECT_TRUE(near(own->textureScale("_MainTex"), c.main));
    EXPECT_TRUE(near(own->textureScale("_BumpMap"), c.bump));
    EXPECT_EQ(shared->textureScale("_MainTex"), eng::Vec2(1, 1));

    // The same scale again is not applied again.
    own->setTextureScale("_MainTex", {7, 7});
    parent->transform().setLocalScale(c.scale);
    w.step();
    EXPECT_EQ(own->textureScale("_MainTex"), eng::Vec2(7, 7));
    // Tiling grows in step with the scale, so doubling the scale must double the expected tiling
    // and overwrite the marker.
    parent->transform().setLocalScale(c.scale * 2.0f);
    w.step();
    EXPECT_TRUE(near(own->textureScale("_MainTex"), c.main * 2.0f));
  }

  // Without a renderer it switches itself off; without a parent its own scale counts.
  World w;
  // Added directly to a live object, so it wakes at once and has already found no renderer when
  // the next line looks.
  auto* bare = w.rt().createObject("Bare")->addComponent<WaterTilingFromScale>();
  EXPECT_FALSE(bare->enabled());
  WaterTilingFromScale* alone = nullptr;
  w.build("Alone", [&](eng::Object& o) {
    o.addComponent<eng::MeshRenderer>()->setSharedMaterial(waterMaterial());
    alone = o.addComponent<WaterTilingFromScale>();
  });
  EXPECT_EQ(alone->scaleSource.get(), &alone->object());
}

// The check hides the map's water twice: in its first frame, and again after a delay, because
// loading a sandbox may switch the water back on in between. Without a sandbox controller the
// water stays on throughout.
TEST(WaterCheck, HidesTheMapsWaterInASandboxSceneAtStartAndAgainLater) {
  for (const bool sandbox : {true, false}) {
    SCOPED_TRACE(sandbox);
    World w;
    eng::Object* mapWater = w.rt().createObject("Map Water");
    w.build("GameController", [&](eng::Object& o) {
      auto* hub = o.addComponent<GameController>();
      // Whether the hub has a sandbox controller is the only difference between the two runs.
      if (sandbox) {
        hub->_SandboxController = o.addComponent<SandboxController>();
        hub->_SandboxController->_DeactivateIfWaterPlacedOnMap = mapWater;
      }
    });
    w.build("Water Item", [](eng::Object& o) { o.addComponent<WaterCheck>(); });
    w.step();
    EXPECT_EQ(mapWater->activeSelf(), !sandbox);
    mapWater->setActive(true);  // the sandbox's load switches it back on
    while (w.time() + kDt < kDt + WaterCheck::kLateStartDelay) w.step();
    EXPECT_TRUE(mapWater->activeSelf());
    w.step();
    EXPECT_EQ(mapWater->activeSelf(), !sandbox);
  }
}

TEST(SnowyMapMaterial, SwapsOnSnowyMapsAndRemovesItself) {
  for (const bool snowy : {true, false}) {
    SCOPED_TRACE(snowy);
    World w;
    w.build("GameController", [&](eng::Object& o) { o.addComponent<GameController>()->_IsSnowyMap = snowy; });
    auto summer = material("Summer", {"_Color"});
    auto winter = material("Winter", {"_Color"});
    eng::MeshRenderer* renderer = nullptr;
    // Both components are expected to remove themselves, so they are held by Ref, which then reads
    // false.
    eng::Ref<SnowyMapMaterial> swap;
    eng::Ref<MaterialSwitcher> switcher;
    w.build("House", [&](eng::Object& o) {
      renderer = o.addComponent<eng::MeshRenderer>();
      renderer->setSharedMaterial(summer);
      swap = o.addComponent<SnowyMapMaterial>();
      swap->_SnowyMapMaterial = winter;
      switcher = o.addComponent<MaterialSwitcher>();
    });
    // Checked before any frame runs: the swap happens as the object wakes, so the house is never
    // drawn with the summer material on a snowy map.
    EXPECT_EQ(renderer->sharedMaterial(), snowy ? winter : summer);
    w.step();
    // Both components go after one frame on either kind of map, swap or no swap.
    EXPECT_FALSE(swap);
    EXPECT_FALSE(switcher);
  }
}

// --- The shipped sample battle ---------------------------------------------------------------------------

class SampleBattleWeather : public ::testing::Test {
 protected:
  // The level values and the type registrations come before the app starts, because the scene is
  // set up from them during start and the first frames.
  void load(int dayTime) {
    SV::restoreStartValues();
    SV::_LevelDayTime = dayTime;
    SV::_LevelRain = 2;
    eng::registerRenderTypes();
    registerCoreTypes();
    registerFrontendTypes();
    const eng::AppConfig cfg = test::sampleBattleConfig();
    app_ = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app_->start());
    app_->run(16);  // past the weather manager's late start
  }
  void TearDown() override {
    app_.reset();
    SV::restoreStartValues();
  }
  eng::Object* find(const std::string& name) const {
    for (eng::Object* o : app_->runtime().objects())
      if (o && o->name() == name) return o;
    return nullptr;
  }
  eng::SceneLook& look() { return eng::RenderSystem::of(app_->runtime()).look(); }

  std::unique_ptr<eng::App> app_;
};

TEST_F(SampleBattleWeather, TheSceneShowsTheLevelsTimeOfDayAndWeather) {
  // Day time 1 is night, and load sets rain to 2, so of the three rain objects only the one at
  // index 1 may be on.
  load(1);
  auto* weather = app_->runtime().findObjectOfType<LevelWeatherManager>();
  ASSERT_NE(weather, nullptr);
  ASSERT_NE(look().sky, nullptr);
  EXPECT_EQ(look().sky->name(), "Sky_Night");
  EXPECT_EQ(look().ambient, weather->_AmbientNightColor);
  ASSERT_NE(weather->_StarsObject.get(), nullptr);
  EXPECT_TRUE(weather->_StarsObject->activeSelf());
  ASSERT_NE(weather->_MaterialColorManager.get(), nullptr);
  EXPECT_EQ(weather->_MaterialColorManager->currentTimeOfDay, TimeOfDay::Night);
  EXPECT_NE(weather->_DirectionalLight.get(), nullptr);
  ASSERT_EQ(weather->_RtsCamRains.size(), 3u);
  EXPECT_FALSE(weather->_RtsCamRains[0]->activeSelf());
  EXPECT_TRUE(weather->_RtsCamRains[1]->activeSelf());
  EXPECT_EQ(weather->_RtsCamFogs.size(), 3u);
  EXPECT_EQ(weather->_RtsCamSnows.size(), 3u);

  // A first-person body gets the rain effect from its template.
  eng::Object* body = app_->runtime().createObject("Body");
  weather->AddFpsRainTemplateToTransform(&body->transform());
  // Exactly one child, since load raises only the rain level; a fog or snow level above zero would
  // add further copies.
  EXPECT_EQ(body->childCount(), 1u);

  // The water surface is tiled to its size and scrolls.
  auto* tiling = app_->runtime().findObjectOfType<WaterTilingFromScale>();
  ASSERT_NE(tiling, nullptr);
  // Repeats the component's own sum, absolute X and Z scale times the base tiling, so the check
  // holds whatever size the sample water has.
  const eng::Vec3 s = tiling->scaleSource->transform().lossyScale();
  EXPECT_TRUE(near(tiling->_mat->textureScale(tiling->mainTexProp),
                   {std::fabs(s.x) * tiling->baseTilingMain.x, std::fabs(s.z) * tiling->baseTilingMain.y}));
  // Keeps the tiling check meaningful: at scale 1 the tiling would equal its base even if the
  // scale were ignored.
  EXPECT_NE(s, eng::Vec3(1, 1, 1)) << "the sample water is stretched";
  EXPECT_NE(app_->runtime().findObjectOfType<AnimationWater>(), nullptr);
}

TEST_F(SampleBattleWeather, AfternoonIsTheDaySky) {
  load(0);
  ASSERT_NE(look().sky, nullptr);
  EXPECT_EQ(look().sky->name(), "Sky_Day");
  auto* weather = app_->runtime().findObjectOfType<LevelWeatherManager>();
  EXPECT_FALSE(weather->_StarsObject->activeSelf());
}

}  // namespace
}  // namespace game
