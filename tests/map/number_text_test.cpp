/*
 * Converts floats to text and back and compares the results with two constant tables. The first
 * table feeds both the formatting test and the round-trip test, so a row added there has to hold
 * for both. The second drives the parser alone, checking the value it returns and how much text it
 * used up. Exponents beyond the range of a double are tested apart from the tables.
 */
#include "map/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TextCase {
  const char* name;
  float value;
  // The signed and padded forms are derived from this text, so a row states only the bare form.
  const char* plain;
};

const TextCase textCases[] = {
    {"decimal", 76.16f, "76.16"},
    {"below one", .5f, ".5"},
    {"negative below one", -.25f, "-.25"},
    {"whole", 125, "125"},
    {"thousands", 3000, "3000"},
    {"zero", 0, "0"},
    {"negative zero", -0.0f, "0"},
    {"seven digits", 38.94444f, "38.94444"},
    {"range of a new map", 30000.0f / 900.0f, "33.33333"},
    {"rounded to seven digits", 12345678, "1.234568E+07"},
    {"ten million", 10000000, "1E+07"},
    {"largest plain", 9999999, "9999999"},
    {"negative whole", -97, "-97"},
    {"largest negative plain", -9999999, "-9999999"},
    {"negative decimal", -97.25f, "-97.25"},
    {"rounding carries", 0.99999999f, "1"},
    {"pixels per degree", 1854, "1854"},
    {"latitude", 38.97833f, "38.97833"},
    {"small plain", 0.0012345f, ".0012345"},
    {"smallest plain", 0.0000001f, ".0000001"},
    {"small exponent", 0.00001234f, "1.234E-05"},
    {"negative exponent form", -123456789.0f, "-1.234568E+08"},
    {"large float", 3.4e38f, "3.4E+38"},
};

TEST(NumberText, PlainSignedAndPaddedForms) {
  for (const TextCase& c : textCases) {
    SCOPED_TRACE(c.name);
    const std::string plain = c.plain;
    EXPECT_EQ(numberText(c.value), plain);
    // A minus sign takes the place of the leading blank: 125 becomes " 125" and " 125 ", while -97
    // becomes "-97" and "-97 ".
    const std::string signedText = plain[0] == '-' ? plain : " " + plain;
    EXPECT_EQ(signedNumberText(c.value), signedText);
    EXPECT_EQ(paddedNumberText(c.value), signedText + " ");
  }
}

TEST(NumberText, TextReadsBackToTheSameFloat) {
  for (const TextCase& c : textCases) {
    SCOPED_TRACE(c.name);
    // The tolerance below scales with the value, so for the two zero rows it is 0 and the text
    // must read back as exactly zero.
    const float back = static_cast<float>(readNumber(numberText(c.value)));
    // Seven digits are not always enough to name a float exactly; they must come within
    // one unit of the seventh digit.
    EXPECT_NEAR(back, c.value, std::fabs(c.value) * 1e-6f);
  }
}

struct ReadCase {
  const char* name;
  const char* text;
  double value;
  // Counted from the start of the text with leading blanks included, so " 12 ,Route 40" gives 3.
  // It is 0 when no number is found, even if blanks came first.
  std::size_t consumed;
};

const ReadCase readCases[] = {
    {"whole", "125", 125, 3},
    {"decimal", "76.16", 76.16, 5},
    {"no leading zero", ".5", .5, 2},
    {"negative", "-.25", -.25, 4},
    {"plus sign", "+7", 7, 2},
    {"blanks before", "   12", 12, 5},
    {"stops at blank", " 12 ,Route 40", 12, 3},
    {"stops at comma", "756,500", 756, 3},
    {"E notation", "1.234568E+07", 12345680, 12},
    {"small E notation", "1.5E-3", 0.0015, 6},
    {"lower case e", "2e2", 200, 3},
    {"E without digits", "5E", 5, 1},
    {"E with sign only", "5E+X", 5, 1},
    {"trailing point", "5.", 5, 2},
    {"no number", "Route 40", 0, 0},
    {"empty", "", 0, 0},
    {"blanks only", "   ", 0, 0},
    {"lone point", ".", 0, 0},
    {"lone sign", "-", 0, 0},
    {"letters after", "39.5N", 39.5, 4},
    {"second point stops", "1.2.3", 1.2, 3},
};

TEST(NumberText, ReadNumber) {
  for (const ReadCase& c : readCases) {
    SCOPED_TRACE(c.name);
    // No row expects 99, so a call that leaves the count unwritten when it finds no number still
    // fails the check.
    std::size_t consumed = 99;
    EXPECT_DOUBLE_EQ(readNumber(c.text, &consumed), c.value);
    EXPECT_EQ(consumed, c.consumed);
  }
}

TEST(NumberText, ReadNumberOutOfRange) {
  EXPECT_TRUE(std::isinf(readNumber("1E999")));
  EXPECT_LT(readNumber("-1E999"), 0);
  EXPECT_EQ(readNumber("1E-999"), 0);
}

}  // namespace
