/*
 * Copies the current language's strings out of localization components into the plain text fields
 * of shared rank and help-box records. Enabling runs one pass at once and schedules two repeats;
 * each pass covers both lists in full, so a repeat simply overwrites the same fields.
 */
#include "frontend/main_menu_manager.hpp"

#include "core/info_box.hpp"
#include "core/ranks.hpp"
#include "frontend/localization_text.hpp"

namespace game {

namespace {
constexpr float kAgainFirst = 0.1f;
constexpr float kAgainSecond = 0.2f;
}  // namespace

void MainMenuManager::onEnable() {
  Translate();
  // Both delays count from this call, so a language set within the first 0.2 s is still picked up
  // by a later pass.
  schedule("Translate", &MainMenuManager::Translate, kAgainFirst);
  schedule("Translate", &MainMenuManager::Translate, kAgainSecond);
}

void MainMenuManager::Translate() {
  for (const eng::Asset<Ranks>& rank : _Ranks) {
    if (!rank) continue;
    // A record without a localization component keeps the string it had, but an empty translation
    // does overwrite it.
    if (const LocalizationText* name = rank->_LocalizedNameText.get()) rank->_Name = name->GetLocalizedWord();
    if (const LocalizationText* benefits = rank->_LocalizedBenefitsText.get())
      rank->_Benefits = benefits->GetLocalizedWord();
  }
  for (const eng::Asset<InfoBox>& box : _InfoBoxes) {
    if (!box) continue;
    if (const LocalizationText* head = box->_LocalizedHeaderText.get()) box->_Head = head->GetLocalizedWord();
    if (const LocalizationText* content = box->_LocalizedContentText.get())
      box->_Content = content->GetLocalizedWord();
  }
}

void MainMenuManager::describe(eng::Binder<MainMenuManager>& b) {
  b.base<eng::Component>()
      .field("_Ranks", &MainMenuManager::_Ranks)
      .field("_InfoBoxes", &MainMenuManager::_InfoBoxes)
      .method("Translate", &MainMenuManager::Translate);
}

}  // namespace game
