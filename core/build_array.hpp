#pragma once
// BuildArray: lays out a grid of infantry slots when it starts; the editor marker sprite on its object goes.
// Grid cells are addressed [key][index]: keys 0.._ArrayWidth-1, each holding _ArrayHeight cells.
#include <map>
#include "engine/math/math.hpp"
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class BuildSlot;

class BuildArray : public eng::Component {
 public:
  static inline eng::Ref<BuildArray> _I;

  int _ArrayWidth = 5;
  int _ArrayHeight = 10;
  float _SpaceBetweenTiles = 1;
  eng::Ref<BuildSlot> _BuildSlotTemplate;
  std::map<int, std::vector<eng::Ref<BuildSlot>>> _BuildSlotsGrid;

  void CreateBuildArray();
  // One slot at the transform's ground position, or with isCannon a block of fifteen around it. A cell
  // outside the grid is skipped with a warning.
  void CreateBuildSlot(const eng::Transform& pTransform, int column, int row, bool isCannon);
  void DeleteArray();

  void onStart() override;

  static void describe(eng::Binder<BuildArray>& b);

 private:
  void placeSlot(const eng::Vec3& position, int key, int index);
};

}  // namespace game
