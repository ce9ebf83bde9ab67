/*
 * Ties one character's animator to the current AnimatorLODManager. Enabling collects the parts and
 * tries to register, and late steps repeat the try until a manager exists. Registering switches
 * the animator off, after which its time moves on only through Apply, which the manager calls with
 * the frame's decision. The cached box feeds the manager's visibility test.
 */
#include "units/animator_lod.hpp"

#include "engine/anim/animator.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/drawable.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "units/animator_lod_manager.hpp"

namespace game {

void AnimatorLOD::findParts() {
  if (!animator) animator = getComponentInChildren<eng::Animator>(true);
  if (skinnedMeshRenderers.empty())
    for (eng::SkinnedMesh* s : getComponentsInChildren<eng::SkinnedMesh>(true)) skinnedMeshRenderers.emplace_back(s);
  if (otherRenderers_.empty())
    for (eng::MeshRenderer* r : getComponentsInChildren<eng::MeshRenderer>(true)) otherRenderers_.emplace_back(r);
  // Zero counts as unset, so a drawn 0 is drawn again at the next call. With a rate of 4, offsets
  // 5 and 6 step on different frames.
  if (frameOffset == 0) frameOffset = eng::Random::shared().rangeIncl(0, 1023);
  RecalculateCachedBounds();
}

void AnimatorLOD::onCreate() { findParts(); }

void AnimatorLOD::onEnable() {
  findParts();
  _accumulatedDelta = 0;
  _registered = false;
  TryRegister();
}

void AnimatorLOD::onDisable() {
  if (AnimatorLODManager* m = AnimatorLODManager::Instance.get()) m->Unregister(this);
  _registered = false;
}

void AnimatorLOD::onLateStep() {
  // Covers a manager that becomes available only after this character was enabled.
  if (!_registered) TryRegister();
}

void AnimatorLOD::TryRegister() {
  if (_registered || !isActiveAndEnabled()) return;
  AnimatorLODManager* m = AnimatorLODManager::Instance.get();
  if (!m) return;
  m->Register(this);
  _registered = true;
  // From now on the manager steps it.
  if (eng::Animator* a = animator.get()) a->setEnabled(false);
}

void AnimatorLOD::RecalculateCachedBounds() {
  bool any = false;
  eng::Bounds box;
  auto add = [&](const eng::Bounds& b) {
    if (!any) {
      box = b;
      any = true;
    } else {
      box.encapsulate(b);
    }
  };
  for (const auto& ref : skinnedMeshRenderers)
    if (const eng::SkinnedMesh* s = ref.get()) add(s->worldBounds());
  if (!any)
    for (const auto& ref : otherRenderers_) {
      const eng::Drawable* d = ref.get();
      if (d && d->enabled() && d->object().activeInHierarchy()) add(d->worldBounds());
    }
  // With no box found the flag stays false, so GetCachedBounds searches again on its next call.
  _hasCachedBounds = any;
  if (any) _cachedBounds = box;
}

const eng::Bounds& AnimatorLOD::GetCachedBounds() {
  if (!_hasCachedBounds) RecalculateCachedBounds();
  return _cachedBounds;
}

void AnimatorLOD::Apply(const LodApply& lod) {
  eng::Animator* a = animator.get();
  if (!a) return;
  _accumulatedDelta += lod.deltaTime;
  // A cap of 0 or less means no cap. With a cap of 0.1 and frames of 0.03, the fourth skipped
  // frame gathers 0.12 and is cut to 0.1.
  if (lod.maxAccumulatedDeltaTime > 0 && _accumulatedDelta > lod.maxAccumulatedDeltaTime)
    _accumulatedDelta = lod.maxAccumulatedDeltaTime;
  const int quality = static_cast<int>(lod.skinQuality);
  // Meshes are written only when the quality changes; the initial -1 stands for none applied.
  if (quality != _lastSkinQuality) {
    for (const auto& ref : skinnedMeshRenderers)
      if (eng::SkinnedMesh* s = ref.get()) s->quality = lod.skinQuality;
    _lastSkinQuality = quality;
  }
  if (lod.shouldTickThisFrame) {
    // The engine's animators step by hand while switched off, so the animator stays off through its step
    // (switching it on and off again around each step would only cost the runtime's bookkeeping).
    a->update(_accumulatedDelta);
    // Cleared only after a step, so time from skipped frames carries over to the next one.
    _accumulatedDelta = 0;
  }
}

void AnimatorLOD::describe(eng::Binder<AnimatorLOD>& b) {
  using A = AnimatorLOD;
  b.base<eng::Component>()
      .field("animator", &A::animator)
      .field("skinnedMeshRenderers", &A::skinnedMeshRenderers)
      .field("frameOffset", &A::frameOffset)
      .field("_hasCachedBounds", &A::_hasCachedBounds)
      .field("_lastSkinQuality", &A::_lastSkinQuality)
      .field("_accumulatedDelta", &A::_accumulatedDelta)
      .field("_registered", &A::_registered);
}

}  // namespace game
