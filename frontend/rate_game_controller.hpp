#pragma once
// RateGameController: the buttons of "Scene_RateGame". The scene is shown in place of the next scene once
// enough battles are won while the game is not rated (the scene flow stored where to go on in
// SavedValues::_LevelToGoFromRatedMenu). Now and Never mark the game rated and save; Now also opens the
// store page, the project setting "storePageUrl" (empty: nothing opens); Later only goes on, so the prompt
// comes again. The first choice is the only one: later presses are ignored.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiText;
}  // namespace eng

namespace game {

class ScenesController;

class RateGameController : public eng::Component {
 public:
  eng::Ref<ScenesController> _ScenesController;
  eng::Ref<eng::UiText> _RatingText;  // not used
  eng::Ref<eng::UiText> _AndroidText;
  eng::Ref<eng::UiText> _iOStext;
  bool _Choosed = false;

  void RateNow();
  void RateLater();
  void RateNever();

  // The store page address of the project settings; empty when none is set (or it is not a text).
  static std::string storePageUrl();

  void onStart() override;

  static void describe(eng::Binder<RateGameController>& b);

 private:
  // True the first time only.
  bool choose();
  void goOn();
};

}  // namespace game
