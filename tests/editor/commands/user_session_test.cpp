// Whole sessions through the real veldor program: a user's keys from the load question to the
// quit, checked by the files they leave and the program's end.
#include <filesystem>

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "support/veldor_run.h"

namespace {

TEST(UserSession, ChangesTheCountLeavesOutAskOnlyWhetherToQuit) {
  // Killing a Feature or a label, a new label range and a label move add nothing to the change
  // count, so the quit asks only "Really quit": Enter ends the program with nothing written.
  const char* const sessions[] = {"NNEK", "LK", "LN8\n", "LM6666\n"};
  for (const char* keys : sessions) {
    SCOPED_TRACE(keys);
    ScratchDirectory dir;
    dir.copySample("DEMO.MAP", "DEMO.MAP");
    const VeldorRun run = runVeldor(dir.path(), std::string(" DEMO\n") + keys + "Q\n");
    EXPECT_EQ(run.status, 0) << run.errorOutput;
    EXPECT_EQ(readFileBytes(dir.path() / "DEMO.MAP"),
              readFileBytes(std::filesystem::path(SAMPLES_DIR) / "DEMO.MAP"));
  }
}

TEST(UserSession, ALabelMoveArmedBeforeFilesLoadMovesNoLabelOfTheNextMap) {
  ScratchDirectory dir;
  dir.copySample("DEMO.MAP", "DEMO.MAP");
  dir.copySample("DEMO.MAP", "OTHER.MAP");
  // The move is armed on DEMO, OTHER is loaded, and its Enter is a search only: the quit then
  // has nothing to save (a save question would find the script at its end: status 3).
  const VeldorRun run =
      runVeldor(dir.path(), " DEMO\nLMFLOTHER\n6666\nFSC:\\OUT.MAP\nQ\n");
  EXPECT_EQ(run.status, 0) << run.errorOutput;
  EXPECT_EQ(readFileBytes(dir.path() / "OUT.MAP"), readFileBytes(dir.path() / "OTHER.MAP"));
}

}  // namespace
