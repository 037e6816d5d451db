/*
 * Checks the eight header lines of a map file, each nine characters long, for one map and for
 * several work names.
 */
#include "converter/map_output.h"

#include <gtest/gtest.h>

#include "converter/questions_and_grid.h"

namespace {

TEST(MapHeader, SingleMapNamedBalt) {
  const MapBox box = computeMapBox(5.25f, 39.5f);
  const auto lines = mapHeaderLines(box, 5.25f, 39.5f, -76.5f, "balt  .dat");
  const char* expected[] = {" 39.5875,", " 76.6512,", " 2000.00,", " 39.5000,",
                            " 76.5000,", "  5.2500,", "0,Reservd", "*balt  .d"};
  for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], expected[k]) << k + 1;
}

// After the asterisk come eight characters of the work name, cut or filled with blanks: "a  .dat"
// has seven and gains one.
TEST(MapHeader, NameLineKeepsNineCharacters) {
  const MapBox box = computeMapBox(5.25f, 39.5f);
  const struct {
    const char* workName;
    const char* line;
  } rows[] = {{"dc____nw.dat", "*dc____nw"}, {"dc____se.dat", "*dc____se"},
              {"a  .dat", "*a  .dat "}, {"  .dat", "*  .dat  "}};
  for (const auto& row : rows)
    EXPECT_EQ(mapHeaderLines(box, 5.25f, 39.5f, -76.5f, row.workName)[7], row.line);
}

}  // namespace
