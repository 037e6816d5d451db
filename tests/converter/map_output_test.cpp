/*
 * Checks the header text of a map file and the bytes that a record writer leaves on disk. The
 * header tests pass a box from computeMapBox to mapHeaderLines and compare its lines of nine
 * characters. The writer test opens, fills and closes one file without a copy and one with it, and
 * only then reads both back to compare them with each other and with the copy.
 */
#include "converter/map_output.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "converter/questions_and_grid.h"
#include "converter/record_io.h"
#include "converter_scenario.h"

namespace {

TEST(MapHeader, SingleMapNamedBalt) {
  const MapBox box = computeMapBox(5.25f, 39.5f);
  const auto lines = mapHeaderLines(box, 5.25f, 39.5f, -76.5f, "balt  .dat");
  // The corner lines come from the box: 39.5 + 0.0875 = 39.5875 and, with the sign dropped, 76.5 +
  // 0.1512 = 76.6512.
  const char* expected[] = {" 39.5875,", " 76.6512,", " 2000.00,", " 39.5000,",
                            " 76.5000,", "  5.2500,", "0,Reservd", "*balt  .d"};
  for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], expected[k]) << k + 1;
}

// An asterisk and the name's first eight characters fill the line; a shorter name is padded with
// blanks on the right.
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

// A writer that keeps a copy holds its blocks there: its file, over several blocks and all three
// ways of appending, has the bytes of a writer without one, and the copy has them too.
TEST(RecordWriter, WithACopyWritesTheSameFileAsWithout) {
  const auto directory = scenario::freshDirectory("record_writer_copy");
  std::unique_ptr<Platform> platform = makeHeadlessPlatform(directory.string());
  Converter converter(*platform);
  std::string run;
  // Counting from 100000000 keeps nine digits in every number, so each record is 11 bytes with its
  // CR LF.
  for (int k = 0; k < 7000; ++k) run += std::to_string(100000000 + k) + "\r\n";
  std::string copy;
  for (const char* name : {"PLAIN.DAT", "COPIED.DAT"}) {
    RecordWriter writer;
    ASSERT_TRUE(openRecordWriter(converter, writer, name, WriteMode::safeReplace,
                                 std::string_view(name) == "COPIED.DAT" ? &copy : nullptr));
    for (int round = 0; round < 3; ++round) {
      appendRecord(converter, writer, FixedFeatureStartLine);
      long written = 0;
      appendRecordRun(converter, writer, run.data(), 7000, written);
      EXPECT_EQ(written, 7000);
      // Both the offset and the length are multiples of 11, so this piece starts and ends at
      // record boundaries.
      appendRecordBytes(converter, writer, std::string_view(run).substr(11 * 100, 11 * 6500), 6500);
    }
    EXPECT_EQ(writer.records, 3 * (1 + 7000 + 6500));
    closeRecordWriter(converter, writer);
  }
  const auto bytesOf = [&](const char* name) {
    std::ifstream in(directory / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string plain = bytesOf("PLAIN.DAT");
  EXPECT_EQ(plain.size(), 11u * 3 * (1 + 7000 + 6500));
  EXPECT_EQ(bytesOf("COPIED.DAT"), plain);
  EXPECT_EQ(copy, plain);
}
