// The real veldor, headless, through every TASKS and CHANGE letter and LABELS Import on the
// samples; the saved map is compared byte for byte with one checked by hand.
#include <filesystem>

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "support/veldor_run.h"

namespace {

TEST(TasksScenario, EveryWholeMapTaskOnTheSampleGivesTheCheckedMap) {
  ScratchDirectory dir;
  dir.copySample("DEMO.MAP");
  dir.copySample("NEARBY.MAP");
  // Import NEARBY (Far road does not fit and stays out), join Ridge Rd to Ridge Rd east, fold
  // the one-point Beacon into Creek, thin Canal, range 20 around a moved centre, trim, double
  // the scale, overlay NEARBY (no change), import its labels, save, quit.
  const char* script =
      " DEMO\n"
      "TINEARBY\n\n"
      "TJ"
      "TC"
      "TS\n"
      "CR20\n"
      "<Right><Right><Right><Down>CC"
      "TTY\n"
      "CO1800\n\n\n\n"
      "TONEARBY\n\n"
      "LINEARBY\n"
      "FSC:\\OUT.MAP\n"
      "Q\n";
  const VeldorRun run = runVeldor(dir.path(), script);
  EXPECT_EQ(run.status, 0) << run.errorOutput;
  EXPECT_EQ(readFileBytes(dir.path() / "OUT.MAP"),
            readFileBytes(std::filesystem::path(FIXTURE_DIR) / "editing" / "tasks_scenario.map"));
}

}  // namespace
