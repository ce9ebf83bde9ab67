#pragma once
// SandboxPauseMenuButtonUpdate: the sandbox pause menu offers the community maps only in the editor; once
// the battle runs (strategy or first person) the button is hidden.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SandboxPauseMenuButtonUpdate : public eng::Component {
 public:
  eng::Ref<eng::Object> _CommunityMapsButton;

  void onEnable() override;

  static void describe(eng::Binder<SandboxPauseMenuButtonUpdate>& b);
};

}  // namespace game
