/*
 * Exercises the typed preferences store over a JSON file and over a backend that records calls.
 * Setters change only the store in memory and flush passes the changes on, so the tests open a
 * second store to see what was really saved. Failures show up as a false result from flush and as
 * lines in a LogCapture, which is why many tests count those lines exactly. The file tests each
 * run in their own temporary folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "engine/base/log.hpp"
#include "engine/io/files.hpp"
#include "engine/io/preferences.hpp"
#include "tests/engine/io/support.hpp"

using namespace eng;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Rec = RecordingPreferencesBackend;

namespace {

// openFile takes the folder and picks the file name itself, so file() has to agree with that name.
// Each open() builds a separate store from what is on disk at that moment.
class Prefs : public io::test::TempFolder {
 protected:
  io::Path file() const { return root / "prefs.json"; }
  std::unique_ptr<Preferences> open() { return Preferences::openFile(root); }
};

// Values that a careless text conversion would change: 16777217 is 2^24 + 1 and already rounds to
// 16777216 as a float, the smallest denormal needs an exponent far below the normal range, and
// infinity has no JSON number.
constexpr float kFloats[] = {0.1f, -0.0f, 1.0f / 3.0f, 16777217.0f, std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max(), -std::numeric_limits<float>::infinity()};

TEST_F(Prefs, ValuesSurviveFlushAndReopenWithTheirTypes) {
  {
    auto p = open();
    EXPECT_TRUE(p->values().empty());  // no file yet: a first run
    p->setInt("LanguageKey", 7);
    p->setInt("Min", std::numeric_limits<std::int32_t>::min());
    p->setInt("Max", std::numeric_limits<std::int32_t>::max());
    for (std::size_t i = 0; i < std::size(kFloats); ++i) p->setFloat("F" + std::to_string(i), kFloats[i]);
    p->setFloat("NaN", std::numeric_limits<float>::quiet_NaN());
    // Commas, quotes, a line break and a two-byte UTF-8 character must all come through the JSON
    // escaping unchanged.
    p->setString("RatedMapsKeys", "a, b ,\"c\"\n\xc5\xbe");
    p->setString("Empty", "");
    p->setInt("Replaced", 1);
    p->setString("Replaced", "now a string");
    p->setInt("Gone", 3);
    ASSERT_TRUE(p->flush());
    // Set after the flush and then dropped with the store at the end of the block, which shows
    // that destroying a store does not save it.
    p->setInt("NotFlushed", 1);
  }
  auto p = open();
  EXPECT_EQ(p->getInt("LanguageKey"), 7);
  EXPECT_EQ(p->getInt("Min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(p->getInt("Max"), std::numeric_limits<std::int32_t>::max());
  for (std::size_t i = 0; i < std::size(kFloats); ++i) {
    SCOPED_TRACE(kFloats[i]);
    // Comparing bits tells -0.0f from 0.0f, which == would not. The default of 5.0f is not in the
    // table, so a lost key cannot pass as a match.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(p->getFloat("F" + std::to_string(i), 5.0f)),
              std::bit_cast<std::uint32_t>(kFloats[i]));
  }
  EXPECT_TRUE(std::isnan(p->getFloat("NaN")));
  EXPECT_EQ(p->getString("RatedMapsKeys"), "a, b ,\"c\"\n\xc5\xbe");
  EXPECT_TRUE(p->hasKey("Empty"));
  // A stored empty string is a value, so the caller's default must not replace it.
  EXPECT_EQ(p->getString("Empty", "def"), "");
  EXPECT_EQ(p->typeOf("Replaced"), PrefType::String);
  EXPECT_EQ(p->typeOf("LanguageKey"), PrefType::Int);
  EXPECT_EQ(p->typeOf("F0"), PrefType::Float);
  EXPECT_FALSE(p->hasKey("NotFlushed"));
  EXPECT_FALSE(p->hasKey("Missing"));

  p->deleteKey("Gone");
  // Deleting a key that was never set is no error, and the flush after it still succeeds.
  p->deleteKey("NeverThere");
  ASSERT_TRUE(p->flush());
  EXPECT_FALSE(open()->hasKey("Gone"));
  EXPECT_TRUE(open()->hasKey("LanguageKey"));
  p->deleteAll();
  ASSERT_TRUE(p->flush());
  EXPECT_TRUE(open()->values().empty());
}

// Reads never convert between types: the int 5 read as a float gives the default -9.5f, not 5.0f,
// although hasKey still reports the key.
TEST(PrefsTypes, MissingKeyOrAnotherTypeGivesTheCallersDefault) {
  Preferences p;
  p.setInt("i", 5);
  p.setFloat("f", 2.5f);
  p.setString("s", "text");
  for (const char* key : {"i", "f", "s", "missing"}) {
    SCOPED_TRACE(key);
    const std::string k = key;
    EXPECT_EQ(p.getInt(key, -9), k == "i" ? 5 : -9);
    EXPECT_EQ(p.getFloat(key, -9.5f), k == "f" ? 2.5f : -9.5f);
    EXPECT_EQ(p.getString(key, "def"), k == "s" ? "text" : "def");
    EXPECT_EQ(p.hasKey(key), k != "missing");
  }
  EXPECT_EQ(p.getInt("missing"), 0);
  EXPECT_EQ(p.getFloat("missing"), 0.0f);
  EXPECT_EQ(p.getString("missing"), "");
}

TEST_F(Prefs, FlushStoppedBeforeTheRenameKeepsThePreviousFile) {
  auto p = open();
  p->setInt("SoundVolume", 1);
  ASSERT_TRUE(p->flush());
  const auto before = io::readBytes(file());
  p->setInt("SoundVolume", 0);
  p->setString("Extra", "x");
  // Returning true for the Rename step makes the write fail there, when the new content exists but
  // has not yet taken the place of the old file.
  io::setAtomicWriteFault([](io::AtomicWriteStep s, const io::Path&) { return s == io::AtomicWriteStep::Rename; });
  LogCapture cap;
  EXPECT_FALSE(p->flush());
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].level, LogLevel::Error);
  EXPECT_THAT(cap.lines()[0].text, HasSubstr(file().string()));
  io::setAtomicWriteFault({});
  EXPECT_EQ(io::readBytes(file()), before);
  // The listing includes temporaries, so this also proves that the failed write cleaned up after
  // itself.
  EXPECT_THAT(entries(root), ElementsAre("prefs.json"));
  EXPECT_EQ(open()->getInt("SoundVolume", -1), 1);
  // The store still holds the change, so a later flush saves it.
  EXPECT_TRUE(p->flush());
  EXPECT_EQ(open()->getInt("SoundVolume", -1), 0);
}

TEST_F(Prefs, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The head stops right after "keys":, so each case supplies that object and the closing braces:
  // one for the entry, one for the keys and one for the document.
  const std::string head = R"({"format":"wwbattle-preferences","version":1,"keys":)";
  // 2147483648 is one above the largest int32, and 18446744073709551616 is 2^64, beyond any 64-bit
  // integer. The 100000 open brackets would exhaust the stack of a parser that recurses without a
  // depth limit. The NUL case passes its length of 32 because the text would otherwise end at the
  // NUL, and the cases with raw bytes use ordinary literals because raw strings do not process
  // escapes.
  const Case cases[] = {
      {"not JSON", "\x01\x02garbage"},
      {"cut short", head + R"({"a":{"type":"int","value":1)"},
      {"empty file", ""},
      {"another format", R"({"format":"other","version":1,"keys":{}})"},
      {"newer version", R"({"format":"wwbattle-preferences","version":2,"keys":{}})"},
      {"unknown type", head + R"({"a":{"type":"bool","value":true}}})"},
      {"int out of range", head + R"({"a":{"type":"int","value":2147483648}}})"},
      {"int as fraction", head + R"({"a":{"type":"int","value":1.5}}})"},
      {"bad float text", head + R"({"a":{"type":"float","value":"0.1x"}}})"},
      {"string as number", head + R"({"a":{"type":"string","value":3}}})"},
      {"nested without end", head + std::string(100000, '[')},
      {"not UTF-8", head + "{\"a\":{\"type\":\"string\",\"value\":\"\xff\xfe\"}}}"},
      {"a NUL inside", head + std::string("{\"a\":{\"type\":\"int\",\"value\":1\0}}}", 32)},
      {"int past 64 bits", head + R"({"a":{"type":"int","value":18446744073709551616}}})"},
  };
  const io::Path bad = root / "prefs.json.bad";
  // The cases share one folder, so from the second on a prefs.json.bad already exists and moving
  // the file aside has to replace it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(io::writeText(file(), c.text));
    LogCapture cap;
    auto p = open();
    EXPECT_TRUE(p->values().empty());
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0].level, LogLevel::Error);
    EXPECT_THAT(cap.lines()[0].text, HasSubstr("'" + file().string() + "'"));
    EXPECT_THAT(cap.lines()[0].text, HasSubstr("moved aside to '" + bad.string() + "'"));
    EXPECT_FALSE(io::exists(file()));
    EXPECT_EQ(io::readText(bad), c.text);

    // Saving after the move creates a fresh prefs.json and must leave the damaged copy as it was.
    p->setInt("New", 1);
    ASSERT_TRUE(p->flush());
    EXPECT_EQ(io::readText(bad), c.text);
    EXPECT_EQ(open()->getInt("New"), 1);
  }
}

TEST_F(Prefs, FileThatCannotBeMovedAsideIsNeverOverwritten) {
  ASSERT_TRUE(io::writeText(file(), "{broken"));
  ASSERT_TRUE(io::createFolder(root / "prefs.json.bad" / "occupied"));  // rename onto it fails
  LogCapture cap;
  auto p = open();
  EXPECT_TRUE(p->values().empty());
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_THAT(cap.lines()[0].text, HasSubstr("will not be saved over it"));
  p->setInt("k", 1);
  // With the broken file still in place, flush refuses rather than destroy the only copy. The
  // capture is still the one from the opening, so the count of 2 is the opening error plus one for
  // this refusal.
  EXPECT_FALSE(p->flush());
  EXPECT_EQ(cap.lines().size(), 2u);
  EXPECT_EQ(io::readText(file()), "{broken");
}

// One bad string must not make the whole save fail: its invalid bytes are replaced one by one,
// while its valid part and the other keys are stored as they are.
TEST_F(Prefs, TextThatIsNotUtf8StillSavesTheFile) {
  auto p = open();
  p->setString("Name", "ok\xff\xfe");
  p->setInt("Other", 4);
  ASSERT_TRUE(p->flush());
  auto q = open();
  EXPECT_EQ(q->getString("Name"), "ok\xef\xbf\xbd\xef\xbf\xbd");  // each bad byte became U+FFFD
  EXPECT_EQ(q->getInt("Other"), 4);
}

TEST(PrefsRecording, ListsWritesInOrderAndCountsFlushes) {
  // The backend starts with a stored key, which counts as neither a write nor an event.
  // in_place_index<0> names the int alternative outright instead of leaving the choice to a
  // conversion.
  auto rec = std::make_shared<Rec>(PrefMap{{"Old", PrefValue(std::in_place_index<0>, 9)}});
  Preferences p(rec);
  EXPECT_EQ(p.getInt("Old"), 9);
  p.setInt("B", 2);
  p.setFloat("A", 0.5f);
  p.setString("B", "two");
  p.deleteKey("Old");
  ASSERT_TRUE(p.flush());

  const auto w = rec->writes();
  // Both writes to "B" are listed, so a later value does not hide an earlier one. The deletion is
  // absent here and appears only among the events.
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].key, "B");
  EXPECT_EQ(w[0].type, PrefType::Int);
  EXPECT_EQ(std::get<std::int32_t>(w[0].value), 2);
  EXPECT_EQ(w[1].key, "A");
  EXPECT_EQ(w[1].type, PrefType::Float);
  EXPECT_EQ(std::get<float>(w[1].value), 0.5f);
  EXPECT_EQ(w[2].type, PrefType::String);
  EXPECT_EQ(std::get<std::string>(w[2].value), "two");
  std::vector<Rec::Kind> kinds;
  for (const auto& e : rec->events()) kinds.push_back(e.kind);
  EXPECT_THAT(kinds, ElementsAre(Rec::Kind::Write, Rec::Kind::Write, Rec::Kind::Write, Rec::Kind::Delete,
                                 Rec::Kind::Flush));
  EXPECT_EQ(rec->flushCount(), 1);

  // Reopening on the same backend gives what was flushed, not what was merely set.
  p.setInt("Unflushed", 1);
  Preferences again(rec);
  EXPECT_EQ(again.getString("B"), "two");
  EXPECT_FALSE(again.hasKey("Old"));
  EXPECT_FALSE(again.hasKey("Unflushed"));
}

TEST(PrefsCurrent, InMemoryUntilSetAndRestoredByScope) {
  // Taken before the scope begins, so that the address check afterwards can tell whether the same
  // store came back.
  Preferences& fallback = preferences();
  auto rec = std::make_shared<Rec>();
  Preferences mine(rec);
  {
    PreferencesScope scope(mine);
    preferences().setInt("k", 1);
    preferences().flush();
  }
  EXPECT_EQ(&preferences(), &fallback);
  EXPECT_FALSE(fallback.hasKey("k"));
  EXPECT_EQ(rec->flushCount(), 1);
  EXPECT_EQ(rec->writes().size(), 1u);
}

TEST(PrefsFile, NoDataFolderKeepsPreferencesInMemory) {
  LogCapture cap;
  auto p = Preferences::openFile(io::Path());
  EXPECT_EQ(cap.lines().size(), 1u);
  p->setInt("k", 1);
  EXPECT_TRUE(p->flush());
  // kFileName alone is a path relative to the working directory, which is where an empty folder
  // joined with the name would have put the file. The flush above returns true all the same.
  EXPECT_FALSE(io::exists(Preferences::kFileName));
}

}  // namespace
