/*
 * Decides as the scene is created whether an object belongs in the current campaign, comparing its
 * two conditions with the saved chapter and faction. Either mismatch alone removes the object.
 */
#include "core/chapter_conditionable.hpp"

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

void ChapterConditionable::registerNames() {
  eng::registerEnum<Campaign>("ChapterConditionable.Campaign", {{"BritishCampaign", Campaign::BritishCampaign},
                                                                 {"GermanCampaign", Campaign::GermanCampaign},
                                                                 {"AnyCampaign", Campaign::AnyCampaign}});
}

void ChapterConditionable::onCreate() {
  // Chapter 0 matches everything. A value of 2 while the saved chapter is 1 counts as a mismatch,
  // whatever the campaign says.
  const bool otherChapter = _KeepInChapter != 0 && _KeepInChapter != SavedValues::_Chapter;
  const bool otherCampaign =
      _KeepInCampaign != Campaign::AnyCampaign && static_cast<int>(_KeepInCampaign) != SavedValues::_Faction;
  if (otherChapter || otherCampaign) eng::destroy(&object());
  eng::destroy(this);
}

void ChapterConditionable::describe(eng::Binder<ChapterConditionable>& b) {
  b.base<eng::Component>()
      .field("_KeepInChapter", &ChapterConditionable::_KeepInChapter)
      .field("_KeepInCampaign", &ChapterConditionable::_KeepInCampaign);
}

}  // namespace game
