/*
 * Scales the texture tiling by the world size of a source object. Creation fixes the material and
 * the source; each late step then compares the scale with the last one applied and calls Apply
 * only on a change.
 */
#include "core/water_tiling_from_scale.hpp"

#include <cmath>

#include "engine/content/binder.hpp"
#include "engine/render/drawable.hpp"

namespace game {

void WaterTilingFromScale::onCreate() {
  _renderer = getComponent<eng::Drawable>();
  eng::Drawable* renderer = _renderer.get();
  if (!renderer) {
    setEnabled(false);
    return;
  }
  renderer->material();  // makes the own copy, so the tiling of other water objects stays theirs
  // Must follow the call above: by now the shared material is this renderer's own copy.
  _mat = renderer->sharedMaterial();
  if (!scaleSource) scaleSource = object().parent() ? object().parent() : &object();
}

void WaterTilingFromScale::onLateStep() {
  const eng::Object* source = scaleSource.get();
  if (!source) return;
  const eng::Vec3 scale = source->transform().lossyScale();
  // _lastScale starts at zero, so the first late step applies any normal scale.
  if (eng::math::sqrMagnitude(scale - _lastScale) < kScaleEpsilonSq) return;
  Apply(scale);
  _lastScale = scale;
}

void WaterTilingFromScale::Apply(const eng::Vec3& lossy) {
  eng::Material* material = _mat.get();
  if (!material) return;
  // Mirrored objects have negative scales, hence the absolute values: scale (-4, 1, 2) with base
  // tiling (1, 1) gives (4, 2) on x and z.
  const float u = std::fabs(lossy.x);
  const float v = useXZForWater ? std::fabs(lossy.z) : std::fabs(lossy.y);
  material->setTextureScale(mainTexProp, {u * baseTilingMain.x, v * baseTilingMain.y});
  material->setTextureScale(bumpMapProp, {u * baseTilingBump.x, v * baseTilingBump.y});
}

void WaterTilingFromScale::describe(eng::Binder<WaterTilingFromScale>& b) {
  using W = WaterTilingFromScale;
  b.base<eng::Component>()
      .field("scaleSource", &W::scaleSource)
      .field("mainTexProp", &W::mainTexProp)
      .field("bumpMapProp", &W::bumpMapProp)
      .field("baseTilingMain", &W::baseTilingMain)
      .field("baseTilingBump", &W::baseTilingBump)
      .field("useXZForWater", &W::useXZForWater);
}

}  // namespace game
