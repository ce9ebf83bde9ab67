#pragma once
// LevelMenuButton: one button of the campaign level select. It carries its place in the chapter
// (_LevelIndex, 1..27) and, per chapter (index chapter - 1), the scene and the level configuration it
// starts; the level's number is _LevelIndex + 27 x (chapter - 1). Its look follows the chosen side: the
// number, the stars won there and, until the side's unlocked counter reaches the number, the lock and a
// button that does not react.
#include <string>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

class RatingActivator;

class LevelMenuButton : public eng::Component {
 public:
  static constexpr int kLevelsPerChapter = 27;

  std::vector<std::string> _Scenes;
  std::vector<std::string> _Levels;
  std::vector<int> _Indexes;  // not read
  int _LevelIndex = 1;
  eng::Ref<eng::UiText> _LevelNumberText;
  eng::Ref<eng::UiImage> _LockedVisual;
  eng::Ref<eng::UiButton> _Button;  // the button on this object, taken again at each update
  eng::Ref<RatingActivator> _RatingActivator;

  // The level's global number in the current chapter (SavedValues::_Chapter).
  int levelNumber() const;
  void UpdateButton();
  // Bound to the button beside the scene flow's SetSceneAndLevelToLoad.
  void SetupLevelIndex();

  static void describe(eng::Binder<LevelMenuButton>& b);
};

}  // namespace game
