#include "sandbox/item.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"
#include "sandbox/sandbox_item.hpp"

namespace game {

void Item::onStart() {
  if (!_Duplication) _StartScale = transform().localScale();
}

void Item::describe(eng::Binder<Item>& b) {
  b.base<eng::Component>()
      .field("_RotSpeed", &Item::_RotSpeed)
      .field("_ScaSpeed", &Item::_ScaSpeed)
      .field("_StartScale", &Item::_StartScale)
      .field("_MaxScaleFactor", &Item::_MaxScaleFactor)
      .field("_MinScaleFactor", &Item::_MinScaleFactor)
      .field("_DownLimit", &Item::_DownLimit)
      .field("_UpLimit", &Item::_UpLimit)
      .field("_NonScaleObject", &Item::_NonScaleObject)
      .field("_ThisItem", &Item::_ThisItem)
      .field("_Duplication", &Item::_Duplication)
      .field("_IndexOfSandboxItem", &Item::_IndexOfSandboxItem)
      .field("_DigOrigin", &Item::_DigOrigin)
      .field("_PatternOverride", &Item::_PatternOverride)
      .field("_PatternOverrideFlipped", &Item::_PatternOverrideFlipped)
      .field("_CheckpointText", &Item::_CheckpointText)
      .field("_IsRoadWaypoint", &Item::_IsRoadWaypoint)
      .field("_EditingObjectPrefab", &Item::_EditingObjectPrefab)
      .field("_IsSelected", &Item::_IsSelected)
      .field("_HavePoleController", &Item::_HavePoleController)
      .field("_CanBeDeleted", &Item::_CanBeDeleted)
      .field("_CanBeDeletedTimer", &Item::_CanBeDeletedTimer)
      .field("_Id", &Item::_Id)
      .field("_IsAutoCorrectHeightObject", &Item::_IsAutoCorrectHeightObject)
      .field("_IsCoverPoint", &Item::_IsCoverPoint);
}

}  // namespace game
