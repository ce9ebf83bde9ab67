#pragma once
// MenuChapterController: the chapter switch of the level select. Enabling the level menu opens the
// chapter the chosen side has reached (2 once its unlocked counter is past the 27 levels of chapter 1);
// chapter 2 shows only its first 13 buttons.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiText;
}  // namespace eng

namespace game {

class LevelMenuButton;
class LocalizationText;

class MenuChapterController : public eng::Component {
 public:
  static constexpr int kChapterTwoButtons = 13;

  std::vector<eng::Ref<LevelMenuButton>> _LevelMenuButtons;
  eng::Ref<eng::UiText> _ChapterText;
  eng::Ref<LocalizationText> _LocalizedWordChapter;

  // Chapter 1 becomes 2 and 2 becomes 1 (any other value stays), with the chapter sound.
  void ChangeChapter();
  void UpdateChapter();

  void onEnable() override;

  static void describe(eng::Binder<MenuChapterController>& b);
};

}  // namespace game
