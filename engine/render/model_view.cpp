#include "engine/render/model_view.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/transform.hpp"

namespace eng {

Mat4 ModelView::modelToWorld() const {
  // The object's place and turn, not its scale: a stand-in box is often a unit shape scaled to size, while
  // the model has its size already.
  const Transform& t = transform();
  const Mat4 placed = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::scale(glm::translate(placed, offset), Vec3(scale));
}

void ModelView::describe(Binder<ModelView>& b) {
  b.base<Component>()
      .field("model", &ModelView::model)
      .field("sideMaterial", &ModelView::sideMaterial)
      .field("standIns", &ModelView::standIns)
      .field("node", &ModelView::node)
      .field("offset", &ModelView::offset)
      .field("scale", &ModelView::scale)
      .field("poses", &ModelView::poses)
      .field("carrier", &ModelView::carrier)
      .field("carrierNode", &ModelView::carrierNode);
}

void SceneryView::describe(Binder<SceneryView>& b) { b.base<ModelView>(); }

void ModelView::NodePose::describe(Binder<NodePose>& b) {
  b.field("node", &NodePose::node).field("object", &NodePose::object);
}

}  // namespace eng
