// Whole pages of the editor against committed reference pictures (the clock stands still, so
// the load time shown is always 0).
#include <gtest/gtest.h>

#include "editor/commands/start_up.h"
#include "support/editor_harness.h"
#include "support/file_bytes.h"
#include "support/reference_png.h"

namespace {

TEST(ReferencePages, TheSampleMapAndTheHelpPageLookAsTheyDid) {
  EditorHarness h;
  h.writeFile("DEMO.MAP", readFileBytes(std::filesystem::path(SAMPLES_DIR) / "DEMO.MAP"));
  const std::string map = h.path("map.png").string();
  const std::string help = h.path("help.png").string();
  h.keys(" DEMO\n<PgDn><Right><Up><Shot:" + map + ">H<Shot:" + help + ">Q\n");
  ASSERT_EQ(h.run(startEditor), 0);
  EXPECT_TRUE(matchesReferencePng(map, "demo_map"));
  EXPECT_TRUE(matchesReferencePng(help, "help_page"));
}

}  // namespace
