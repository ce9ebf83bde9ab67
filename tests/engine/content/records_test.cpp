/*
 * Turns records into JSON text and back and checks both the text and what is logged. A record's
 * describe function names its fields, toJson writes them in that order, and fromJson starts from
 * the defaults and fills in the keys it finds. Text that is not an object gives no record and an
 * error, while a bad value inside one costs a warning and keeps the record. Tests that count
 * messages create their LogCapture before the read, and the enum names are registered by a static
 * object.
 */
#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/content/records.hpp"

using namespace eng;

namespace {

enum class Side { Ally = 0, Enemy = 1, Neutral = 2 };

struct Point {
  float x = 0;
  float z = 0;
  static void describe(Binder<Point>& b) { b.field("x", &Point::x).field("z", &Point::z); }
  bool operator==(const Point&) const = default;
};

// Holds one field of each kind the tests need. Defaults such as -1 and Neutral differ from zero,
// so a field left alone can be told from one read as 0. The defaulted comparison lets a round trip
// be checked as a whole.
struct Placed {
  int _IndexOfSandboxItem = -1;
  float _PositionX = 0;
  std::string _CheckpointText;
  bool _Locked = false;
  Side _Faction = Side::Neutral;
  std::vector<Point> _Path;
  Point _Anchor;
  std::vector<int> _Tags;
  std::vector<bool> _Flags;
  static void describe(Binder<Placed>& b) {
    b.field("_IndexOfSandboxItem", &Placed::_IndexOfSandboxItem)
        .field("_PositionX", &Placed::_PositionX)
        .field("_CheckpointText", &Placed::_CheckpointText)
        .field("_Locked", &Placed::_Locked)
        .field("_Faction", &Placed::_Faction)
        .field("_Path", &Placed::_Path)
        .field("_Anchor", &Placed::_Anchor)
        .field("_Tags", &Placed::_Tags)
        .field("_Flags", &Placed::_Flags);
  }
  bool operator==(const Placed&) const = default;
};

// A record that inherits fields and fixes itself up after loading.
struct Band : Point {
  int rate = 1;
  // Not listed in describe, so it is neither written nor read and only the hook changes it.
  int hookRuns = 0;
  static void describe(Binder<Band>& b) {
    // Runs after the fields are read, so it sees the loaded rate: -3 becomes 1.
    b.base<Point>().field("rate", &Band::rate).onLoad([](Band& band) {
      if (band.rate <= 0) band.rate = 1;
      ++band.hookRuns;
    });
  }
};

struct Registered {
  Registered() { registerEnum<Side>("Faction", {{"Ally", Side::Ally}, {"Enemy", Side::Enemy}, {"Neutral", Side::Neutral}}); }
};
// Built during static initialization, so the Faction names are there before a test reads or writes
// a Side.
const Registered registered;

int errors(const LogCapture& cap) {
  int n = 0;
  // The comparison adds 1 for an error line and 0 for others.
  for (const auto& l : cap.lines()) n += l.level == LogLevel::Error;
  return n;
}

}  // namespace

TEST(Records, WriteCompactEveryKeyInDeclarationOrderAndReadBackExactly) {
  Placed p;
  p._IndexOfSandboxItem = 7;
  p._PositionX = 0.1f;
  // The quotes have to be escaped, while the two UTF-8 bytes at the end are written as they are.
  p._CheckpointText = "say \"hi\" \xc3\xa9";
  p._Locked = true;
  p._Faction = Side::Enemy;
  p._Path = {{1.5f, -2.25f}, {1e-7f, 3.4028235e38f}};
  // 16777217 is 2^24 + 1, which a float cannot hold. The literal itself rounds to 16777216, and
  // that is what the text shows.
  p._Anchor = {16777217.0f, 0.3f};
  p._Tags = {3, -4};
  p._Flags = {true, false};
  const std::string text = toJson(p);
  EXPECT_EQ(text,
            "{\"_IndexOfSandboxItem\":7,\"_PositionX\":0.1,\"_CheckpointText\":\"say \\\"hi\\\" \xc3\xa9\","
            "\"_Locked\":true,\"_Faction\":\"Enemy\",\"_Path\":[{\"x\":1.5,\"z\":-2.25},{\"x\":1e-07,"
            "\"z\":3.4028235e+38}],\"_Anchor\":{\"x\":16777216.0,\"z\":0.3},\"_Tags\":[3,-4],"
            "\"_Flags\":[true,false]}");
  auto back = fromJson<Placed>(text);
  ASSERT_TRUE(back);
  // An exact comparison, floats included: 0.1 in the text must give the very float that was
  // written.
  EXPECT_EQ(*back, p);
  EXPECT_EQ(toJson(*back), text);
}

TEST(Records, DefaultsAreWrittenToo) {
  EXPECT_EQ(toJson(Point{}), "{\"x\":0.0,\"z\":0.0}");
}

TEST(Records, MissingKeysDefaultAndUnknownKeysAreIgnoredSilently) {
  LogCapture cap;
  // The unknown key holds a nested object that has to be skipped whole. The path element has no z,
  // so it keeps the default 0.
  auto p = fromJson<Placed>(R"({"_PositionX": 2, "_Unknown": {"deep": [1]}, "_Path": [{"x": 4, "w": 1}]})");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->_IndexOfSandboxItem, -1);
  EXPECT_EQ(p->_PositionX, 2.0f);
  ASSERT_EQ(p->_Path.size(), 1u);
  EXPECT_EQ(p->_Path[0], (Point{4, 0}));
  EXPECT_TRUE(cap.lines().empty());
}

TEST(Records, TextThatIsNotARecordGivesNoneAndOneErrorLine) {
  // Valid JSON with a list, number or string at the top is refused just like broken text, and so
  // is a trailing comma.
  for (const char* text : {"", "{", "[1,2]", "42", "\"x\"", "not json", "{\"_PositionX\":1,}"}) {
    LogCapture cap;
    EXPECT_FALSE(fromJson<Placed>(text)) << text;
    EXPECT_EQ(cap.lines().size(), 1u) << text;
    EXPECT_EQ(errors(cap), 1) << text;
  }
}

TEST(Records, WrongKindKeepsDefaultWithAWarningButAnyNumberReadsIntoNumbers) {
  LogCapture cap;
  auto p = fromJson<Placed>(
      R"({"_IndexOfSandboxItem": 3.75, "_PositionX": 5, "_CheckpointText": 12, "_Locked": 1,
          "_Faction": "Sideways", "_Path": {"x": 1}, "_Tags": [1, "two", 3]})");
  ASSERT_TRUE(p);
  // The fraction of 3.75 is cut off without a warning. The five lines come from the text, the
  // lock, the faction, the path and the second tag.
  EXPECT_EQ(p->_IndexOfSandboxItem, 3);
  EXPECT_EQ(p->_PositionX, 5.0f);
  EXPECT_EQ(p->_CheckpointText, "");
  EXPECT_FALSE(p->_Locked);
  EXPECT_EQ(p->_Faction, Side::Neutral);
  EXPECT_TRUE(p->_Path.empty());
  // The bad element keeps its place as 0, so the 3 after it does not move to another index.
  EXPECT_EQ(p->_Tags, (std::vector<int>{1, 0, 3}));
  EXPECT_EQ(errors(cap), 0);
  ASSERT_EQ(cap.lines().size(), 5u);
  EXPECT_EQ(cap.lines()[0].text, "Placed, field _CheckpointText: expected a string, got an integer");
  EXPECT_EQ(cap.lines()[2].text, "Placed, field _Faction: unknown Faction name \"Sideways\"");
  EXPECT_EQ(cap.lines()[4].text, "Placed, field _Tags[1]: expected a number, got a string");
}

TEST(Records, EnumsReadByNameOrNumber) {
  auto p = fromJson<Placed>(R"({"_Faction": 0})");
  ASSERT_TRUE(p);
  // Ally is 0 and the default is Neutral, so this value can only have come from the text.
  EXPECT_EQ(p->_Faction, Side::Ally);
  p = fromJson<Placed>(R"({"_Faction": "Enemy"})");
  EXPECT_EQ(p->_Faction, Side::Enemy);
}

TEST(Records, InvalidUtf8IsReplacedOnWrite) {
  Placed p;
  // The literal is split because c is a hex digit and would otherwise be read as part of the \xfe
  // escape.
  p._CheckpointText = "ab\xff\xfe" "c";
  const std::string text = toJson(p);
  EXPECT_NE(text.find("\"ab\xef\xbf\xbd\xef\xbf\xbd" "c\""), std::string::npos) << text;
  auto back = fromJson<Placed>(text);
  ASSERT_TRUE(back);
  // The original bytes are gone for good: each bad one became U+FFFD, three bytes in UTF-8, and
  // that is what reads back.
  EXPECT_EQ(back->_CheckpointText, "ab\xef\xbf\xbd\xef\xbf\xbd" "c");
}

TEST(Records, ListWrapperJoinsWithCommaSpaceAndReadsBack) {
  std::vector<Point> pts = {{1, 2}, {3.5f, 0.1f}};
  const std::string text = toJsonList(pts);
  // The space comes only after the commas between items, not after those inside a record.
  EXPECT_EQ(text, "{\"Items\":[{\"x\":1.0,\"z\":2.0}, {\"x\":3.5,\"z\":0.1}]}");
  auto back = fromJsonList<Point>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, pts);

  EXPECT_EQ(toJsonList(std::vector<Point>{}), "{\"Items\":[]}");
  auto empty = fromJsonList<Point>("{\"Items\":[]}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // A missing Items key counts as an empty list, whereas the bare array further down is refused.
  auto none = fromJsonList<Point>("{}");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  LogCapture cap;
  EXPECT_FALSE(fromJsonList<Point>("[{\"x\":1}]"));
  EXPECT_EQ(errors(cap), 1);
}

TEST(Records, NestedListsOfRecordsInsideAWrapperRecord) {
  // A single field called Items gives the same shape as toJsonList, apart from the space between
  // items.
  struct Wrapper {
    std::vector<Placed> Items;
    static void describe(Binder<Wrapper>& b) { b.field("Items", &Wrapper::Items); }
  };
  Placed a;
  a._IndexOfSandboxItem = 1;
  a._Path = {{1, 1}};
  Wrapper w;
  w.Items = {a, Placed{}};
  auto back = fromJson<Wrapper>(toJson(w));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Items.size(), 2u);
  EXPECT_EQ(back->Items[0], a);
  EXPECT_EQ(back->Items[1], Placed{});
  // The same text reads as a list of Placed.
  auto list = fromJsonList<Placed>(toJson(w));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 2u);
}

TEST(Records, BaseFieldsComeFirstAndLoadHooksRun) {
  Band b;
  b.x = 1;
  b.rate = 4;
  EXPECT_EQ(toJson(b), "{\"x\":1.0,\"z\":0.0,\"rate\":4}");
  auto back = fromJson<Band>("{\"rate\":-3,\"z\":2}");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rate, 1);
  EXPECT_EQ(back->z, 2.0f);
  EXPECT_EQ(back->hookRuns, 1);
}
