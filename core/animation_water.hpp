#pragma once
// AnimationWater: scrolls the water's textures with the time since the game started. The Y speed drives
// the first texture coordinate, as the water materials were authored for.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Drawable;
}  // namespace eng

namespace game {

class AnimationWater : public eng::Component {
 public:
  float scrollSpeedY = 0;  // texture units per second
  float scrollSpeedX = 0;
  eng::Ref<eng::Drawable> rend;  // its own renderer, taken at start
  bool _IsMainTex = false;
  bool _IsSpectTex = false;
  bool _IsBumpMap = false;
  bool _IsCube = false;

  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<AnimationWater>& b);
};

}  // namespace game
