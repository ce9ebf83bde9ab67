/*
 * Fills and shows one of two panels, unit details or an info box, and stops game time while it is
 * open. The path overload looks up an info box record and hands it to the InfoBox overload, which
 * does the showing. CloseLightBoxView hides everything through CloseBox and then restarts time.
 * Widget references that are not set are skipped, so a partly wired panel still shows the rest.
 */
#include "core/info_controller.hpp"

#include "core/click_sound.hpp"
#include "core/info_box.hpp"
#include "core/mode_manager.hpp"
#include "core/ranks.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/content.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/localization_text.hpp"

namespace game {

namespace {
void setShown(const eng::Ref<eng::Object>& panel, bool shown) {
  if (eng::Object* p = panel.get()) p->setActive(shown);
}
void setText(const eng::Ref<eng::UiText>& widget, const std::string& text) {
  if (eng::UiText* w = widget.get()) w->text = text;
}
}  // namespace

void InfoController::LightBoxView(const Ranks& ranks) {
  setShown(_Lightbox, true);
  runtime().setTimeScale(0);
  setText(_RanksName, ranks._Name);
  setText(_GoldNumber, std::to_string(ranks._RecruitmentPrice));
  // The heading is hidden along with an empty benefits text, so no title stands over a blank area.
  setShown(_HeadOfBenefits, !ranks._Benefits.empty());
  setText(_BenefitsText, ranks._Benefits);
  // The bonus is added when the panel opens and not written back to ranks: a base of 100 with a
  // bonus of 20 shows 120.
  setText(_CellTextHealth, std::to_string(ranks._Health + ModeManager::HealthBonusOfUnitLevel(ranks)));
  setText(_CellTextDamage, std::to_string(ranks._Damage + ModeManager::DamageBonusOfUnitLevel(ranks)));
  if (eng::UiImage* view = _LightboxView.get()) view->sprite = ranks._LightboxViewImage;
}

// Where a localized text is set, its word is written into the record before display, which is why
// infobox is not const. Without one, the text already in the record is shown.
void InfoController::LightBoxView(InfoBox& infobox) {
  setShown(_InfoBox, true);
  runtime().setTimeScale(0);
  if (const LocalizationText* head = infobox._LocalizedHeaderText.get()) infobox._Head = head->GetLocalizedWord();
  if (const LocalizationText* content = infobox._LocalizedContentText.get())
    infobox._Content = content->GetLocalizedWord();
  setText(_Head, infobox._Head);
  setText(_Content, infobox._Content);
  // The record name must match exactly; with another name the panel opens without switching on a
  // tab.
  const std::string tab = infobox.recordName();
  if (tab == "Build mode")
    setShown(_Tab2, true);
  else if (tab == "Strategy mode")
    setShown(_Tab1, true);
  else if (tab == "FPS mode")
    setShown(_Tab3, true);
  PlayClickSound(*this);
}

void InfoController::LightBoxView(const std::string& infoBoxRecordPath) {
  eng::Content* content = eng::Content::current();
  InfoBox* box = content ? content->record<InfoBox>(infoBoxRecordPath).get() : nullptr;
  // Checked before anything is shown, so a bad path leaves the panels closed and time running.
  if (!box) {
    eng::log::warn("InfoController - LightBoxView(): no info box record at " + infoBoxRecordPath);
    return;
  }
  LightBoxView(*box);
}

// Sets the scale to 1 whatever it was before the panel opened.
void InfoController::CloseLightBoxView() {
  CloseBox();
  runtime().setTimeScale(1);
  PlayClickSound(*this);
}

void InfoController::CloseBox() {
  setShown(_Lightbox, false);
  setShown(_InfoBox, false);
  setShown(_Tab1, false);
  setShown(_Tab2, false);
  setShown(_Tab3, false);
}

void InfoController::describe(eng::Binder<InfoController>& b) {
  using I = InfoController;
  // The name LightBoxView has three overloads; the template argument picks the string one for
  // binding.
  b.base<eng::Component>()
      .field("_Lightbox", &I::_Lightbox)
      .field("_RanksName", &I::_RanksName)
      .field("_GoldNumber", &I::_GoldNumber)
      .field("_HeadOfBenefits", &I::_HeadOfBenefits)
      .field("_BenefitsText", &I::_BenefitsText)
      .field("_CellTextHealth", &I::_CellTextHealth)
      .field("_CellTextDamage", &I::_CellTextDamage)
      .field("_LightboxView", &I::_LightboxView)
      .field("_InfoBox", &I::_InfoBox)
      .field("_Head", &I::_Head)
      .field("_Content", &I::_Content)
      .field("_Tab1", &I::_Tab1)
      .field("_Tab2", &I::_Tab2)
      .field("_Tab3", &I::_Tab3)
      .method<const std::string&>("LightBoxView", &I::LightBoxView)
      .method("CloseLightBoxView", &I::CloseLightBoxView)
      .method("CloseBox", &I::CloseBox);
}

}  // namespace game
