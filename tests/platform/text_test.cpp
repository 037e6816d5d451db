/*
 * Checks the text helpers for trimming, comma splitting and upper-casing, each at the edge of what
 * it may change.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, TrimsBlanksOnlyAndOnlyAtTheEnds) {
  EXPECT_EQ(trimBlanks("  a b  "), "a b");
  EXPECT_EQ(trimBlanks("   "), "");
  EXPECT_EQ(trimBlanks("\ta\t"), "\ta\t");  // tabs are no blanks
  EXPECT_EQ(trimLeadingBlanks("  a  "), "a  ");
}

TEST(Text, SplitsAtEveryCommaKeepingEmptyFields) {
  using Fields = std::vector<std::string_view>;
  // Empty input still gives one field, so three commas below give four.
  EXPECT_EQ(splitAtCommas(""), Fields{""});
  EXPECT_EQ(splitAtCommas("a"), Fields{"a"});
  EXPECT_EQ(splitAtCommas(" a,,b ,"), (Fields{" a", "", "b ", ""}));
}

TEST(Text, UpperCasesLettersAToZOnly) {
  EXPECT_EQ(upperCased("abz AZ 09 ,.\xe9"), "ABZ AZ 09 ,.\xe9");
}

}  // namespace
