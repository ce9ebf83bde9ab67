/*
 * Builds one mesh from the listed pieces in a single pass that fills four parallel lists: combine
 * instances, vertex weights, bones and bind poses. Everything depends on order, because weights
 * refer to bones by position and bind poses pair with bones by position. The lists are moved into
 * a new mesh and a new component at the end, so each call of MergeMeshes adds another component.
 */
#include "units/skinned_mesh_merger.hpp"

#include <map>
#include <memory>
#include <string>

#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/geom/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace game {

namespace {

// Walks depth first and enters a parent before its children, so the root itself can also be
// matched as a bone.
void indexByName(eng::Object& o, std::map<std::string, eng::Object*>& out) {
  out[o.name()] = &o;  // a later one of the same name wins
  for (std::size_t i = 0; i < o.transform().childCount(); ++i) indexByName(o.transform().child(i)->object(), out);
}

}  // namespace

void SkinnedMeshMerger::MergeMeshes() {
  std::map<std::string, eng::Object*> skeleton;
  // Without a root the index stays empty, and each bone takes the warning branch and stays on its
  // old skeleton.
  if (eng::Object* root = newSkeletonRoot.get()) indexByName(*root, skeleton);

  std::vector<eng::CombineInstance> pieces;
  std::vector<eng::BoneWeight> weights;
  std::vector<eng::Ref<eng::Object>> bones;
  std::vector<eng::Mat4> bindPoses;
  int boneOffset = 0;
  for (const auto& ref : meshesToMerge) {
    const eng::SkinnedMesh* renderer = ref.get();
    // A skipped entry adds to none of the lists and leaves boneOffset alone, so the later pieces
    // still line up.
    if (!renderer || !renderer->mesh) continue;
    const eng::Mesh& mesh = *renderer->mesh;
    pieces.push_back({&mesh, renderer->transform().localToWorld()});
    for (eng::BoneWeight w : mesh.boneWeights()) {
      // Moves piece-local indices into the joined bone list: after a first piece with 20 bones,
      // index 3 of the second piece becomes 23.
      w.boneIndex0 += boneOffset, w.boneIndex1 += boneOffset, w.boneIndex2 += boneOffset, w.boneIndex3 += boneOffset;
      weights.push_back(w);
    }
    for (const auto& boneRef : renderer->bones) {
      eng::Object* own = boneRef.get();
      const std::string name = own ? own->name() : std::string();
      const auto found = skeleton.find(name);
      if (found != skeleton.end()) {
        bones.emplace_back(found->second);
      } else {
        eng::log::warn("Bone " + name + " not found in new skeleton!");
        // An entry is added even when nothing matches, null included; leaving it out would shift
        // the later bones under their weights.
        bones.emplace_back(own);
      }
    }
    // Needs as many bind poses in the mesh as bones on its renderer, since boneOffset advances by
    // the bone count.
    bindPoses.insert(bindPoses.end(), mesh.bindPoses().begin(), mesh.bindPoses().end());
    boneOffset += static_cast<int>(renderer->bones.size());
  }

  auto merged = std::make_shared<eng::Mesh>(eng::Mesh::combine(pieces));
  merged->setName(object().name() + " merged");
  merged->setBoneWeights(std::move(weights));
  merged->setBindPoses(std::move(bindPoses));
  merged->recalculateBounds();
  eng::SkinnedMesh* out = object().addComponent<eng::SkinnedMesh>();
  out->mesh = std::move(merged);
  out->bones = std::move(bones);
  out->rootBone = newSkeletonRoot;
}

void SkinnedMeshMerger::describe(eng::Binder<SkinnedMeshMerger>& b) {
  b.base<eng::Component>()
      .field("newSkeletonRoot", &SkinnedMeshMerger::newSkeletonRoot)
      .field("meshesToMerge", &SkinnedMeshMerger::meshesToMerge)
      .method("MergeMeshes", &SkinnedMeshMerger::MergeMeshes);
}

}  // namespace game
