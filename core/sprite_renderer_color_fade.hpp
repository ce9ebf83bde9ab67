#pragma once
// SpriteRendererColorFade: on every enable the sprite starts at _StartColor and eases toward _EndColor;
// after _KillTime seconds the colour is left where it got to.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class SpriteRenderer;
}  // namespace eng

namespace game {

class SpriteRendererColorFade : public eng::Component {
 public:
  eng::Ref<eng::SpriteRenderer> _SpriteRenderer;
  eng::Color _StartColor{1, 1, 1, 1};
  eng::Color _EndColor{0, 0, 0, 1};
  float _FadeSpeed = 1;
  float _Timer = 0;
  float _KillTime = 3;

  void onEnable() override;
  void onFrame() override;

  static void describe(eng::Binder<SpriteRendererColorFade>& b);
};

}  // namespace game
