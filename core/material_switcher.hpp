#pragma once
// MaterialSwitcher: swaps materials on the other mobile platform; here it only removes itself at start.
#include <memory>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Material;
class MeshRenderer;
class SkinnedMesh;
}  // namespace eng

namespace game {

class MaterialSwitcher : public eng::Component {
 public:
  // Kept for content; not read on this platform.
  std::vector<std::shared_ptr<eng::Material>> _Materials;
  eng::Ref<eng::MeshRenderer> _MeshRenderer;
  eng::Ref<eng::SkinnedMesh> _SkinnedMeshRenderer;

  void onStart() override;

  static void describe(eng::Binder<MaterialSwitcher>& b);
};

}  // namespace game
