/*
 * Names the catalogue entry's fields for the content binder, and turns an entry pointer into its
 * catalogue position.
 */
#include "sandbox/sandbox_item.hpp"

#include "engine/content/binder.hpp"

namespace game {

void SandboxItem::describe(eng::Binder<SandboxItem>& b) {
  b.field("_NameOfItem", &SandboxItem::_NameOfItem)
      .field("_SandboxPrefab", &SandboxItem::_SandboxPrefab)
      .field("_SandboxPrefabPlacing", &SandboxItem::_SandboxPrefabPlacing)
      .field("_RotationByTerain", &SandboxItem::_RotationByTerain)
      .field("_FloatOnWater", &SandboxItem::_FloatOnWater)
      .field("_NonWater", &SandboxItem::_NonWater)
      .field("_PlacingYoffset", &SandboxItem::_PlacingYoffset)
      .field("_UseLastRememberedRotation", &SandboxItem::_UseLastRememberedRotation);
}

int indexInCatalogue(const std::vector<eng::Asset<SandboxItem>>& catalogue, const SandboxItem* entry) {
  // Compares addresses, not contents, so an equal copy of an entry gives -1. The null check keeps
  // an empty catalogue slot from matching a null entry.
  if (!entry) return -1;
  for (size_t i = 0; i < catalogue.size(); ++i)
    if (catalogue[i].get() == entry) return static_cast<int>(i);
  return -1;
}

}  // namespace game
