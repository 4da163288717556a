/*
 * Checks case mapping of accented French text, that symbols without case stay as they are, and the
 * empty, empty-piece and all-blank cases of split and trim.
 */
#include <gtest/gtest.h>

#include "text/Text.h"

namespace tolvane::text {
namespace {

TEST(TextTest, CaseOfFrenchText) {
  EXPECT_EQ(lower("Service À LA Clientèle"), "service à la clientèle");
  EXPECT_EQ(upper("Service à la clientèle d'été"), "SERVICE À LA CLIENTÈLE D'ÉTÉ");
  EXPECT_EQ(lower("×÷"), "×÷");
}

TEST(TextTest, SplitAndTrim) {
  EXPECT_EQ(split("", ';'), std::vector<std::string>{});
  EXPECT_EQ(split("a;;b", ';'), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(trim("  a b \t"), "a b");
  EXPECT_EQ(trim("   "), "");
}

}  // namespace
}  // namespace tolvane::text
