#include "engine/render/model_view.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"
#include "engine/runtime/transform.hpp"

namespace eng {

Mat4 ModelView::modelToWorld() const {
  return glm::scale(glm::translate(transform().localToWorld(), offset), Vec3(scale));
}

void ModelView::describe(Binder<ModelView>& b) {
  b.base<Component>()
      .field("model", &ModelView::model)
      .field("sideMaterial", &ModelView::sideMaterial)
      .field("standIns", &ModelView::standIns)
      .field("node", &ModelView::node)
      .field("offset", &ModelView::offset)
      .field("scale", &ModelView::scale);
}

}  // namespace eng
