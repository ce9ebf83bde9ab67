/*
 * Carries scene changes from button and game calls to the scene loader. The public methods put the
 * target into _SceneIwillLoad and raise _PlayerReachedEnd, while what the next scene must know,
 * such as the level or menu to open, goes into the static SavedValues. Only onFrame moves the
 * panel's alpha step by step and calls the loader. Its branches form a fixed priority: a requested
 * change first, then the fade-in, then a flash. LoadNextLevel and BackToMenu may detour through
 * the rating scene, which returns through LoadLevelFromRateGame.
 */
#include "core/scenes_controller.hpp"

#include <algorithm>

#include "core/click_sound.hpp"
#include "core/game_controller.hpp"
#include "frontend/level_menu_button.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_group.hpp"

namespace game {

namespace {
constexpr int kIdleFrames = 3;
// Rate prompt thresholds: games won before the prompt replaces the next scene.
constexpr int kGamesWonBeforeRatingOnNext = 4;
constexpr int kGamesWonBeforeRatingOnMenu = 5;
}  // namespace

float ScenesController::alpha() const {
  // Without a panel the alpha reads as 0, fully clear.
  const eng::UiGroup* group = _UIFade.get();
  return group ? group->alpha : 0.0f;
}

void ScenesController::setAlpha(float value) {
  // The clamp lets the fades end exactly on 0 or 1: 0.99 plus a 0.02 s frame becomes 1, so the
  // comparisons in onFrame switch branch.
  if (eng::UiGroup* group = _UIFade.get()) group->alpha = std::clamp(value, 0.0f, 1.0f);
}

// Looks the panel up afresh at each start. onFrame returns early while _UIFade is empty, so a
// requested scene loads only where an object tagged UIfade carries a UiGroup.
void ScenesController::onStart() {
  _UIFade = nullptr;
  if (eng::Object* panel = runtime().findWithTag("UIfade")) _UIFade = panel->getComponent<eng::UiGroup>();
  if (_ResetUiFadeOnStart) {
    // The fade-in starts from normal game speed and an opaque panel. With the flag off, both keep
    // the values they have.
    runtime().setTimeScale(1);
    setAlpha(1);
  }
  // In a sandbox battle the level that follows is replaced by the menu, whatever the content put
  // in _NextLevel.
  if (const GameController* hub = GameController::_I.get(); hub && hub->_SandboxController)
    _NextLevel = "Scene_Menu";
}

void ScenesController::onFrame() {
  // Calls 1 to 3 only count; the fourth is the first that moves the fade.
  if (++StartWorkingTimer <= kIdleFrames) return;
  if (!_UIFade) return;
  const float dt = eng::Time::unscaledDeltaTime();

  // Alpha changes by the unscaled frame time, so a full fade takes one second. A request made
  // during the fade-in turns the panel back toward opaque from its current alpha.
  if (_PlayerReachedEnd) {
    if (alpha() < 1) {
      setAlpha(alpha() + dt);
    } else if (!loadAsked_) {
      // Alpha stays at 1 after this, so without the flag every later frame would ask for the load
      // again.
      loadAsked_ = true;
      if (!runtime().scenes().load(_SceneIwillLoad)) {
        // The loader logged the unknown name; fade back in over the scene that goes on.
        _PlayerReachedEnd = false;
        _FadedOut = false;
        loadAsked_ = false;
      }
    }
    return;
  }
  if (!_FadedOut) {
    if (alpha() > 0) {
      setAlpha(alpha() - dt);
    } else {
      // Reached one frame after alpha hits 0; only from then on can a flash start.
      setAlpha(0);
      _FadedOut = true;
    }
    return;
  }
  if (!_CycleFinished) {
    if (alpha() < 1) {
      setAlpha(alpha() + dt);
    } else {
      // The flash has only a rising half of its own. Clearing _FadedOut hands the way back to the
      // fade-in branch above, and _CycleFinished keeps it from repeating.
      _FadedOut = false;
      _CycleFinished = true;
    }
  }
}

// Nothing loads here. A second request before the panel is opaque replaces the name, and the last
// one wins.
void ScenesController::requestScene(const std::string& name) {
  _SceneIwillLoad = name;
  _PlayerReachedEnd = true;
}

void ScenesController::SceneLoad(const std::string& _SceneToLoad) {
  requestScene(_SceneToLoad);
  PlayClickSound(*this);
}

void ScenesController::SetSceneAndLevelToLoad(LevelMenuButton* levelMenuButton) {
  if (!levelMenuButton) return;
  // Chapters count from 1, the lists from 0: chapter 1 reads entry 0, and chapter 3 with two
  // entries gives index 2 and is refused. Both lists are checked before anything is written, so
  // scene and level change together or not at all.
  const int index = SavedValues::_Chapter - 1;
  if (index < 0 || index >= static_cast<int>(levelMenuButton->_Scenes.size()) ||
      index >= static_cast<int>(levelMenuButton->_Levels.size())) {
    eng::log::warn("ScenesController - SetSceneAndLevelToLoad(): the level button " + levelMenuButton->name() +
                   " has no scene and level for chapter " + std::to_string(SavedValues::_Chapter));
    return;
  }
  requestScene(levelMenuButton->_Scenes[static_cast<size_t>(index)]);
  SavedValues::_LevelToLoad = levelMenuButton->_Levels[static_cast<size_t>(index)];
  PlayClickSound(*this);
}

void ScenesController::SetSceneAndLevelToLoad(eng::Object* levelMenuButton) {
  // A null object or one without the button component ends up as null, which the other overload
  // ignores.
  SetSceneAndLevelToLoad(levelMenuButton ? levelMenuButton->getComponent<LevelMenuButton>() : nullptr);
}

void ScenesController::SetLevelToLoad(const std::string& pLevelToLoad) { SavedValues::_LevelToLoad = pLevelToLoad; }

// The name and index forms write separate values; neither clears the other.
void ScenesController::MenuActive(const std::string& menuToOpen) { SavedValues::_MenuToOpen = menuToOpen; }

void ScenesController::MenuActive(int menuToOpen) { SavedValues::_IndexToOpen = menuToOpen; }

void ScenesController::LoadNextLevel() {
  // The latch is shared with BackToMenu, so the first press of either button decides and later
  // ones are ignored.
  if (_LoadNextPressed) return;
  _LoadNextPressed = true;
  // Stored before the branch, so the level survives the detour through the rating scene.
  SavedValues::_LevelToLoad = _NextLevel;
  // With 3 games won the next scene follows directly; with 4 and _GameRated still 0 the rating
  // scene comes first.
  if (SavedValues::_GamesWon < kGamesWonBeforeRatingOnNext || SavedValues::_GameRated != 0) {
    eng::log::info("ScenesController - LoadNextLevel() :" + _NextLevel);
    SceneLoad(_NextScene);
  } else {
    SavedValues::_LevelToGoFromRatedMenu = _NextScene;
    LoadRateGameLevel();
  }
}

void ScenesController::BackToMenu() {
  if (_LoadNextPressed) return;
  _LoadNextPressed = true;
  // The menu route waits one win longer: 4 wins still go straight to the menu, 5 unrated ones do
  // not.
  if (SavedValues::_GamesWon < kGamesWonBeforeRatingOnMenu || SavedValues::_GameRated != 0) {
    SceneLoad("Scene_Menu");
  } else {
    SavedValues::_LevelToGoFromRatedMenu = "Scene_Menu";
    LoadRateGameLevel();
  }
}

void ScenesController::LoadRateGameLevel() { SceneLoad("Scene_RateGame"); }

void ScenesController::LoadLevelFromRateGame() { SceneLoad(SavedValues::_LevelToGoFromRatedMenu); }

void ScenesController::RestartLevel() {
  // _LevelToLoad is left alone, so the restarted scene finds the same level selected.
  requestScene(runtime().scenes().activeName());
  PlayClickSound(*this);
}

void ScenesController::ContinueToNextLevel() {
  // Here _NextLevel is used as a scene name. If it equals the running scene, the Czech log line
  // says that the next level was not filled in, and nothing is requested.
  if (_NextLevel == runtime().scenes().activeName()) {
    eng::log::info("Pozor, nedoplnil jsi jaky je NextLevel!");
    return;
  }
  requestScene(_NextLevel);
}

// Does not touch the alpha itself; a call during the fade-in waits until that is over.
void ScenesController::FadeScreenEffect() { _CycleFinished = false; }

// MenuActive is bound twice, told apart by argument type, while SetSceneAndLevelToLoad is bound in
// its object form only.
void ScenesController::describe(eng::Binder<ScenesController>& b) {
  using S = ScenesController;
  b.base<eng::Component>()
      .field("_NextLevel", &S::_NextLevel)
      .field("_NextScene", &S::_NextScene)
      .field("_UIFade", &S::_UIFade)
      .field("_PlayerReachedEnd", &S::_PlayerReachedEnd)
      .field("_SceneIwillLoad", &S::_SceneIwillLoad)
      .field("_FadedOut", &S::_FadedOut)
      .field("_CycleFinished", &S::_CycleFinished)
      .field("StartWorkingTimer", &S::StartWorkingTimer)
      .field("_LoadNextPressed", &S::_LoadNextPressed)
      .field("_ResetUiFadeOnStart", &S::_ResetUiFadeOnStart)
      .field("_EnemyLevel", &S::_EnemyLevel)
      .method<const std::string&>("SceneLoad", &S::SceneLoad)
      .method<eng::Object*>("SetSceneAndLevelToLoad", &S::SetSceneAndLevelToLoad)
      .method<const std::string&>("SetLevelToLoad", &S::SetLevelToLoad)
      .method<const std::string&>("MenuActive", &S::MenuActive)
      .method<int>("MenuActive", &S::MenuActive)
      .method("LoadNextLevel", &S::LoadNextLevel)
      .method("BackToMenu", &S::BackToMenu)
      .method("LoadRateGameLevel", &S::LoadRateGameLevel)
      .method("LoadLevelFromRateGame", &S::LoadLevelFromRateGame)
      .method("RestartLevel", &S::RestartLevel)
      .method("ContinueToNextLevel", &S::ContinueToNextLevel)
      .method("FadeScreenEffect", &S::FadeScreenEffect);
}

}  // namespace game
