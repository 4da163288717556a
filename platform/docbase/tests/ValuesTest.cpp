// Ids, times and the text form of attribute values.
#include <gtest/gtest.h>

#include "dfc/Error.h"
#include "dfc/Id.h"
#include "dfc/Time.h"
#include "objects/ObjectState.h"

namespace docbase {
namespace {

// Each pattern places the year, month, day and time fields. toIso prints both date and time, with
// 00:00:00 when the pattern has no time.
TEST(TimeTest, ParsesByPattern) {
  const struct {
    const char* text;
    const char* pattern;
    const char* iso;
  } cases[] = {
      {"2004/05/01", "yyyy/mm/dd", "2004-05-01 00:00:00"},
      {"2004-05-01 13:45:10", "yyyy-mm-dd hh:mi:ss", "2004-05-01 13:45:10"},
      {"29/02/2024", "dd/mm/yyyy", "2024-02-29 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(DFCLib::Time::parse(c.text, c.pattern).toIso(), c.iso) << c.text;
}

TEST(TimeTest, RefusesTextsThatDoNotFollowThePatternOrNameNoDate) {
  // Refused: a different separator, a one-digit month and day, month 13, 29 February in a year
  // that is not a leap year, trailing text, and empty text. An empty ISO string, by contrast,
  // gives a null time, and a null time prints as empty.
  for (const char* text : {"2004-05-01", "2004/5/1", "2004/13/01", "2023/02/29", "2004/05/01x", ""}) {
    EXPECT_THROW(DFCLib::Time::parse(text, "yyyy/mm/dd"), DFCLib::Error) << text;
  }
  EXPECT_TRUE(DFCLib::Time::fromIso("").isNull());
  EXPECT_EQ(DFCLib::Time().toIso(), "");
}

TEST(IdTest, ShapeAndTag) {
  // A valid id here has 16 characters, and its tag is the first two. Fifteen characters, or a 'g'
  // among them, make it invalid, and an empty id is null.
  EXPECT_TRUE(DFCLib::Id("0b0012ab80000101").isValid());
  EXPECT_EQ(DFCLib::Id("0b0012ab80000101").tag(), "0b");
  EXPECT_FALSE(DFCLib::Id("0b0012ab8000010").isValid());
  EXPECT_FALSE(DFCLib::Id("0b0012ab8000010g").isValid());
  EXPECT_TRUE(DFCLib::Id("").isNull());
  EXPECT_TRUE(DFCLib::Id().isNull());
}

TEST(ValueTest, TextIsConvertedToTheAttributesKind) {
  const struct {
    AttrDef def;
    const char* in;
    const char* out;  // nullptr: refused
  } cases[] = {
      {{"n", AttrKind::Integer, 0, false}, " 42 ", "42"},
      {{"n", AttrKind::Integer, 0, false}, "", "0"},
      {{"n", AttrKind::Integer, 0, false}, "4x", nullptr},
      {{"n", AttrKind::Integer, 0, false}, "99999999999", nullptr},
      {{"b", AttrKind::Boolean, 0, false}, "T", "1"},
      {{"b", AttrKind::Boolean, 0, false}, "false", "0"},
      {{"b", AttrKind::Boolean, 0, false}, "maybe", nullptr},
      {{"s", AttrKind::String, 5, false}, "été!!", "été!!"},
      {{"s", AttrKind::String, 5, false}, "été!!!", nullptr},
      {{"i", AttrKind::Id, 0, false}, "", "0000000000000000"},
      {{"i", AttrKind::Id, 0, false}, "nope", nullptr},
      {{"t", AttrKind::Time, 0, false}, "2004-05-01", "2004-05-01 00:00:00"},
      {{"t", AttrKind::Time, 0, false}, "01/05/2004", nullptr},
      {{"d", AttrKind::Double, 0, false}, "2.5", "2.5"},
      {{"d", AttrKind::Double, 0, false}, "nan", nullptr},
  };
  // canonicalValue returns the stored text form or throws. Integers are trimmed, an empty integer
  // becomes 0 and an out-of-range one is refused. Booleans become 1 or 0. Length counts
  // characters, so 'été!!' fits a limit of 5. An empty id becomes sixteen zeros.
  for (const auto& c : cases) {
    if (c.out) {
      EXPECT_EQ(canonicalValue(c.def, c.in, "x"), c.out) << c.def.name << " " << c.in;
    } else {
      EXPECT_THROW(canonicalValue(c.def, c.in, "x"), DFCLib::Error) << c.def.name << " " << c.in;
    }
  }
}

}  // namespace
}  // namespace docbase
