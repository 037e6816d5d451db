// The real veldor program driven headless by key scripts.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "support/veldor_run.h"

namespace {

using ::testing::HasSubstr;

TEST(VeldorScenario, LoadsTheSampleSavesItUnchangedAndQuits) {
  ScratchDirectory dir;
  dir.copySample("DEMO.MAP");
  // HIT key, load, move about, save under a new name, quit (nothing changed since the save).
  const VeldorRun run =
      runVeldor(dir.path(), " C:\\DEMO\n<PgDn><Right><Up>88<PgUp>FSC:\\SAVED.MAP\nQ\n");
  EXPECT_EQ(run.status, 0) << run.errorOutput;
  EXPECT_TRUE(std::filesystem::exists(run.screenshot));
  EXPECT_EQ(readFileBytes(dir.path() / "SAVED.MAP"), readFileBytes(dir.path() / "DEMO.MAP"));
}

TEST(VeldorScenario, CompressesAndReloadsTheSample) {
  ScratchDirectory dir;
  dir.copySample("DEMO.MAP");
  // No save command is given here: the file name follows Q, so it is the quit that writes
  // PACKED.MAP.
  const VeldorRun first = runVeldor(dir.path(), " DEMO\n<S-F3>Q\n\nC:\\PACKED.MAP\n");
  EXPECT_EQ(first.status, 0) << first.errorOutput;
  const std::string packed = readFileBytes(dir.path() / "PACKED.MAP");
  // Without this check the round trip below could pass on a file that was never compressed. It is
  // an ASSERT because the second run loads this file.
  ASSERT_THAT(packed, HasSubstr("\r\nCompressed\r\n"));
  // Loaded again and saved as ASCII (Shift-F4), it is the sample again.
  const VeldorRun second =
      runVeldor(dir.path(), " PACKED\n<S-F4>FSC:\\PLAIN.MAP\nQ\n");
  EXPECT_EQ(second.status, 0) << second.errorOutput;
  std::string expected = readFileBytes(dir.path() / "DEMO.MAP");
  EXPECT_EQ(readFileBytes(dir.path() / "PLAIN.MAP"), expected);
}

TEST(VeldorScenario, SavesAConverterMapInTheEditorsForm) {
  ScratchDirectory dir;
  // Stored as BALT.MAP but typed as "balt" below, so the load also has to cope with lower case and
  // a missing extension.
  std::filesystem::copy_file(std::filesystem::path(FIXTURE_DIR) / "map" / "vorlane.map",
                             dir.path() / "BALT.MAP");
  const VeldorRun run = runVeldor(dir.path(), " balt\nFS\\OUT.MAP\nQ\n");
  EXPECT_EQ(run.status, 0) << run.errorOutput;
  // The result is compared with a separate saved fixture, not with the input map.
  EXPECT_EQ(readFileBytes(dir.path() / "OUT.MAP"),
            readFileBytes(std::filesystem::path(FIXTURE_DIR) / "map" / "vorlane_saved.map"));
}

TEST(VeldorScenario, EndsAtTheLoadQuestionAndWhenTheScriptRunsOut) {
  struct Case {
    const char* name;
    const char* script;
    int status;
  };
  // The leading space answers the opening HIT key prompt. With nothing after it, the script ends
  // at the load question and the status is 3; a missing map only repeats the question, so q still
  // ends with 0.
  const Case cases[] = {
      {"Q at the load question", " q\n", 0},
      {"script ran out", " ", 3},
      {"missing map asked again", " C:\\NONE\nq\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    const VeldorRun run = runVeldor(dir.path(), c.script);
    EXPECT_EQ(run.status, c.status) << run.errorOutput;
    EXPECT_TRUE(std::filesystem::exists(run.screenshot));
  }
}

// The map named on the command line answers the first load question as if typed there: a plain
// name (upper-cased and completed as a typed one is), a DOS name, a host path; a name not found
// gets the question's own message and the question again.
TEST(VeldorScenario, AMapOnTheCommandLineAnswersTheFirstLoadQuestion) {
  ScratchDirectory dir;
  dir.copySample("DEMO.MAP");
  const std::string hostPath = (dir.path() / "DEMO.MAP").string();
  struct Case {
    std::string argument;
    const char* shown;     // a text the first screen asking for a key holds
    const char* question;  // row 41 there
  } cases[] = {
      {"DEMO.MAP", "Fture# 1   Bay shore", "MapPt# 2   vals: 900   80"},
      {"demo", "Fture# 1   Bay shore", "MapPt# 2   vals: 900   80"},
      {"'C:\\DEMO'", "Fture# 1   Bay shore", "MapPt# 2   vals: 900   80"},
      {"'" + hostPath + "'", "Fture# 1   Bay shore", "MapPt# 2   vals: 900   80"},
      {"NOTHERE", "file-NOTHERE.MAP-not-found",
       " MAP FILENAME, or NEW, ? for list, or Q to quit)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const std::filesystem::path rows = dir.path() / "rows.txt";
    // The version page's key, then the first key asked for; Q and Enter end the map or the
    // question.
    const VeldorRun run =
        runVeldor(dir.path(), " <Text:" + rows.string() + ">Q\n", c.argument);
    EXPECT_EQ(run.status, 0) << run.errorOutput;
    const std::string text = readFileBytes(rows);
    EXPECT_THAT(text, HasSubstr(c.shown));
    EXPECT_THAT(text, HasSubstr("\n" + std::string(c.question) + "\n"));
  }
}

}  // namespace
