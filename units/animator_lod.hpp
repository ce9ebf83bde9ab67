#pragma once
// AnimatorLOD: sits on an animated character and lets the scene's AnimatorLODManager step its animator by
// hand. Once registered with a manager the animator stays switched off and is stepped only on the frames the
// manager picks, with the frame time gathered since its last step; until then it runs by itself, so a scene
// without a manager never freezes a soldier's reload or throw (both end on animation events).
#include <vector>

#include "engine/geom/bounds.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Animator;
class Drawable;
}  // namespace eng

namespace game {

class AnimatorLOD : public eng::Component {
 public:
  // What the manager hands a character each frame.
  struct LodApply {
    int updateRate = 1;
    eng::SkinQuality skinQuality = eng::SkinQuality::Auto;
    bool isVisible = true;
    bool shouldTickThisFrame = false;
    float deltaTime = 0;
    float maxAccumulatedDeltaTime = 0;
  };

  eng::Ref<eng::Animator> animator;                    // found among the children when unset
  std::vector<eng::Ref<eng::SkinnedMesh>> skinnedMeshRenderers;  // every child's when empty
  int frameOffset = 0;  // spreads the characters' steps over frames; drawn from 0..1023 when 0
  eng::Bounds _cachedBounds;
  bool _hasCachedBounds = false;
  int _lastSkinQuality = -1;  // none applied yet
  float _accumulatedDelta = 0;
  bool _registered = false;

  void Apply(const LodApply& lod);
  const eng::Bounds& GetCachedBounds();
  eng::Vec3 GetDistanceAnchorPosition() const { return transform().position(); }
  // The union of the skinned meshes' world boxes; a character without one (the primitive stand-ins) takes
  // the box of its other visible renderers, so that its visibility follows the character and not the
  // world origin.
  void RecalculateCachedBounds();
  void TryRegister();

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onLateStep() override;

  static void describe(eng::Binder<AnimatorLOD>& b);

 private:
  void findParts();

  std::vector<eng::Ref<eng::Drawable>> otherRenderers_;
};

}  // namespace game
