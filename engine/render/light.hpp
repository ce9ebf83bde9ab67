#pragma once
// A light as state for the renderer. The scene's sun is its first directional light.
#include "engine/runtime/object.hpp"
#include "engine/math/math.hpp"

namespace eng {

template <class T>
class Binder;

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;       // point and spot
  float spotAngle = 30;   // degrees, spot
  LightShadows shadows = LightShadows::None;

  // Shines along the object's forward (directional and spot).
  Vec3 direction() const { return transform().forward(); }

  void onCreate() override;
  void onDestroy() override;

  static void describe(Binder<Light>& b);

 private:
  bool registered_ = false;
};

}  // namespace eng
