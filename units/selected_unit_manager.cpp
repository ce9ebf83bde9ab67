/*
 * Compares each image's index with _ActualSelectedSlot; set the slot first and then call
 * UpdateSelectedImage, as changing the field alone redraws nothing.
 */
#include "units/selected_unit_manager.hpp"

#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace game {

void SelectedUnitManager::UpdateSelectedImage() {
  // A slot outside the list, such as -1, matches no index and hides every image.
  for (std::size_t i = 0; i < _SelectedSlotImages.size(); ++i)
    if (eng::UiImage* image = _SelectedSlotImages[i].get())
      image->object().setActive(static_cast<int>(i) == _ActualSelectedSlot);
}

void SelectedUnitManager::describe(eng::Binder<SelectedUnitManager>& b) {
  b.base<eng::Component>()
      .field("_SelectedSlotImages", &SelectedUnitManager::_SelectedSlotImages)
      .field("_ActualSelectedSlot", &SelectedUnitManager::_ActualSelectedSlot)
      .method("UpdateSelectedImage", &SelectedUnitManager::UpdateSelectedImage);
}

}  // namespace game
