/*
 * Checks how DLG records are counted, laid out and read: the extent of a line element, fixed-width
 * number fields, coordinate pairs and the overlap of a quad with a map box. The strict readers
 * take one exact layout and refuse the rest, so each is tried on near misses and then compared
 * with a more general reader on the same text. Long runs of generated values back up the
 * hand-written rows. The tests share no state.
 */
#include "converter/dlg_fields.h"
#include "converter/dlg_scan.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "converter/questions_and_grid.h"
#include "converter/record_io.h"
#include "map/number_text.h"

namespace {

// The same as a number: the value readPlainDecimal gives for the field.
bool readFixedTwoDecimals(const char* field, double& value) {
  std::uint64_t hundredths = 0;
  if (!readHundredths(field, hundredths)) return false;
  // The hundredths of a 12-column field fit a double exactly, so this single division rounds once
  // and gives the double nearest to the decimal. That is why the tests can ask for equality and
  // not mere closeness.
  value = static_cast<double>(hundredths) / 100.0;
  return true;
}


// The rows fit three coordinate pairs and six codes to a record. Seven pairs fill records 100 to
// 102, so codes start at 103, and eight codes run on into 104. Without codes the attribute record
// is 0 and the element ends with its coordinates.
TEST(DlgRecords, LineElementExtent) {
  struct Row {
    const char* name;
    long pairs, codes;
    long coordinateRecords, attributeRecord, last;
  };
  // Coordinate records begin at record 100.
  const Row rows[] = {
      {"7 pairs, 2 codes", 7, 2, 3, 103, 103},
      {"7 pairs, no codes", 7, 0, 3, 0, 102},
      {"7 pairs, 8 codes", 7, 8, 3, 103, 104},
      {"6 pairs, 6 codes", 6, 6, 2, 102, 102},
      {"1 pair, 12 codes", 1, 12, 1, 101, 102},
  };
  for (const Row& row : rows) {
    const LineElementExtent extent = lineElementExtent(100, row.pairs, row.codes);
    EXPECT_EQ(extent.coordinateRecords, row.coordinateRecords) << row.name;
    EXPECT_EQ(extent.attributeRecord, row.attributeRecord) << row.name;
    EXPECT_EQ(extent.last, row.last) << row.name;
  }
}

// The same 82000 bytes are 1000 records of 82 or 1025 of 80, so the count depends on the record
// length passed in.
TEST(DlgRecords, RecordCountsOfBlockedAndUnblockedFiles) {
  EXPECT_EQ(recordsForSize(82000, 82), 1000);
  EXPECT_EQ(recordsForSize(82000, 80), 1025);
  EXPECT_EQ(recordsForSize(82 * 10 + 41, 82), 10);  // a half record rounds to even
  // 943 / 82 is 11.5 and goes up to 12, while 861 / 82 is 10.5 and goes down to 10. The two rows
  // together rule out both truncation and rounding half up.
  EXPECT_EQ(recordsForSize(82 * 11 + 41, 82), 12);
  EXPECT_EQ(recordsForSize(0, 80), 0);
}

TEST(DlgRecords, FieldsIgnoreBlanks) {
  const std::string record = "L    7     1     2  4305206.35    1 2   ";
  // The start column counts from 1: columns 2 to 6 hold the 7.
  EXPECT_EQ(dlgFieldInteger(record, 2, 5), 7);
  EXPECT_DOUBLE_EQ(dlgFieldNumber(record, 19, 12), 4305206.35);
  // Blanks inside a field are dropped too, so "1 2" in columns 31 to 38 reads as 12, not as 1.
  EXPECT_EQ(dlgFieldInteger(record, 31, 8), 12);
  EXPECT_EQ(dlgFieldInteger(record, 60, 6), 0);  // past the record's end
}

TEST(DlgRecords, PlainDecimalsReadAsTheNumberReaderReadsThem) {
  const char* fields[] = {"   327416.08", "  4346219.05", "      -12.50", "          +3",
                          "        0095", "            ", "       .5   ", "  1.2345E+03",
                          "   12 34.5  ", "    12.3.4  ", "  0.1000000 ", "99999999.999"};
  for (const char* field : fields) {
    std::string compact;
    for (const char* c = field; *c; ++c)
      if (*c != ' ') compact += *c;
    // The expected value comes from readNumber on the text without blanks, so even an empty or
    // malformed field such as 12.3.4 must give whatever that reader gives.
    EXPECT_EQ(dlgFieldNumber(field, 1, 12), readNumber(compact)) << "'" << field << "'";
  }
}

TEST(DlgRecords, FixedTwoDecimalFieldsReadAsPlainDecimals) {
  const struct {
    const char* field;
    bool fixed;
  } rows[] = {{"   327416.08", true},  {"  4346219.05", true},  {"123456789.99", true},
              {"        0.00", true},  {"         .50", true},  {"    -1234.50", false},
              {"  12 456.00 ", false}, {"   1234.5   ", false}, {"   12345.678", false},
              {"  1234:67.00", false}, {"  1234!67.00", false}, {" 1 34567.00 ", false},
              {"1 3456789.00", false}, {"   123456.0x", false}, {"  43462)9.05", false}};
  // The strict form allows blanks only in front and needs the point and two digits in the last
  // three columns. The odd characters sit close to digits in ASCII: ':' follows '9', and '!' and
  // ')' differ from '1' and '9' in one bit, so a loose digit test would let them through.
  for (const auto& row : rows) {
    // The two start values differ, so a reader that reports success without storing a value fails
    // the comparison.
    double fixed = -1, plain = -2;
    EXPECT_EQ(readFixedTwoDecimals(row.field, fixed), row.fixed) << "'" << row.field << "'";
    if (row.fixed) {
      ASSERT_TRUE(readPlainDecimal(row.field, row.field + 12, plain)) << row.field;
      EXPECT_EQ(fixed, plain) << "'" << row.field << "'";
    }
  }
  // Every value of a spread of eastings and northings reads the same both ways.
  char field[32];
  for (long k = 0; k < 200000; ++k) {
    // The product reaches about 1.7e14 and needs a 64-bit long. The remainder keeps the value at
    // or below 999999999.98, which just fills the 12 columns.
    const long cents = (k * 7919L * 104729L) % 99999999999L;
    std::snprintf(field, sizeof field, "%12.2f", cents / 100.0);
    double fixed = -1, plain = -2;
    ASSERT_TRUE(readFixedTwoDecimals(field, fixed)) << field;
    ASSERT_TRUE(readPlainDecimal(field, field + 12, plain)) << field;
    ASSERT_EQ(fixed, plain) << field;
  }
}

TEST(DlgRecords, MetresKeysOrderAsTheFieldsRead) {
  // Only the plain form gives a key: blanks, the digits without a leading zero, two decimals.
  const struct {
    const char* field;
    bool easting, northing;  // a six-digit key, a seven-digit key
  } rows[] = {{"   327416.08", true, false},  {"  4346219.05", false, true},
              {"   027416.08", false, false}, {"  0346219.05", false, false},
              {"   32741.08 ", false, false}, {"  -327416.08", false, false},
              {"   3274160.8", false, false}, {"   327416,08", false, false},
              {"   32741:.08", false, false}, {"   327416.0x", false, false},
              {"  4346219 05", false, false}, {"x  327416.08", false, false},
              {"  43462/9.05", false, false}, {"            ", false, false}};
  // A key of 0 means the field has no key. One field never gets both keys, since the widths ask
  // for six and for seven digits.
  for (const auto& row : rows) {
    EXPECT_EQ(metresKey<6>(row.field) != 0, row.easting) << "'" << row.field << "'";
    EXPECT_EQ(metresKey<7>(row.field) != 0, row.northing) << "'" << row.field << "'";
  }
  // Keys order as the whole metres do, and a bound's key sits where its metres do.
  char field[32];
  for (long k = 0; k < 100000; ++k) {
    const long cents = 10000000 + (k * 7919L * 104729L) % 989999999L;  // 100000.00 to 9999999.99
    std::snprintf(field, sizeof field, "%12.2f", cents / 100.0);
    const long metres = cents / 100;
    // The key template must match the digit count: 999999 metres still takes the six-digit key,
    // 1000000 the seven-digit one.
    const std::uint64_t key = metres < 1000000 ? metresKey<6>(field) : metresKey<7>(field);
    ASSERT_NE(key, 0u) << field;
    // The first value is exactly 100000 metres, so the bound below it is 99999, a digit short, and
    // must still sort under the smallest six-digit key.
    const std::uint64_t below = metres < 1000000 ? metresKeyOf<6>(metres - 1) : metresKeyOf<7>(metres - 1);
    const std::uint64_t same = metres < 1000000 ? metresKeyOf<6>(metres) : metresKeyOf<7>(metres);
    // The hundredths do not enter the key: 327416.08 has the key of 327416, so comparing keys
    // compares whole metres only.
    ASSERT_EQ(key, same) << field;
    ASSERT_LT(below, key) << field;
  }
}

TEST(DlgRecords, CoordinatesInTheFilesOwnFormReadAsHundredths) {
  // Only blanks, exactly six (eastings) or seven (northings) digits, a point and two digits.
  const struct {
    const char* field;
    bool easting, northing;
  } rows[] = {{"   327416.08", true, false},  {"  4346219.05", false, true},
              {"   027416.08", true, false},  {"   000000.00", true, false},
              {"   32741.08 ", false, false}, {"  -327416.08", false, false},
              {"    32741.08", false, false}, {"+  327416.08", false, false},
              {"   3274160.8", false, false}, {"   327416,08", false, false},
              {"   32741:.08", false, false}, {"   327416.0x", false, false},
              {"   32741/.08", false, false}, {"   3274;6.08", false, false},
              {"  4346219 05", false, false}, {"x  327416.08", false, false},
              {"  43462@9.05", false, false}, {" 4346219.050", false, false},
              {"            ", false, false}};
  // Unlike metresKey, this form accepts leading zeros, so 027416.08 and 000000.00 are read.
  for (const auto& row : rows) {
    // Starting at 1 makes the all-zero easting a real check: the reader has to store 0 to match
    // the general one.
    std::uint64_t easting = 1, northing = 1, general = 0;
    EXPECT_EQ(readHundredthsOfForm<6>(row.field, easting), row.easting) << "'" << row.field << "'";
    EXPECT_EQ(readHundredthsOfForm<7>(row.field, northing), row.northing)
        << "'" << row.field << "'";
    if (row.easting || row.northing) {
      ASSERT_TRUE(readHundredths(row.field, general)) << row.field;
      EXPECT_EQ(row.easting ? easting : northing, general) << "'" << row.field << "'";
    }
  }
  // Every value of a spread of eastings and northings reads as readHundredths reads it.
  char field[32];
  for (long k = 0; k < 200000; ++k) {
    const long cents = (k * 7919L * 104729L) % 999999999L;
    std::snprintf(field, sizeof field, "%12.2f", cents / 100.0);
    std::uint64_t general = 0, easting = 0, northing = 0;
    ASSERT_TRUE(readHundredths(field, general)) << field;
    const bool sixDigits = readHundredthsOfForm<6>(field, easting);
    const bool sevenDigits = readHundredthsOfForm<7>(field, northing);
    // The format writes no leading zeros, so the value alone decides the width: 100000.00 is the
    // first with six digits and 1000000.00 the first with seven. Smaller values must be refused by
    // both readers.
    ASSERT_EQ(sixDigits, cents >= 10000000 && cents < 100000000) << field;
    ASSERT_EQ(sevenDigits, cents >= 100000000) << field;
    if (sixDigits) {
      ASSERT_EQ(easting, general) << field;
    }
    if (sevenDigits) {
      ASSERT_EQ(northing, general) << field;
    }
  }
}

TEST(DlgRecords, CoordinatePairsInTheFilesOwnFormReadInOnePass) {
  // Each easting field with each northing field: read together as the two readers read them apart.
  const char* const fields[] = {"   327416.08", "  4346219.05", "   000000.00", "   000000.01",
                                "   999999.99", "  9999999.99", "  0000000.00", "   32741.08 ",
                                "  -327416.08", "   327416,08", "   32741:.08", "   327416.0x",
                                "   3274;6.08", "  4346219 05", "x  327416.08", "  43462@9.05",
                                "    32741.08", "   43462190.5",
                                " 4346219.050", "            ", "   327416.0\xb8"};
  int usualPairs = 0;
  for (const char* easting : fields)
    for (const char* northing : fields) {
      // The pair is 24 characters with nothing between the fields, the northing starting at offset
      // 12. The last field ends in the byte 0xB8, which is '8' with its top bit set and must not
      // pass as a digit.
      const std::string pair = std::string(easting, 12) + std::string(northing, 12);
      std::uint64_t x = 0, y = 0, hx = 1, hy = 1;
      // A zero easting makes the pair unusual even though the six-digit reader accepts it; a zero
      // northing is allowed.
      const bool expected = readHundredthsOfForm<6>(pair.data(), x) && x != 0 &&
                            readHundredthsOfForm<7>(pair.data() + 12, y);
      ASSERT_EQ(readUsualPair(pair.data(), hx, hy), expected) << "'" << pair << "'";
      if (expected) {
        EXPECT_EQ(hx, x) << pair;
        EXPECT_EQ(hy, y) << pair;
        ++usualPairs;
      }
    }
  // Three eastings (327416.08, 000000.01, 999999.99) meet three northings (4346219.05, 9999999.99,
  // 0000000.00). The count shows that the loop really reached accepted pairs.
  EXPECT_EQ(usualPairs, 3 * 3);
  // A spread of eastings and northings in the usual form.
  char text[32];
  for (long k = 0; k < 100000; ++k) {
    // Adding 1 keeps the easting from being zero, which readUsualPair refuses; the largest is
    // 999999.99, still six digits.
    const long eastingCents = 1 + (k * 7919L * 104729L) % 99999999L;
    const long northingCents = (k * 104729L * 15485863L) % 999999999L;
    // Zero padding gives 3 + 9 and 2 + 10 columns, so small values keep the full digit count too.
    std::snprintf(text, sizeof text, "   %09.2f  %010.2f", eastingCents / 100.0,
                  northingCents / 100.0);
    std::uint64_t hx = 0, hy = 0;
    ASSERT_TRUE(readUsualPair(text, hx, hy)) << text;
    ASSERT_EQ(hx, static_cast<std::uint64_t>(eastingCents)) << text;
    ASSERT_EQ(hy, static_cast<std::uint64_t>(northingCents)) << text;
  }
}

// Corners are given as offsets from the box centre in metres. Touching the east or west edge
// counts as overlap, one metre beyond does not. In the covering row neither corner lies inside the
// box, so looking for a corner within it would not be enough.
TEST(DlgRecords, CornerOverlapAtTheBoxEdges) {
  const MapBox box = computeMapBox(5.25f, 39.5f);
  const float w = box.halfWidthMetres, h = box.halfHeightMetres;
  struct Row {
    const char* name;
    float dxSW, dySW, dxNE, dyNE;
    bool overlaps;
  };
  const Row rows[] = {
      {"covering the box", -2 * w, -2 * h, 2 * w, 2 * h, true},
      {"south-west corner 1 m east of the east edge", w + 1, -h, w + 5000, h, false},
      {"south-west corner on the east edge", w, -h, w + 5000, h, true},
      {"north-east corner on the west edge", -w - 5000, -h, -w, h, true},
      {"north-east corner 1 m west of the west edge", -w - 5000, -h, -w - 1, h, false},
      {"north-east corner 1 m south of the south edge", -w, -h - 5000, w, -h - 1, false},
      {"south-west corner 1 m north of the north edge", -w, h + 1, w, h + 5000, false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(cornersOverlap(box, row.dxSW, row.dySW, row.dxNE, row.dyNE), row.overlaps)
        << row.name;
}

}  // namespace
