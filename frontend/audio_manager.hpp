#pragma once
// AudioManager: the scene's holder of one-shot sound templates. A caller plays one by making a copy of its
// template at its own position and rotation; the copy plays and removes itself by its own content.
#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace game {

class AudioManager : public eng::Component {
 public:
  eng::Ref<eng::Object> _Click;  // every button click

  // A copy of `sound` at `at`'s position and rotation; null when the template is not set.
  static eng::Object* CreateSoundAt(const eng::Ref<eng::Object>& sound, const eng::Transform& at);

  static void describe(eng::Binder<AudioManager>& b);
};

}  // namespace game
