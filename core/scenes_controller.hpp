#pragma once
// ScenesController: scene flow. Scene changes are requests that the fade carries out: the panel tagged
// "UIfade" rises to opaque on unscaled time (also while the game is paused), then the requested scene
// loads; a new scene stays idle for three frames and then fades in from opaque. A flash
// (FadeScreenEffect) goes clear -> opaque -> clear once.
//
// A request is asked of the scene loader once, when the alpha reaches 1. A scene name the loader does not
// know is logged by it and the request is dropped, so the panel fades back in over the running scene.
#include <string>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiGroup;
}  // namespace eng

namespace game {

class LevelMenuButton;

class ScenesController : public eng::Component {
 public:
  std::string _NextLevel;   // the level configuration that follows the current level
  std::string _NextScene;   // the scene of that level
  eng::Ref<eng::UiGroup> _UIFade;
  bool _PlayerReachedEnd = false;  // a scene change is requested
  std::string _SceneIwillLoad;
  bool _FadedOut = false;          // the opening fade-in is over
  bool _CycleFinished = true;      // no flash is running
  int StartWorkingTimer = 0;       // frames since start
  bool _LoadNextPressed = false;   // a next-level or back-to-menu request was taken
  bool _ResetUiFadeOnStart = true;
  int _EnemyLevel = 0;             // written by the level set-up

  void SceneLoad(const std::string& _SceneToLoad);
  void SetSceneAndLevelToLoad(LevelMenuButton* levelMenuButton);
  // The button form: the level menu button on that object.
  void SetSceneAndLevelToLoad(eng::Object* levelMenuButton);
  void SetLevelToLoad(const std::string& pLevelToLoad);
  void MenuActive(const std::string& menuToOpen);
  void MenuActive(int menuToOpen);
  void LoadNextLevel();
  void BackToMenu();
  void LoadRateGameLevel();
  void LoadLevelFromRateGame();
  void RestartLevel();
  void ContinueToNextLevel();
  void FadeScreenEffect();

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<ScenesController>& b);

 private:
  void requestScene(const std::string& name);
  float alpha() const;
  void setAlpha(float value);

  bool loadAsked_ = false;  // the current request was handed to the scene loader
};

}  // namespace game
