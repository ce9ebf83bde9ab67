/*
 * Runs the localization components on a stepped runtime and checks which text, size, font, scale
 * and position a language gives. The tests steer them through the static SavedValues::_Language, a
 * plain integer that may also hold values that are no language. Writing it changes nothing on
 * screen by itself: a component reads it when it is enabled, on its first frame, at a timed
 * refresh or when told to update. That makes the order of setting fields, setting the language and
 * enabling part of what is tested. The static FontsSetup::_I supplies sizes and fonts to the
 * texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/info_box.hpp"
#include "core/ranks.hpp"
#include "core/saved_values.hpp"
#include "engine/io/preferences.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/ui_events.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/fonts_setup.hpp"
#include "frontend/localization_menu.hpp"
#include "frontend/localization_scale_changer.hpp"
#include "frontend/localization_text.hpp"
#include "frontend/main_menu_manager.hpp"
#include "frontend/ui_offset.hpp"
#include "tests/frontend/support.hpp"

namespace game {
namespace {

using SV = SavedValues;
using testing::FrontendTest;

// Indexed by language number, so the order matters: 0 is English, 2 German, 13 Russian. Leaving
// out a name would still compile and put a null pointer at the end.
const char* const kNames[kLanguageCount] = {
    "English", "French",   "German",     "Polski",    "Spanish",    "Italiano", "Japanese", "Czech",
    "Korean",  "Chinese",  "Hindi",      "Arabian",   "Turkish",    "Russian",  "Ukrainian", "Portuguese",
    "Slovak",  "Filipino", "Vietnamese", "Hungarian", "BrazilianPortuguese", "Indonesian", "Thai", "Romanian"};

// Every translation set to its language's name.
void fillTranslations(LocalizationText& t) {
  // textOf gives a const reference to the field itself, and the cast writes through it. This is
  // allowed because `t` is not a const object.
  for (int l = 0; l < kLanguageCount; ++l) const_cast<std::string&>(t.textOf(l)) = kNames[l];
}

TEST(LocalizationSize, PercentTimesBaseInSinglePrecisionRoundedHalfToEven) {
  struct Case {
    int percent, base, size;
  };
  const Case cases[] = {
      {150, 15, 22},  // 22.5
      {150, 13, 20},  // 19.5
      {100, 17, 17},
      {120, 25, 30},  // 1.2f x 25 lies just below 30
      {50, 15, 8},    // 7.5
      {50, 13, 6},    // 6.5
      {0, 40, 0},
      {100, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LocalizationText::scaledSize(c.percent, c.base), c.size) << c.percent << "% of " << c.base;
}

TEST(LocalizationWord, EachLanguageItsFieldAndEveryOtherValueEnglish) {
  LocalizationText t;
  fillTranslations(t);
  // Runs past both ends of the valid numbers 0 to 23, so negative values and 24 and 25 have to
  // read as English.
  for (int l = -2; l <= 25; ++l) {
    SV::_Language = l;
    EXPECT_EQ(t.GetLocalizedWord(), isLanguage(l) ? kNames[l] : "English") << l;
  }
  t._FrenchText.clear();
  SV::_Language = 1;
  EXPECT_EQ(t.GetLocalizedWord(), "");  // never replaced by English
  // There is no fixture here to reset the static, and French would otherwise stay selected for the
  // next test.
  SV::restoreStartValues();
}

// Gives French a size of 150 % and a font, but German a size of 120 % and no font. The two
// together show that size and font are decided separately.
class LocalizationTextTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    eng::Object* fontsObject = runtime().createObject("Fonts");
    fonts_ = fontsObject->addComponent<FontsSetup>();
    fonts_->_FrenchTextSizePercent = 150;
    fonts_->_FrenchFont = "fonts/French.ttf";
    fonts_->_GermanTextSizePercent = 120;
  }
  void TearDown() override {
    // The static outlives the test, so it is cleared to keep these fonts away from tests that run
    // without any.
    FontsSetup::_I = nullptr;
    FrontendTest::TearDown();
  }

  // A label of size 15 in the base font with a localization component after it.
  LocalizationText* label(eng::UiText** widget = nullptr) {
    eng::CreationBatch batch(runtime());  // content sets the fields before creation
    eng::Object* o = batch.createObject("Label");
    eng::UiText* text = o->addComponent<eng::UiText>();
    text->fontSize = 15;
    text->font = "fonts/Base.ttf";
    LocalizationText* loc = o->addComponent<LocalizationText>();
    fillTranslations(*loc);
    // The components start here, with size 15 and the base font already in place. The localization
    // component takes these as its base and at once applies the language selected at that moment,
    // so a test that wants another one sets it before calling label().
    batch.commit();
    if (widget) *widget = text;
    return loc;
  }

  FontsSetup* fonts_ = nullptr;
};

TEST_F(LocalizationTextTest, SizeAndFontFollowTheLanguageAndTheDefaultFontIsNeverRestored) {
  eng::UiText* text = nullptr;
  LocalizationText* loc = label(&text);
  EXPECT_TRUE(loc->_SizeSet);
  EXPECT_EQ(loc->_DefaultTextSize, 15);
  EXPECT_EQ(loc->_DefaultFont, "fonts/Base.ttf");

  struct Step {
    int language;
    const char* text;
    int size;
    const char* font;
  };
  // The steps build on each other, as each finds the widget the way the last one left it. Sizes
  // still come from the base of 15: German gives 18, which is 120 % of 15, and not 26, which would
  // be 120 % of the 22 before it.
  const Step steps[] = {
      {1, "French", 22, "fonts/French.ttf"},
      {2, "German", 18, "fonts/French.ttf"},  // no font of its own: the last one stays
      {0, "English", 15, "fonts/French.ttf"},
      {1, "French", 22, "fonts/French.ttf"},
      {24, "English", 22, "fonts/French.ttf"},  // not a language: size and font as they were
      {-1, "English", 22, "fonts/French.ttf"},
  };
  for (const Step& s : steps) {
    SV::_Language = s.language;
    loc->UpdateText();
    EXPECT_EQ(text->text, s.text) << s.language;
    EXPECT_EQ(text->fontSize, s.size) << s.language;
    EXPECT_EQ(text->font, s.font) << s.language;
  }
  // The base is recorded once: a later enabling does not take the widget's current size as the base.
  loc->setEnabled(false);
  // The widget stands at 22 from the French step when it is enabled again under German, so a newly
  // taken base would give 26 here instead of 18.
  SV::_Language = 2;
  loc->setEnabled(true);
  EXPECT_EQ(text->fontSize, 18);
}

TEST_F(LocalizationTextTest, ABaseSizeNeverRecordedLeavesCodesWidgetAsItIs) {
  // A text on an object without a widget, put into a widget of code's choice.
  eng::Object* holder = runtime().createObject("Holder");
  // With no text widget on its own object there is no size to record, so _SizeSet stays false.
  LocalizationText* loc = holder->addComponent<LocalizationText>();
  fillTranslations(*loc);
  EXPECT_FALSE(loc->_SizeSet);
  eng::Object* other = runtime().createObject("Other");
  eng::UiText* widget = other->addComponent<eng::UiText>();
  widget->fontSize = 30;
  SV::_Language = 1;
  // Writes into the widget passed in. Without a base the 150 % has nothing to apply to, so 30
  // stays and does not become 45.
  loc->LocalizedWord(widget);
  EXPECT_EQ(widget->text, "French");
  EXPECT_EQ(widget->fontSize, 30);
  EXPECT_EQ(widget->font, "fonts/French.ttf");  // the font still follows the language
  EXPECT_FALSE(loc->_SizeSet);                  // and the new widget's size is not recorded

  // A manual base size wins over the widget's.
  eng::CreationBatch batch(runtime());
  eng::Object* m = batch.createObject("ManualBatch");
  eng::UiText* mt = m->addComponent<eng::UiText>();
  mt->fontSize = 40;
  LocalizationText* ml = m->addComponent<LocalizationText>();
  ml->_ManualSize = true;
  // Both manual fields have to be set before the commit, which already applies the size. French is
  // still selected, so taking the widget's 40 as the base would give 60.
  ml->_DefaultTextSize = 20;
  batch.commit();
  EXPECT_FALSE(ml->_SizeSet);
  EXPECT_EQ(mt->fontSize, 30);  // 150 % of 20
}

TEST_F(LocalizationTextTest, WithoutFontsSetupOnlyTheTextChanges) {
  // The component made in SetUp still exists, but texts can no longer reach it through the static,
  // so French's 150 % and its font are not applied.
  FontsSetup::_I = nullptr;
  eng::UiText* text = nullptr;
  SV::_Language = 1;
  label(&text);
  EXPECT_EQ(text->text, "French");
  EXPECT_EQ(text->fontSize, 15);
  EXPECT_EQ(text->font, "fonts/Base.ttf");
}

TEST_F(LocalizationTextTest, FontsSetupSurvivesSceneLoads) {
  // The new scene creates just an unrelated object, so a FontsSetup found afterwards has to be the
  // earlier one, carried over.
  loadScene("Next", [](eng::Runtime& r) { r.createObject("Something"); });
  step();
  ASSERT_NE(FontsSetup::_I.get(), nullptr);
  EXPECT_EQ(FontsSetup::_I.get(), fonts_);
}

TEST_F(FrontendTest, ScaleChangerActsForTheFirstFourteenLanguagesOnly) {
  eng::UiRect* root = canvasRect();
  eng::UiRect* element = rectUnder(&root->object(), 100, 40);
  // Has to come before the component is added, because the component records the scale it finds
  // then as its default.
  element->transform().setLocalScale({2, 2, 1});
  SV::_Language = 0;
  LocalizationScaleChanger* changer = element->object().addComponent<LocalizationScaleChanger>();
  // Despite its name this holds a complete scale that replaces the current one: x goes from 2 to
  // 1.5, not to 3.5.
  changer->_FrenchOffset = {1.5f, 1.5f, 1};
  EXPECT_EQ(changer->_DefaultScale, eng::Vec3(2, 2, 1));

  // The order matters: 14 and 30 come after French, so 1.5 shows that the scale was left alone and
  // not reset. Then 13, the last language handled, has a zero vector and brings back the default
  // of 2.
  const std::pair<int, eng::Vec3> cases[] = {
      {1, {1.5f, 1.5f, 1}},  // its own scale
      {2, {2, 2, 1}},        // German's zero vector: the default scale
      {1, {1.5f, 1.5f, 1}},
      {14, {1.5f, 1.5f, 1}},  // Ukrainian: whatever it had
      {30, {1.5f, 1.5f, 1}},
      {13, {2, 2, 1}},
  };
  for (const auto& [language, scale] : cases) {
    SV::_Language = language;
    changer->setEnabled(false);
    changer->setEnabled(true);  // enabling looks again
    EXPECT_EQ(element->transform().localScale(), scale) << language;
  }
}

TEST_F(FrontendTest, UiOffsetMovesOnceOnTheFirstFrameForTheFirstFourteenLanguages) {
  eng::UiRect* root = canvasRect();
  SV::_Language = 13;
  eng::UiRect* moved = rectUnder(&root->object(), 50, 50, "Moved");
  UiOffset* offset = moved->object().addComponent<UiOffset>();
  offset->_RussianOffset = {10, -4, 0};
  eng::UiRect* kept = rectUnder(&root->object(), 50, 50, "Kept");
  SV::_Language = 14;
  kept->object().addComponent<UiOffset>()->_EnglishOffset = {7, 7, 0};

  // Both elements get their first frame under Russian. `kept` has just its English offset filled
  // in, and that does not stand in for the missing Russian one.
  SV::_Language = 13;
  EXPECT_EQ(moved->anchoredPosition(), eng::Vec2(0, 0));  // not before its first frame
  step();
  EXPECT_EQ(moved->anchoredPosition(), eng::Vec2(10, -4));
  offset->setEnabled(false);
  offset->setEnabled(true);
  // A second move would add up to (20, -8).
  step(2);
  EXPECT_EQ(moved->anchoredPosition(), eng::Vec2(10, -4));  // once per life

  // Ukrainian is a valid language but lies outside the first fourteen (0 to 13), so nothing moves
  // and the English (7, 7) is not used instead.
  SV::_Language = 14;
  eng::UiRect* late = rectUnder(&root->object(), 50, 50, "Late");
  late->object().addComponent<UiOffset>()->_EnglishOffset = {7, 7, 0};
  step();
  EXPECT_EQ(late->anchoredPosition(), eng::Vec2(0, 0));
  EXPECT_EQ(kept->anchoredPosition(), eng::Vec2(0, 0));
}

TEST_F(FrontendTest, ALanguageChoiceIsSavedAndBringsBackTheMainMenuWithItsTexts) {
  eng::addUiServices(runtime());
  eng::Object* languageCanvas = runtime().createObject("LanguageCanvas");
  languageCanvas->addComponent<eng::UiCanvas>();
  eng::Object* mainCanvas = runtime().createObject("MainCanvas");
  mainCanvas->addComponent<eng::UiCanvas>();
  eng::Object* title = runtime().createObject("Title", mainCanvas);
  eng::UiText* titleText = title->addComponent<eng::UiText>();
  fillTranslations(*title->addComponent<LocalizationText>());
  // Hidden before the choice, as it would be while the language menu is open. Showing it again
  // enables the title's localization component, which then reads the language, so the menu has to
  // store the number before it switches canvases.
  mainCanvas->setActive(false);

  LocalizationMenu* menu = languageCanvas->addComponent<LocalizationMenu>();
  menu->_LocalizationMenuCanvas = languageCanvas->getComponent<eng::UiCanvas>();
  menu->_MainMenuCanvas = mainCanvas->getComponent<eng::UiCanvas>();
  EXPECT_EQ(eng::UiEvents::current()->dragThreshold(), 10);
  // Overwrites the value from enabling; without this, the 10 checked below could still be the
  // first one and would not prove a second setting.
  eng::setDragThreshold(1);
  runSeconds(0.12f);
  EXPECT_EQ(eng::UiEvents::current()->dragThreshold(), 10);  // set again 0.1 s after enabling

  menu->SetLocalizationLanguage(2);
  EXPECT_EQ(SV::_Language, 2);
  // The default of -1 differs from the choice, so a key that was never written fails the check.
  EXPECT_EQ(eng::preferences().getInt("_Language", -1), 2);  // saved at once
  EXPECT_FALSE(languageCanvas->activeSelf());
  EXPECT_TRUE(mainCanvas->activeSelf());
  EXPECT_EQ(titleText->text, "German");

  // No range check: the value is kept and reads as English.
  languageCanvas->setActive(true);
  // Back to the state before a choice, so that the title is enabled anew and reads the new number.
  mainCanvas->setActive(false);
  menu->SetLocalizationLanguage(31);
  EXPECT_EQ(SV::_Language, 31);
  EXPECT_EQ(titleText->text, "English");
}

TEST_F(FrontendTest, MainMenuManagerRetranslatesUnitAndHelpRecordsOnEnableAndTwiceAfter) {
  // These texts sit on an object without a widget and serve purely as tables of translations for
  // the records.
  eng::Object* texts = runtime().createObject("Texts");
  LocalizationText* head = texts->addComponent<LocalizationText>();
  LocalizationText* body = texts->addComponent<LocalizationText>();
  head->_EnglishText = "Build mode";
  head->_GermanText = "Baumodus";
  body->_EnglishText = "Place units";
  body->_GermanText = "Einheiten setzen";
  InfoBox box;
  box._Head = "old";
  box._Content = "old";
  box._LocalizedHeaderText = head;
  box._LocalizedContentText = body;
  // Has no localized texts attached, so its own wording has to stay.
  InfoBox untranslated;
  untranslated._Head = "kept";

  LocalizationText* name = texts->addComponent<LocalizationText>();
  name->_EnglishText = "Sniper";
  name->_GermanText = "Scharfschütze";
  Ranks sniper;
  sniper._Name = "old";
  sniper._Benefits = "kept";  // no benefits text: stays
  sniper._LocalizedNameText = name;

  SV::_Language = 2;
  eng::Object* menu = runtime().createObject("Menu");
  // Inactive while the lists are filled; otherwise the manager would be enabled at once and find
  // them empty.
  menu->setActive(false);
  MainMenuManager* manager = menu->addComponent<MainMenuManager>();
  // The empty entry comes first on purpose: it has to be skipped without ending the loop, or the
  // sniper behind it would keep its old name.
  manager->_Ranks = {eng::Asset<Ranks>(), eng::Asset<Ranks>(&sniper)};
  manager->_InfoBoxes = {eng::Asset<InfoBox>(&box), eng::Asset<InfoBox>(), eng::Asset<InfoBox>(&untranslated)};
  menu->setActive(true);
  EXPECT_EQ(box._Head, "Baumodus");
  EXPECT_EQ(box._Content, "Einheiten setzen");
  EXPECT_EQ(untranslated._Head, "kept");
  EXPECT_EQ(sniper._Name, "Scharfschütze");
  EXPECT_EQ(sniper._Benefits, "kept");

  SV::_Language = 0;
  // Time counts from enabling. 0.12 s passes the refresh at 0.1 s, which picks up English; another
  // 0.1 s makes 0.22 s and passes the one at 0.2 s, which picks up German. The final switch to
  // English comes after both, so the records keep the German text.
  runSeconds(0.12f);
  EXPECT_EQ(box._Head, "Build mode");
  SV::_Language = 2;
  runSeconds(0.1f);
  EXPECT_EQ(box._Head, "Baumodus");
  SV::_Language = 0;
  runSeconds(0.3f);
  EXPECT_EQ(box._Head, "Baumodus");  // nothing after 0.2 s
}

}  // namespace
}  // namespace game
