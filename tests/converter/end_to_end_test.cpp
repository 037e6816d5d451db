// The real vorlane program, headless from a key script, over DLG files generated from the
// fixture descriptions; its .dat and .map files must match the hand-checked fixtures byte for byte.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "converter_scenario.h"

namespace {

// FIXTURE_DIR, VORLANE_BINARY and SAMPLES_DIR come from the build. VORLANE_BINARY is joined to the
// text around it, so it must be a string literal.
const std::filesystem::path Fixtures = std::filesystem::path(FIXTURE_DIR) / "converter";

// A failed ASSERT_TRUE returns from this helper only; the calling test carries on without that DLG
// file.
void writeDlgFromDescription(const std::string& description, const std::filesystem::path& file) {
  DlgQuad quad;
  std::string error;
  ASSERT_TRUE(parseDlgDescription(readFileBytes(Fixtures / description), quad, error))
      << description << ": " << error;
  scenario::writeQuad(file, quad);
}

// The subdirectory OLD and the text file README.TXT lie beside the quads, and the output must
// still match the fixtures.
TEST(VorlaneProgram, OneMapFromTwoQuadsMatchesTheFixtures) {
  const auto directory = scenario::freshDirectory("program");
  writeDlgFromDescription("e2e_far.txt", directory / "dlg" / "FAR.DLG");
  writeDlgFromDescription("e2e_north.txt", directory / "dlg" / "NORTH.DLG");
  writeDlgFromDescription("e2e_south.txt", directory / "dlg" / "SOUTH.DLG");
  std::filesystem::create_directories(directory / "dlg" / "OLD");
  {
    std::ofstream note(directory / "dlg" / "README.TXT");
    note << "Notes on the quads.\nNot a DLG file.\n";
  }
  {
    std::ofstream keys(directory / "keys.txt", std::ios::binary);
    // The same answers as scenario::singleMapKeys gives by default, followed by two more keys. The
    // block closes the stream, so the script is on disk before the program starts.
    keys << "\nnbalt\n39,30\n76,30\n5\n1xx";
  }
  // The cd makes keys.txt, shot.png and the drive mapping C=. all refer to the run directory, so
  // c:\dlg is the dlg folder made above.
  const std::string command = "cd '" + directory.string() + "' && '" VORLANE_BINARY
                              "' --headless --keys keys.txt --drive C=. --screenshot shot.png";
  const int status = std::system(command.c_str());
  // WEXITSTATUS has a meaning only after a normal exit, so this check comes first and ends the
  // test if it fails.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::exists(directory / "shot.png"));
  for (const char* name : {"balt.dat", "balt.map"}) {
    const std::string actual = readFileBytes(directory / name);
    const std::string expected = readFileBytes(Fixtures / (std::string("e2e_") + name));
    EXPECT_EQ(actual, expected) << name << " differs; the actual file is in " << directory;
  }
}

TEST(VorlaneProgram, FailureAlsoGoesToStandardErrorInOneLine) {
  const auto directory = scenario::freshDirectory("program_failure");
  {
    std::ofstream keys(directory / "keys.txt", std::ios::binary);
    // The first answer names a folder that does not exist, where the other scripts send an empty
    // line for the default.
    keys << "C:\\NOSUCH\nnbalt\n39,30\n76,30\n5\n1";
  }
  const std::string command = "cd '" + directory.string() + "' && '" VORLANE_BINARY
                              "' --headless --keys keys.txt --drive C=. 2> errors.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The whole file is compared, so a second line or any other output on standard error would fail
  // here.
  EXPECT_EQ(readFileBytes(directory / "errors.txt"), "vorlane: error 76, path not found: C:\\NOSUCH\n");
}

TEST(VorlaneProgram, NoDataSaysSoOnStandardError) {
  // Data only south of the centre: the first map of a grid of four ("nw") finds none.
  DlgQuad south = scenario::baltimoreQuad();
  // 39.45 N lies 0.05 degrees south of the centre at 39 30.
  south.lines.push_back(scenario::line({{170, 203}}, {{39.45, -76.7}, {39.45, -76.6}}));
  const struct {
    const char* name;
    bool dlgFile;
    const char* keys;
    const char* error;
  } rows[] = {
      {"empty_folder", false, "\nnbalt\n39,30\n76,30\n5\n1",
       "vorlane: no DLG file in c:\\dlg: nothing written for balt.map\n"},
      {"nothing_in_the_box", true, "\nnbaltimore\n39,30\n76,30\n5\n4x",
       "vorlane: no data within the map box in the files of c:\\dlg: nothing written for "
       "baltimnw.map\n"},
  };
  // In the second row the map name shows how a grid names its files: baltimore is cut to baltim so
  // that, with nw, it makes eight letters.
  for (const auto& row : rows) {
    const auto directory = scenario::freshDirectory(std::string("program_") + row.name);
    if (row.dlgFile) scenario::writeQuad(directory / "dlg" / "QUAD.DLG", south);
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // the program reads it.
    std::ofstream(directory / "keys.txt", std::ios::binary) << row.keys;
    const std::string command = "cd '" + directory.string() + "' && '" VORLANE_BINARY
                                "' --headless --keys keys.txt --drive C=. 2> errors.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << row.name;
    EXPECT_EQ(WEXITSTATUS(status), 1) << row.name;
    EXPECT_EQ(readFileBytes(directory / "errors.txt"), row.error) << row.name;
  }
}

// The comparison is case-sensitive, so a file ending in .dlg fails as well. A missing folder fails
// the test through the iterator's exception, while an empty one passes.
TEST(VorlaneProgram, SampleDlgFolderHoldsOnlyDlgFiles) {
  // Every file there is data to the converter: notes about the samples live one level up.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(SAMPLES_DIR) / "dlg"))
    EXPECT_EQ(entry.path().extension(), ".DLG") << entry.path();
}

}  // namespace
