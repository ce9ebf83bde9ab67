/*
 * Builds a rectangular grid of slots from one template and keeps a reference to each in a map of
 * vectors. Starting the component lays out the full grid; later calls can place a single slot or a
 * block into cells that already exist. Both routes end in placeSlot, which checks the cell before
 * it creates anything.
 */
#include "core/build_array.hpp"

#include <algorithm>
#include <string>

#include "core/build_slot.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void BuildArray::onStart() {
  _I = this;
  if (eng::SpriteRenderer* marker = getComponent<eng::SpriteRenderer>()) eng::destroy(marker);
  CreateBuildArray();
}

void BuildArray::CreateBuildArray() {
  const eng::Vec3 origin = transform().position();
  for (int c = 0; c < _ArrayWidth; ++c) {
    // A negative height is clamped to 0, since the cast to size_t would otherwise ask for an
    // enormous vector.
    _BuildSlotsGrid[c] = std::vector<eng::Ref<BuildSlot>>(static_cast<size_t>(std::max(_ArrayHeight, 0)));
    // With spacing 1, c = 2 and r = 3 lands at the origin plus (2, 0, 3).
    for (int r = 0; r < _ArrayHeight; ++r)
      placeSlot(origin + eng::Vec3{_SpaceBetweenTiles * c, 0, _SpaceBetweenTiles * r}, c, r);
  }
}

void BuildArray::CreateBuildSlot(const eng::Transform& pTransform, int column, int row, bool isCannon) {
  const eng::Vec3 at = pTransform.position();
  const float y = transform().position().y;
  if (!isCannon) {
    // The row is the map key, which runs along x, and the column is the index, which runs along z.
    placeSlot(eng::Vec3{at.x, y, at.z}, row, column);
    return;
  }
  // Three indices by five keys. For row 3 and column 4 this covers keys 4 down to 0 and indices 5
  // down to 3, with positions shifted by the same steps.
  for (int i = 0; i < 3; ++i)
    for (int j = -1; j <= 3; ++j)
      placeSlot(eng::Vec3{at.x - _SpaceBetweenTiles * j, y, at.z - _SpaceBetweenTiles * (i - 1)}, row - j,
                column + 1 - i);
}

void BuildArray::placeSlot(const eng::Vec3& position, int key, int index) {
  const BuildSlot* slotTemplate = _BuildSlotTemplate.get();
  if (!slotTemplate) return;
  auto cells = _BuildSlotsGrid.find(key);
  // Uses find rather than operator[], so a bad key does not add an empty row.
  if (cells == _BuildSlotsGrid.end() || index < 0 || index >= static_cast<int>(cells->second.size())) {
    eng::log::warn("BuildArray - CreateBuildSlot(): cell [" + std::to_string(key) + "][" + std::to_string(index) +
                   "] is outside the grid");
    return;
  }
  cells->second[static_cast<size_t>(index)] = eng::instantiate(*slotTemplate, position, transform().rotation());
}

void BuildArray::DeleteArray() {
  for (auto& [key, cells] : _BuildSlotsGrid)
    for (auto& cell : cells)
      if (BuildSlot* slot = cell.get()) eng::destroy(&slot->object());
  // Drops the keys too, so placeSlot refuses every cell until CreateBuildArray makes the rows
  // again.
  _BuildSlotsGrid.clear();
}

void BuildArray::describe(eng::Binder<BuildArray>& b) {
  using A = BuildArray;
  b.base<eng::Component>()
      .field("_ArrayWidth", &A::_ArrayWidth)
      .field("_ArrayHeight", &A::_ArrayHeight)
      .field("_SpaceBetweenTiles", &A::_SpaceBetweenTiles)
      .field("_BuildSlotTemplate", &A::_BuildSlotTemplate)
      .method("CreateBuildArray", &A::CreateBuildArray)
      .method("DeleteArray", &A::DeleteArray);
}

}  // namespace game
