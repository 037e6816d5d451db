// DLG input that is not whole or not usable: cut files fail naming the file, a listing passes over
// what is no ordinary file, an unreadable file is named, and a failed write names the file written.
#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "converter_scenario.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using scenario::line;

// Five points and two points, all inside the map of radius 5 around 39 30 N, 76 30 W. The two
// roads share no end point, so they stay two Chains; the record counts expected below rest on
// this.
DlgQuad twoRoads(int recordLength) {
  DlgQuad quad = scenario::baltimoreQuad();
  quad.recordLength = recordLength;
  quad.lines.push_back(line({{170, 203}}, {{39.5, -76.6}, {39.5, -76.5}, {39.5, -76.45},
                                           {39.51, -76.44}, {39.52, -76.43}}));
  quad.lines.push_back(line({{170, 203}}, {{39.55, -76.6}, {39.55, -76.5}}));
  return quad;
}

// The bytes are built in memory so that a test can cut them at an exact offset before they become
// a file.
std::string bytesOf(const DlgQuad& quad) {
  std::ostringstream out;
  writeDlg(quad, out);
  return out.str();
}

struct CutRow {
  const char* name;
  int recordLength;
  // Where the file is cut, from the start of its first ('first') or last ('last') line record.
  bool fromFirstLine;
  // Counted in bytes and added to the start of the chosen line record: 0 cuts just before it, 40
  // inside it, and 82 + 30 cuts 30 bytes into the record after it.
  long offset;
};

// GoogleTest finds this overload by argument lookup and prints the row's name on failure instead
// of the raw bytes of the struct.
void PrintTo(const CutRow& row, std::ostream* out) { *out << row.name; }

class CutDlgFile : public ::testing::TestWithParam<CutRow> {};

TEST_P(CutDlgFile, FailsNamingTheFileAndWritesNoMap) {
  const CutRow& row = GetParam();
  const std::string good = bytesOf(twoRoads(row.recordLength));
  // Line records start with "L" at a record boundary.
  std::size_t at = row.fromFirstLine ? 0 : good.size();
  // Stepping by whole records means that the letter is looked for in the first column only.
  // Without the break the search runs on, which leaves the last line record in at.
  for (std::size_t r = 0; r + row.recordLength <= good.size(); r += row.recordLength)
    if (good[r] == 'L') {
      at = r;
      if (row.fromFirstLine) break;
    }
  const auto directory = scenario::freshDirectory(std::string("cut_") + row.name);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the converter opens it.
  std::ofstream(directory / "dlg" / "QUAD.DLG", std::ios::binary)
      << good.substr(0, static_cast<std::size_t>(static_cast<long>(at) + row.offset));
  // The second question is answered y for records of 80 bytes and n for those of 82.
  const std::string answer = row.recordLength == 80 ? "y" : "n";
  const auto result = scenario::run(directory, "\n" + answer + "balt\n39,30\n76,30\n5\n1xx");
  EXPECT_EQ(result.status, 1) << result.screen;
  EXPECT_THAT(result.screen, HasSubstr("QUAD.DLG: file ends early")) << result.screen;
  EXPECT_THAT(result.screen, HasSubstr("Unrecoverable error  62  has occurred!"));
  // Neither output may exist, even where the cut comes only at the last line and the first road
  // was read whole.
  EXPECT_FALSE(result.exists("balt.map"));
  EXPECT_FALSE(result.exists("balt.dat"));
}

// The row names double as test names and directory names, and GoogleTest accepts only letters,
// digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(
    Cuts, CutDlgFile,
    ::testing::Values(CutRow{"inside_the_first_line_record", 82, true, 40},
                      CutRow{"inside_the_first_lines_coordinates", 82, true, 82 + 30},
                      CutRow{"before_the_first_line", 82, true, 0},
                      CutRow{"before_the_last_lines_coordinates", 82, false, 82},
                      CutRow{"unblocked_inside_a_coordinate_record", 80, true, 80 + 50},
                      CutRow{"unblocked_before_the_last_line", 80, false, 0}),
    [](const ::testing::TestParamInfo<CutRow>& row) { return std::string(row.param.name); });

TEST(DlgInput, CategoryRecordMissingBehindWholeCorners) {
  const std::string good = bytesOf(twoRoads(82));
  const auto directory = scenario::freshDirectory("cut_header");
  // The cut falls exactly on a record boundary, after 14 records or 1148 bytes, so the end must be
  // noticed although no record is broken.
  std::ofstream(directory / "dlg" / "QUAD.DLG", std::ios::binary) << good.substr(0, 82 * 14);
  const auto result = scenario::run(directory, scenario::singleMapKeys() + "xx");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.screen, HasSubstr("QUAD.DLG: file ends early")) << result.screen;
}

TEST(DlgInput, DanglingLinkIsPassedOver) {
  const auto directory = scenario::freshDirectory("dangling");
  scenario::writeQuad(directory / "dlg" / "QUAD.DLG", twoRoads(82));
  // The target is never created. One link sorts before QUAD.DLG and one after it, so a dangling
  // entry is met on both sides of the good file.
  std::filesystem::create_symlink(directory / "gone.dlg", directory / "dlg" / "AAA.DLG");
  std::filesystem::create_symlink(directory / "gone.dlg", directory / "dlg" / "ZZZ.DLG");
  const auto result = scenario::run(directory, scenario::singleMapKeys() + "xx");
  EXPECT_EQ(result.status, 0) << result.screen;
  // Eight header records, marker and label with five points, marker and label with two points, and
  // the end marker.
  EXPECT_EQ(result.lines("balt.map").size(), 8u + 2 + 5 + 2 + 2 + 1);
}

TEST(DlgInput, UnreadableFileIsNamed) {
  const auto directory = scenario::freshDirectory("unreadable");
  scenario::writeQuad(directory / "dlg" / "QUAD.DLG", twoRoads(82));
  // The name sorts before QUAD.DLG, so this is the file that meets the injected fault.
  scenario::writeQuad(directory / "dlg" / "AREFUSED.DLG", twoRoads(82));
  // The first DLG file opened (in listing order) refuses to be read.
  const auto result = scenario::run(directory, scenario::singleMapKeys() + "xx", [](Platform& p) {
    p.files.faults.openForReadError = PermissionDenied;
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.screen, HasSubstr("Unrecoverable error  70  has occurred!"))
      << result.screen;
  EXPECT_THAT(result.screen, HasSubstr("file- AREFUSED.DLG")) << result.screen;
}

TEST(DlgInput, FailedWriteNamesTheFileBeingWritten) {
  const auto directory = scenario::freshDirectory("disk_full");
  scenario::writeQuad(directory / "dlg" / "QUAD.DLG", twoRoads(82));
  // The first write to reach the disk is the working file's, when the scan ends.
  const auto result = scenario::run(directory, scenario::singleMapKeys() + "xx",
                                    [](Platform& p) { p.files.faults.writeError = DiskFull; });
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.screen, HasSubstr("Unrecoverable error  61  has occurred!"))
      << result.screen;
  EXPECT_THAT(result.screen, HasSubstr("file- temp")) << result.screen;
  // By then QUAD.DLG has been read, and the report must not still show its name.
  EXPECT_THAT(result.screen, Not(HasSubstr("file- QUAD.DLG")));
}

}  // namespace
