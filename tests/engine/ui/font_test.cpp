// Font metrics: the shipped DejaVu Sans through FreeType, the fixed-advance fallback, UTF-8 and text sizes.
#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace eng::test {
namespace {

// The font store is one object shared by the whole process, so the root folder set for a test is
// cleared again afterwards and does not carry over to later tests.
class FontTest : public ::testing::Test {
 protected:
  FontTest() { Fonts::instance().setRoot(std::string(WW_SOURCE_DIR) + "/content"); }
  ~FontTest() override { Fonts::instance().setRoot({}); }
};

TEST_F(FontTest, DejaVuSansMeasuresFromItsDesignUnits) {
  std::string error;
  const FontMetrics* f = Fonts::instance().load("fonts/DejaVuSans.ttf", &error);
  ASSERT_TRUE(f) << error;
  EXPECT_EQ(dynamic_cast<const FreeTypeFont*>(f)->familyName(), "DejaVu Sans");
  // 2048 units to the em; lines 2384 units apart.
  EXPECT_FLOAT_EQ(f->lineHeight(20), 20 * 2384.0f / 2048.0f);
  EXPECT_GT(f->ascent(20), f->descent(20));
  EXPECT_LT(f->advance(U'i', 20), f->advance(U'W', 20));
  EXPECT_FLOAT_EQ(f->advance(U'W', 40), 2 * f->advance(U'W', 20));  // no hinting: exact scaling
  // A line is its advances (and kerning); lines stack.
  const float ab = f->advance(U'a', 16) + f->kerning(U'a', U'b', 16) + f->advance(U'b', 16);
  EXPECT_FLOAT_EQ(f->lineWidth("ab", 16), ab);
  // The width is that of the widest line, here "abab", and the height is the line height times the
  // number of lines.
  const Vec2 two = f->measure("ab\nabab", 16);
  EXPECT_FLOAT_EQ(two.y, 2 * f->lineHeight(16));
  EXPECT_GT(two.x, ab);
  EXPECT_TRUE(dynamic_cast<const FreeTypeFont*>(f)->hasGlyph(U'é'));
  EXPECT_EQ(&Fonts::instance().get("fonts/DejaVuSans.ttf"), f);  // loaded once
}

TEST_F(FontTest, FixedFallbackForTestsAndForFontsThatCannotBeRead) {
  const FontMetrics& fixed = Fonts::fallback();
  // Each fallback character is half the font size wide and a line is 1.2 times the size high: 3 *
  // 10 = 30 and 20 * 1.2 = 24.
  EXPECT_EQ(fixed.measure("abc", 20), Vec2(30, 24));
  // Empty text has no height either; it does not count as one blank line.
  EXPECT_EQ(fixed.measure("", 20), Vec2(0, 0));
  EXPECT_EQ(fixed.measure("é\nxyz", 10), Vec2(15, 24));  // characters, not bytes
  LogCapture logs;
  EXPECT_EQ(&Fonts::instance().get("fonts/Missing.ttf"), &fixed);
  EXPECT_EQ(&Fonts::instance().get("fonts/Missing.ttf"), &fixed);
  // Two requests for the same missing font log one line. The empty name below gives the fallback
  // without logging at all.
  EXPECT_EQ(logs.lines().size(), 1u);
  EXPECT_EQ(&Fonts::instance().get(""), &fixed);
  EXPECT_EQ(logs.lines().size(), 1u);

  UiText text;
  text.text = "Start\nBattle!";
  text.fontSize = 20;
  // The longer line, "Battle!", has 7 characters of 10 each, and two lines of 24 make the 48
  // below.
  EXPECT_FLOAT_EQ(text.preferredWidth(), 70);
  EXPECT_FLOAT_EQ(text.preferredHeight(), 48);
  text.font = "fonts/DejaVuSans.ttf";
  EXPECT_GT(text.preferredWidth(), 40);
  EXPECT_LT(text.preferredWidth(), 90);
}

TEST(Utf8Test, MalformedBytesEachBecomeOneReplacementCharacter) {
  // The valid part holds sequences of one to four bytes. After it, 0xFF can never start a
  // character, 0xC3 lacks its second byte, and the text ends inside a three-byte sequence.
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xC3z\xE2\x82";
  std::vector<char32_t> got;
  // nextCodepoint moves pos forward itself and must advance by at least one byte, or this loop
  // would not end. A bad byte uses up only itself, so the z after 0xC3 survives and the two bytes
  // at the end give two replacements.
  for (size_t pos = 0; pos < s.size();) got.push_back(nextCodepoint(s, pos));
  EXPECT_EQ(got, (std::vector<char32_t>{U'a', 0xE9, 0x20AC, 0x1F600, 0xFFFD, 0xFFFD, U'z', 0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace eng::test
