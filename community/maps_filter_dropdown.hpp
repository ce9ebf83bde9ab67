#pragma once
// MapsFilterDropdown: the browser's sort drop-down, built from buttons: a label that names the browser's
// sort mode each time it shows, and an option list whose choices set the label and ask the browser to
// sort. A choice while a page loads changes the label but not the list.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiText;
}  // namespace eng

namespace game {

class CommunityMapsManager;
class LocalizationText;

class MapsFilterDropdown : public eng::Component {
 public:
  eng::Ref<eng::Object> _DropdownParent;  // the option list
  eng::Ref<eng::UiText> _CurrentlySelectedText;
  eng::Ref<CommunityMapsManager> _CommunityMapsManager;
  eng::Ref<LocalizationText> _LocalizedWordNewest;
  eng::Ref<LocalizationText> _LocalizedWordMostDownloaded;
  eng::Ref<LocalizationText> _LocalizedWordRecommended;
  eng::Ref<LocalizationText> _LocalizedWordMyMaps;

  void ToggleOnOffFilterParent();
  void PressNewest();
  void PressMostDowloaded();
  void PressRecommended();
  void PressMyMaps();

  void onEnable() override;

  static void describe(eng::Binder<MapsFilterDropdown>& b);

 private:
  void choose(const eng::Ref<LocalizationText>& word);
};

}  // namespace game
