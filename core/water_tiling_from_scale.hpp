#pragma once
// WaterTilingFromScale: keeps the water's texture tiling in step with the size of the water object, so a
// stretched water surface does not stretch its waves. Runs after all per-frame updates and only when the
// world scale changed.
#include <memory>
#include <string>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Drawable;
class Material;
}  // namespace eng

namespace game {

class WaterTilingFromScale : public eng::Component {
 public:
  // Below this squared change the scale counts as the same.
  static constexpr float kScaleEpsilonSq = 1e-10f;

  eng::Ref<eng::Object> scaleSource;  // its parent, or itself, when not set
  std::string mainTexProp = "_MainTex";
  std::string bumpMapProp = "_BumpMap";
  eng::Vec2 baseTilingMain{1, 1};
  eng::Vec2 baseTilingBump{1, 1};
  bool useXZForWater = true;  // a flat surface: its x and z span it; else x and y
  eng::Ref<eng::Drawable> _renderer;
  std::shared_ptr<eng::Material> _mat;  // the renderer's own material instance
  eng::Vec3 _lastScale{0, 0, 0};

  void Apply(const eng::Vec3& lossy);

  void onCreate() override;
  void onLateStep() override;

  static void describe(eng::Binder<WaterTilingFromScale>& b);
};

}  // namespace game
