#pragma once
// SandboxWeatherManager: the weather and time of day of a sandbox scene, reached through the sandbox
// controller. Declared for the first-person bodies; the sandbox weather work fills it in. Until then it notes
// each body it is asked to give its first-person weather effects, and counts the times it is asked to apply
// the current values.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SandboxWeatherManager : public eng::Component {
 public:
  // Parents the first-person rain, fog and snow effects of the scene's weather to a body's node.
  void AddFpsRainPrefabToTransform(eng::Transform* pTransform) {
    if (pTransform) bodies_.emplace_back(&pTransform->object());
  }
  const std::vector<eng::Ref<eng::Object>>& bodies() const { return bodies_; }
  // Applies the current weather values of SavedValues to the scene.
  void SetScene() { ++setScenes_; }
  int setScenes() const { return setScenes_; }

  static void describe(eng::Binder<SandboxWeatherManager>& b);

 private:
  std::vector<eng::Ref<eng::Object>> bodies_;
  int setScenes_ = 0;
};

}  // namespace game
