#pragma once
// Crosshair: the first-person crosshair. Declared for the hub; the controls overlay work fills it in. Its
// canvas group, its own group taken at creation, is what the first-person controllers fade out while aiming.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiGroup;
}  // namespace eng

namespace game {

class Crosshair : public eng::Component {
 public:
  eng::Ref<eng::UiGroup> _CanvasGroup;

  void onCreate() override;

  static void describe(eng::Binder<Crosshair>& b);
};

}  // namespace game
