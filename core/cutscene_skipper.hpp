#pragma once
// CutsceneSkipper: skipping a cutscene by tapping. Each tap flashes a notice that counts down the taps
// left (the notices are listed from the last tap's to the first's), fading out again; the tap that uses up
// the count ends the cutscene phase, and so does every tap after it.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiGroup;
class UiText;
}  // namespace eng

namespace game {

class Cutscener;
class LocalizationText;

class CutsceneSkipper : public eng::Component {
 public:
  static constexpr float kFadeRate = 1.2f;

  int _Taps = 4;
  eng::Ref<eng::UiText> _TapsNotificationText;
  eng::Ref<Cutscener> _Cutscener;
  eng::Ref<eng::UiGroup> _CanvasGroup;
  std::vector<eng::Ref<LocalizationText>> _LocalizedWords;

  void Tap();

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<CutsceneSkipper>& b);
};

}  // namespace game
