/*
 * Keeps a scene's look in step with four saved numbers: day time, fog, rain and snow. Each button
 * handler steps one number with nextOf and runs SetScene, which reapplies everything from the
 * saved values and ends in UpdateTexts, so scene and labels change together. onStart takes the
 * same path for the values a scene opens with. AddFpsRainPrefabToTransform stands apart: it reads
 * the levels at the moment of the call, and SetScene does not go back to bodies fitted earlier.
 */
#include "sandbox/sandbox_weather_manager.hpp"

#include "core/game_controller.hpp"
#include "core/material_color_manager.hpp"
#include "core/saved_values.hpp"
#include "core/weather_effects.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/localization_text.hpp"
#include "frontend/music_manager.hpp"
#include "sandbox/sandbox_controller.hpp"

namespace game {

namespace {
// The editor's day times in button order. The material set counts differently (Morning 0, Day 1, ...),
// so the two are matched by name.
constexpr int kDay = 0;
constexpr int kNight = 1;
constexpr int kEvening = 2;
constexpr int kMorning = 3;
constexpr int kDayTimes = 4;
constexpr int kWeatherLevels = 5;  // 0 none to 4

void setActive(const eng::Ref<eng::Object>& o, bool active) {
  if (eng::Object* obj = o.get()) obj->setActive(active);
}

// Each level is worth 25 percent, so level 3 shows "75 %". A level outside 0 to 4 leaves the
// label's old text.
void showLevelText(const eng::Ref<eng::UiText>& label, int level) {
  static const char* const kTexts[kWeatherLevels] = {"0 %", "25 %", "50 %", "75 %", "100 %"};
  if (eng::UiText* text = label.get(); text && level >= 0 && level < kWeatherLevels) text->text = kTexts[level];
}

// Steps round from 0 to count - 1: with four day times 2 gives 3 and 3 gives 0. A saved value
// outside the range, such as -2 or 9, also gives 0, so one press repairs it.
int nextOf(int value, int count) { return value + 1 >= count || value < 0 ? 0 : value + 1; }
}  // namespace

void SandboxWeatherManager::onStart() { SetScene(); }

void SandboxWeatherManager::SetScene() {
  _DirectionalLight = runtime().findObjectOfType<eng::Light>();
  // Off for every day time first; only the night case turns the stars on again, so leaving night
  // needs no step of its own.
  setActive(_StarsObject, false);

  eng::SceneLook& look = eng::RenderSystem::of(runtime()).look();
  eng::Light* sun = _DirectionalLight.get();
  MaterialColorManager* colors = _MaterialColorManager.get();
  // Stays null when the day time is none of the four, which tells the fog step below to keep its
  // colour.
  const eng::Color* sunColor = nullptr;
  // sunColor keeps the address of the light colour passed in and is read after the switch. The
  // calls below pass members, which outlive that; a temporary colour would leave the pointer
  // dangling.
  auto applyTime = [&](const std::shared_ptr<eng::Material>& sky, const eng::Color& light, const eng::Color& ambient,
                       MaterialColorManager::TimeOfDay time) {
    look.sky = sky;
    if (sun) sun->color = light;
    look.ambient = ambient;
    if (colors) colors->SetTimeOfDay(time);
    sunColor = &light;
  };
  const int dayTime = SavedValues::_LevelDayTime;
  switch (dayTime) {
    case kDay:
      applyTime(_DaySkybox, _DirectionalAfternoonColor, _AmbientAfternoonColor, MaterialColorManager::TimeOfDay::Day);
      break;
    case kNight:
      setActive(_StarsObject, true);
      applyTime(_NightSkybox, _DirectionalNightColor, _AmbientNightColor, MaterialColorManager::TimeOfDay::Night);
      break;
    case kEvening:
      applyTime(_EveningSkybox, _DirectionalEveningColor, _AmbientEveningColor,
                MaterialColorManager::TimeOfDay::Evening);
      break;
    case kMorning:
      applyTime(_MorningSkybox, _DirectionalMorningColor, _AmbientMorningColor,
                MaterialColorManager::TimeOfDay::Morning);
      break;
    // An unknown day time keeps the current sky, sun and ambient light, while music, fog, weather
    // effects and labels below are still applied.
    default:
      break;
  }

  if (MusicManager* music = MusicManager::Instance.get()) {
    if (dayTime == kNight)
      music->SetMusicNight();
    else
      music->SetMusicDay();
  }

  // The fog level shows through the camera effects; the render fog stays thin at every level.
  look.fog.on = true;
  // In this mode the share of an object's own colour left at distance z is exp(-(density * z)^2).
  // At 0.00035 and 1000 units that is exp(-0.1225), about 0.88, so the fog only tints what is far
  // away.
  look.fog.mode = eng::FogMode::ExponentialSquared;
  if (sunColor) look.fog.color = *sunColor;
  look.fog.density = kFogDensity;

  weather::showLevel(_RtsCamFogs, SavedValues::_LevelFog);
  weather::showLevel(_RtsCamRains, SavedValues::_LevelRain);
  weather::showLevel(_RtsCamSnow, SavedValues::_LevelSnow);

  // Written on every call, so the backdrop returns to full alpha when night ends.
  if (eng::SpriteRenderer* backdrop = _OmahaSpriteRenderer.get())
    backdrop->color.a = dayTime == kNight ? kNightBackdropAlpha : 1.0f;

  UpdateTexts();
}

void SandboxWeatherManager::UpdateTexts() {
  const int dayTime = SavedValues::_LevelDayTime;
  // The words are stored in the order of the day time numbers, so the number is the index. One
  // past the list, or an unset word, leaves the label as it was.
  if (eng::UiText* label = _DayTimeText.get();
      label && dayTime >= 0 && dayTime < static_cast<int>(_DayTimeLocalizedWords.size()))
    if (const LocalizationText* word = _DayTimeLocalizedWords[static_cast<size_t>(dayTime)].get())
      label->text = word->GetLocalizedWord();
  showLevelText(_FogText, SavedValues::_LevelFog);
  showLevelText(_RainText, SavedValues::_LevelRain);
  showLevelText(_SnowText, SavedValues::_LevelSnow);
  // The enemy command's label belongs to the sandbox controller but shows a saved value too, so it
  // is refreshed along with these.
  if (const GameController* hub = GameController::_I.get())
    if (SandboxController* sandbox = hub->SandboxController()) sandbox->UpdateEnemyAiLogicText();
}

void SandboxWeatherManager::ChangeDayTime() {
  SavedValues::_LevelDayTime = nextOf(SavedValues::_LevelDayTime, kDayTimes);
  SetScene();
}

void SandboxWeatherManager::ChangeFogLevel() {
  SavedValues::_LevelFog = nextOf(SavedValues::_LevelFog, kWeatherLevels);
  SetScene();
}

void SandboxWeatherManager::ChangeRainLevel() {
  SavedValues::_LevelRain = nextOf(SavedValues::_LevelRain, kWeatherLevels);
  SetScene();
}

void SandboxWeatherManager::ChangeSnowLevel() {
  SavedValues::_LevelSnow = nextOf(SavedValues::_LevelSnow, kWeatherLevels);
  SetScene();
}

void SandboxWeatherManager::AddFpsRainPrefabToTransform(eng::Transform* pTransform) {
  // Without a node there is nothing to parent the effects to, so the call ends before any is made.
  if (!pTransform) return;
  weather::attachEffect(_FpsRainPrefab, SavedValues::_LevelRain, *pTransform);
  weather::attachEffect(_FpsFogPrefab, SavedValues::_LevelFog, *pTransform);
  weather::attachEffect(_FpsSnowPrefab, SavedValues::_LevelSnow, *pTransform);
}

void SandboxWeatherManager::describe(eng::Binder<SandboxWeatherManager>& b) {
  using W = SandboxWeatherManager;
  weather::describeDayLook(b.base<eng::Component>())
      .field("_DayTimeText", &W::_DayTimeText)
      .field("_RainText", &W::_RainText)
      .field("_FogText", &W::_FogText)
      .field("_SnowText", &W::_SnowText)
      .field("_DayTimeLocalizedWords", &W::_DayTimeLocalizedWords)
      .field("_RtsCamRains", &W::_RtsCamRains)
      .field("_RtsCamFogs", &W::_RtsCamFogs)
      .field("_RtsCamSnow", &W::_RtsCamSnow)
      .field("_StarsObject", &W::_StarsObject)
      .field("_FpsRainPrefab", &W::_FpsRainPrefab)
      .field("_FpsFogPrefab", &W::_FpsFogPrefab)
      .field("_FpsSnowPrefab", &W::_FpsSnowPrefab)
      .field("_MaterialColorManager", &W::_MaterialColorManager)
      .field("_OmahaSpriteRenderer", &W::_OmahaSpriteRenderer)
      .method("SetScene", &W::SetScene)
      .method("UpdateTexts", &W::UpdateTexts)
      .method("ChangeDayTime", &W::ChangeDayTime)
      .method("ChangeFogLevel", &W::ChangeFogLevel)
      .method("ChangeRainLevel", &W::ChangeRainLevel)
      .method("ChangeSnowLevel", &W::ChangeSnowLevel);
}

}  // namespace game
