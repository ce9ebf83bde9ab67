#pragma once
// BriefingTextFader: the briefing text shown at a sandbox battle's start stays fully visible for a while,
// then its fader object is switched on and its own animation fades the text out.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiGroup;
}  // namespace eng

namespace game {

class BriefingTextFader : public eng::Component {
 public:
  eng::Ref<eng::Object> _AlphaFader;
  eng::Ref<eng::UiGroup> _CanvasGroup;
  float _TextDisplayedTime = 12;  // seconds of game time
  float _TextDisplayedTimer = 0;
  bool _IsFinished = false;

  void onEnable() override;
  void onFrame() override;

  static void describe(eng::Binder<BriefingTextFader>& b);
};

}  // namespace game
