#pragma once
// ModelView: names the art model (models/*.glb) an object is drawn with in the window. The simulation keeps
// its stand-in shapes (their bounds, colliders and level-of-detail boxes are game state); the window draws
// the model in their place, posed from the object's animator when it has a skin, and hides the stand-ins
// listed here. A model's material named "Side" takes the army's material given here, so both sides share
// one model and still read apart.
//
//   "ModelView": {"model": {"asset": "models/infantry.glb"},
//                 "sideMaterial": {"asset": "materials/units/AlliedUniform.mat.json"},
//                 "standIns": [{"ref": 3}], "offset": [0, 0, 0], "scale": 1,
//                 "poses": [{"node": "Barrel", "object": {"ref": 7}}]}
#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"
#include "engine/render/material.hpp"
#include "engine/render/model.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {

template <class T>
class Binder;

class ModelView : public Component {
 public:
  static constexpr const char* kSideMaterialName = "Side";

  Asset<Model> model;
  std::shared_ptr<Material> sideMaterial;
  // Objects whose renderers the model replaces in the window (the stand-in capsule or boxes), each with
  // everything below it.
  std::vector<Ref<Object>> standIns;
  // A node of the model that turns with an object of the simulation: a gun's barrel as it elevates, a
  // propeller as it spins. The node keeps its pivot; its turn in model space is the object's turn in this
  // object's space, on top of the node's own.
  struct NodePose {
    std::string node;
    Ref<Object> object;
    static void describe(Binder<NodePose>& b);
  };
  std::vector<NodePose> poses;
  // Carried by a node of another view's posed model (a rifle in a figure's hand, grenades on its belt):
  // this object's place relative to the carrier's object moves with that node as the pose moves the node
  // away from its rest. Without a carrier, or while the carrier is not drawn, the model stays in place.
  Ref<ModelView> carrier;
  std::string carrierNode;
  // Empty: the whole model. Else only that node's own mesh, in this object's place: a tank's turret and
  // gun are objects of their own that turn, so each draws its node of one model.
  std::string node;
  // Where the model stands in this object's space.
  Vec3 offset{0, 0, 0};
  float scale = 1;

  // The model's placement: this object's position and rotation (not its scale), then the offset and scale.
  Mat4 modelToWorld() const;

  static void describe(Binder<ModelView>& b);
};

// SceneryView: a model on a scene's own object that the simulation never looks at (a gun nest's sandbags),
// drawn like a ModelView. It is no part of the game's state, so giving a scene one leaves its battles'
// state hashes as they are.
class SceneryView : public ModelView {
 public:
  static void describe(Binder<SceneryView>& b);
};

}  // namespace eng
