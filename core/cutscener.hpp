#pragma once
// Cutscener: one campaign cutscene. While it plays the music is lowered; TriggerPhase (from the skipper
// or an animation event) ends the phase: the music comes back, objects are switched on and off, and the
// actions bound in content run.
#include <vector>

#include "engine/content/binding.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Cutscener : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Object>> _ObjectsToActivate;
  std::vector<eng::Ref<eng::Object>> _ObjectsToDeactivate;
  eng::BindingList _PhaseEvent;

  void TriggerPhase();

  void onEnable() override;

  static void describe(eng::Binder<Cutscener>& b);
};

}  // namespace game
