// Keyed curves in content: keys as [time, value] or [time, value, in, out], read in time order and
// written back compactly.
#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/content/records.hpp"

using namespace eng;

namespace {

// The float is declared after the curve, so a test can see that reading goes on past a curve that
// failed.
struct Tuned {
  math::Curve torque;
  float gain = 1;
  static void describe(Binder<Tuned>& b) { b.field("torque", &Tuned::torque).field("gain", &Tuned::gain); }
};

}  // namespace

TEST(CurveCodec, FlatAndTangentKeysReadInTimeOrderAndWriteBackTheSame) {
  // Listed at times 60, 0 and 30, so the indices below hold only if the reader sorts the keys.
  auto t = fromJson<Tuned>(R"({"torque": [[60, 0.4], [0, 1], [30, 0.7, -0.01, -0.02]]})");
  ASSERT_TRUE(t);
  const auto& keys = t->torque.keys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].time, 0);
  EXPECT_EQ(keys[1].time, 30);
  EXPECT_FLOAT_EQ(keys[1].inTangent, -0.01f);
  EXPECT_FLOAT_EQ(keys[1].outTangent, -0.02f);
  // A key of two numbers gets zero for both tangents.
  EXPECT_EQ(keys[2].inTangent, 0);
  // Clamped ends, and a flat key is passed through at its value.
  EXPECT_FLOAT_EQ(t->torque.evaluate(-5), 1);
  EXPECT_FLOAT_EQ(t->torque.evaluate(0), 1);
  EXPECT_FLOAT_EQ(t->torque.evaluate(99), 0.4f);
  // Keys with zero tangents go back to the short form, in sorted order rather than the order of
  // the input.
  EXPECT_EQ(toJson(*t), R"({"torque":[[0.0,1.0],[30.0,0.7,-0.01,-0.02],[60.0,0.4]],"gain":1.0})");
  auto back = fromJson<Tuned>(toJson(*t));
  ASSERT_TRUE(back);
  EXPECT_EQ(toJson(*back), toJson(*t));
}

TEST(CurveCodec, AnEmptyListIsACurveWithoutKeys) {
  auto t = fromJson<Tuned>(R"({"torque": []})");
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->torque.empty());
  // Without keys there is no end value to clamp to, and the result is 0.
  EXPECT_EQ(t->torque.evaluate(3), 0);
}

// The good key [0, 1] is given up along with the bad one beside it, and the message names the bad
// index, 1.
TEST(CurveCodec, ABadKeyKeepsTheWholeCurveAndNamesWhere) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"torque": [[0, 1], [1]], "gain": 2})",
       "Tuned, field torque[1]: expected a key [time, value] or [time, value, inTangent, outTangent], got an array"},
      {R"({"torque": [[0, 1], [1, "x"]], "gain": 2})",
       "Tuned, field torque[1]: expected a key [time, value] or [time, value, inTangent, outTangent], got an array"},
      {R"({"torque": {"keys": []}, "gain": 2})", "Tuned, field torque: expected an array of curve keys, got an object"},
      {R"({"torque": [[0, 1e39]], "gain": 2})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture cap;
    Tuned before;
    before.torque = math::Curve::easeInOut(0, 1, 60, 0.4f);
    auto t = fromJson<Tuned>(c.text);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->torque.empty());  // the default, untouched
    EXPECT_EQ(t->gain, 2);           // the rest of the record still reads
    ASSERT_EQ(cap.lines().size(), 1u);
    // The 1e39 case has no text to compare: the number is above the largest float, about 3.4e38,
    // and just the count of one line is checked.
    if (c.message) {
      EXPECT_EQ(cap.lines()[0].text, c.message);
    }
  }
}
