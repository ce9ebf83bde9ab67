#pragma once
// OrvelAutoTrench: the trench line tool. While the primary button is held, a preview follows the pointer
// over the ground and a real trench piece is laid in its place every piece length; at the release the
// previews go and so does the tool. Pieces stay out of the undo history.
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class OrvelAutoTrench : public eng::Component {
 public:
  eng::Ref<eng::Object> _TrenchPlacingVisualPrefab;
  eng::Ref<eng::Object> _TrenchPrefab;
  eng::LayerMask _HitLayermask = 0;
  float _TrenchLength = 3;
  float _Yoffset = 0;

  std::vector<eng::Ref<eng::Object>> _PlacingVisuals;
  eng::Vec3 _ActualPosition{0, 0, 0};
  bool _IsBuilding = false;
  eng::Ref<eng::Object> _ActualFence;  // the current preview
  bool _StartWithTransformPosition = false;
  eng::Ref<eng::Object> _StartTransform;  // set by a trench connection point

  void onCreate() override;
  void onFrame() override;

  static void describe(eng::Binder<OrvelAutoTrench>& b);

 private:
  eng::Object* makePreview(const eng::Vec3& at);
  void release();
  bool released_ = false;
};

}  // namespace game
