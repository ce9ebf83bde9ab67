#pragma once
// SelectedUnitManager: a slot highlight; shows the image of the selected slot and hides the others.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiImage;
}  // namespace eng

namespace game {

class SelectedUnitManager : public eng::Component {
 public:
  std::vector<eng::Ref<eng::UiImage>> _SelectedSlotImages;
  int _ActualSelectedSlot = 0;

  void UpdateSelectedImage();

  static void describe(eng::Binder<SelectedUnitManager>& b);
};

}  // namespace game
