/*
 * Turns the saved time of day and weather levels into what the player sees and hears. SetScene
 * does the work in one pass: sky, ambient light and material colours first, then fog and impostor
 * colour from the level set-up, then music, then the effect objects. It runs more than once per
 * scene, so each step must bear repeating. First-person views get their effects separately, from
 * the same saved levels.
 */
#include "core/level_weather_manager.hpp"

#include "core/level_setup.hpp"
#include "core/material_color_manager.hpp"
#include "core/saved_values.hpp"
#include "core/weather_effects.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"
#include "frontend/music_manager.hpp"

namespace game {

namespace {
// The level record's time of day as stored: Afternoon 0, Night 1, Evening 2, Morning 3. The material set
// counts differently (Morning 0, Day 1, ...), so the two are matched by name.
constexpr int kAfternoon = 0;
// These must equal the integer values of LevelConfiguration::Daytime, which LevelSetup casts into
// SavedValues::_LevelDayTime.
constexpr int kNight = 1;
constexpr int kEvening = 2;
constexpr int kMorning = 3;

void setActive(const eng::Ref<eng::Object>& o, bool active) {
  if (eng::Object* obj = o.get()) obj->setActive(active);
}
}  // namespace

void LevelWeatherManager::onStart() { schedule("LateStart", &LevelWeatherManager::LateStart, kLateStartDelay); }

void LevelWeatherManager::LateStart() { SetScene(); }

void LevelWeatherManager::SetScene() {
  _DirectionalLight = runtime().findObjectOfType<eng::Light>();
  // Switched off first so that only the night case has to turn the stars on; a later run with
  // another time of day leaves them off.
  setActive(_StarsObject, false);

  eng::SceneLook& look = eng::RenderSystem::of(runtime()).look();
  MaterialColorManager* colors = _MaterialColorManager.get();
  // Capturing by reference is fine here because the lambda is called only inside this function.
  auto applyTime = [&](const std::shared_ptr<eng::Material>& sky, const eng::Color& ambient,
                       MaterialColorManager::TimeOfDay time) {
    look.sky = sky;
    look.ambient = ambient;
    if (colors) colors->SetTimeOfDay(time);
  };
  switch (SavedValues::_LevelDayTime) {
    case kAfternoon:
      applyTime(_DaySkybox, _AmbientAfternoonColor, MaterialColorManager::TimeOfDay::Day);
      break;
    case kNight:
      setActive(_StarsObject, true);
      applyTime(_NightSkybox, _AmbientNightColor, MaterialColorManager::TimeOfDay::Night);
      break;
    case kEvening:
      applyTime(_EveningSkybox, _AmbientEveningColor, MaterialColorManager::TimeOfDay::Evening);
      break;
    case kMorning:
      applyTime(_MorningSkybox, _AmbientMorningColor, MaterialColorManager::TimeOfDay::Morning);
      break;
    // An unknown value keeps the present sky, ambient light and material colours.
    default:
      break;
  }

  // The search runs only while the reference is empty, so an assigned set-up is preferred. Without
  // one, fog and impostor colour stay as they are.
  if (!_LevelSetup) _LevelSetup = runtime().findObjectOfType<game::LevelSetup>();
  const game::LevelSetup* setup = _LevelSetup.get();
  if (setup) {
    if (setup->_FogDensity > 0) {
      look.fog.on = true;
      // In the usual squared exponential formula, density 0.0006 at distance 1000 gives
      // exp(-0.36), so about 70 percent of the object's own colour remains.
      look.fog.mode = eng::FogMode::ExponentialSquared;
      look.fog.color = setup->_FogColor;
      look.fog.density = setup->_FogDensity;
    } else {
      look.fog.on = false;
    }
    if (setup->_OverrideImpostorColor) {
      // The Czech message says that the impostor colour is overridden in this level. It appears on
      // each run of SetScene.
      eng::log::info("Color impostoru se v tomhle levelu overriduje ");
      // Comes after SetTimeOfDay above, so the level's own colour is the later request.
      if (colors) colors->OverrideColor(setup->_ImpostorActualOverrideColor);
    }
  }

  if (MusicManager* music = MusicManager::Instance.get()) {
    // Epic music wins over the time of day, so an epic night level plays the epic track. Evening
    // and morning count as day.
    if (setup && setup->_IsEpicLevel)
      music->SetMusicEpicLevel();
    else if (SavedValues::_LevelDayTime == kNight)
      music->SetMusicNight();
    else
      music->SetMusicDay();
  }

  weather::showLevel(_RtsCamFogs, SavedValues::_LevelFog);
  weather::showLevel(_RtsCamRains, SavedValues::_LevelRain);
  weather::showLevel(_RtsCamSnows, SavedValues::_LevelSnow);
}

// The levels are read at the moment of the call, so the level's weather must already be in
// SavedValues. A null transform is ignored.
void LevelWeatherManager::AddFpsRainTemplateToTransform(eng::Transform* pTransform) {
  if (!pTransform) return;
  weather::attachEffect(_FpsRainTemplate, SavedValues::_LevelRain, *pTransform);
  weather::attachEffect(_FpsFogTemplate, SavedValues::_LevelFog, *pTransform);
  weather::attachEffect(_FpsSnowTemplate, SavedValues::_LevelSnow, *pTransform);
}

void LevelWeatherManager::describe(eng::Binder<LevelWeatherManager>& b) {
  using W = LevelWeatherManager;
  // describeDayLook takes the binder first; the light colours and sky materials are therefore not
  // listed in the chain here.
  weather::describeDayLook(b.base<eng::Component>())
      .field("_RtsCamRains", &W::_RtsCamRains)
      .field("_RtsCamFogs", &W::_RtsCamFogs)
      .field("_RtsCamSnows", &W::_RtsCamSnows)
      .field("_StarsObject", &W::_StarsObject)
      .field("_FpsRainTemplate", &W::_FpsRainTemplate)
      .field("_FpsFogTemplate", &W::_FpsFogTemplate)
      .field("_FpsSnowTemplate", &W::_FpsSnowTemplate)
      .field("_LevelSetup", &W::_LevelSetup)
      .field("_MaterialColorManager", &W::_MaterialColorManager)
      .method("LateStart", &W::LateStart)
      .method("SetScene", &W::SetScene);
}

}  // namespace game
