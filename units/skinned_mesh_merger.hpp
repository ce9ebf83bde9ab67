#pragma once
// SkinnedMeshMerger: an authoring tool that merges skinned meshes made for one skeleton into a single
// skinned mesh on a new skeleton, matching bones by name.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class SkinnedMesh;
}  // namespace eng

namespace game {

class SkinnedMeshMerger : public eng::Component {
 public:
  eng::Ref<eng::Object> newSkeletonRoot;
  std::vector<eng::Ref<eng::SkinnedMesh>> meshesToMerge;

  // Adds the merged skinned mesh to this object: the pieces' meshes combined under their world matrices,
  // their bone weights renumbered into one bone list of the new skeleton's same-named bones (a bone the
  // skeleton lacks is warned about and kept as it was), their bind poses in the same order.
  void MergeMeshes();

  static void describe(eng::Binder<SkinnedMeshMerger>& b);
};

}  // namespace game
