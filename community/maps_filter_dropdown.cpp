/*
 * Keeps a sort menu's label and option list in step with the player's choice. On enable the label
 * is set from the browser's current sort mode, so it follows the browser and not the last press.
 * Each Press method first goes through choose, which sets the label and hides the list, and then
 * calls the browser's matching sort handler. A reference that is not set skips its own step and
 * leaves the others running.
 */
#include "community/maps_filter_dropdown.hpp"

#include "community/community_maps_manager.hpp"
#include "engine/content/binder.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/localization_text.hpp"

namespace game {

void MapsFilterDropdown::onEnable() {
  const CommunityMapsManager* browser = _CommunityMapsManager.get();
  if (!browser) return;
  using Mode = CommunityMapsManager::CommunitySortMode;
  const eng::Ref<LocalizationText>* word = &_LocalizedWordNewest;
  // Newest has no case of its own: it and any value not listed keep the word chosen before the
  // switch, so a new mode shows as Newest until it gets a case here.
  switch (browser->currentSortMode) {
    case Mode::MostDownloaded:
      word = &_LocalizedWordMostDownloaded;
      break;
    case Mode::Recommended:
      word = &_LocalizedWordRecommended;
      break;
    case Mode::MyMaps:
      word = &_LocalizedWordMyMaps;
      break;
    default:
      break;
  }
  const LocalizationText* w = word->get();
  // With no label or no word the old text stays; it is not blanked.
  if (eng::UiText* label = _CurrentlySelectedText.get(); label && w) label->text = w->GetLocalizedWord();
}

void MapsFilterDropdown::ToggleOnOffFilterParent() {
  if (eng::Object* list = _DropdownParent.get()) list->setActive(!list->activeSelf());
}

// Label and list are handled separately, so a choice whose word is unset still closes the list and
// only the label keeps its old text.
void MapsFilterDropdown::choose(const eng::Ref<LocalizationText>& word) {
  const LocalizationText* w = word.get();
  if (eng::UiText* label = _CurrentlySelectedText.get(); label && w) label->text = w->GetLocalizedWord();
  if (eng::Object* list = _DropdownParent.get()) list->setActive(false);
}

void MapsFilterDropdown::PressNewest() {
  choose(_LocalizedWordNewest);
  // The label has changed by now and nothing here reads the browser's answer; the next onEnable
  // sets the label from the browser's mode again.
  if (CommunityMapsManager* browser = _CommunityMapsManager.get()) browser->OnClickSortNewest();
}

void MapsFilterDropdown::PressMostDowloaded() {
  choose(_LocalizedWordMostDownloaded);
  if (CommunityMapsManager* browser = _CommunityMapsManager.get()) browser->OnClickSortMostDownloaded();
}

void MapsFilterDropdown::PressRecommended() {
  choose(_LocalizedWordRecommended);
  if (CommunityMapsManager* browser = _CommunityMapsManager.get()) browser->OnClickSortRecommended();
}

void MapsFilterDropdown::PressMyMaps() {
  choose(_LocalizedWordMyMaps);
  if (CommunityMapsManager* browser = _CommunityMapsManager.get()) browser->OnClickSortMyMaps();
}

// The strings are separate from the C++ names: renaming a member does not rename what is
// registered.
void MapsFilterDropdown::describe(eng::Binder<MapsFilterDropdown>& b) {
  using D = MapsFilterDropdown;
  b.base<eng::Component>()
      .field("_DropdownParent", &D::_DropdownParent)
      .field("_CurrentlySelectedText", &D::_CurrentlySelectedText)
      .field("_CommunityMapsManager", &D::_CommunityMapsManager)
      .field("_LocalizedWordNewest", &D::_LocalizedWordNewest)
      .field("_LocalizedWordMostDownloaded", &D::_LocalizedWordMostDownloaded)
      .field("_LocalizedWordRecommended", &D::_LocalizedWordRecommended)
      .field("_LocalizedWordMyMaps", &D::_LocalizedWordMyMaps)
      .method("ToggleOnOffFilterParent", &D::ToggleOnOffFilterParent)
      .method("PressNewest", &D::PressNewest)
      .method("PressMostDowloaded", &D::PressMostDowloaded)
      .method("PressRecommended", &D::PressRecommended)
      .method("PressMyMaps", &D::PressMyMaps);
}

}  // namespace game
