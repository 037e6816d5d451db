// Whole sessions through the real veldor program: a user's keys from the load question to the
// quit, checked by the files they leave and the program's end.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/editor_harness.h"
#include "support/veldor_run.h"

namespace {

std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct SessionDirectory {
  EditorHarness files;  // only its temporary directory is used
  std::filesystem::path path() const { return files.directory; }
  void copySample(const char* name, const char* as) const {
    std::filesystem::copy_file(std::filesystem::path(SAMPLES_DIR) / name, path() / as);
  }
};

TEST(UserSession, QuittingAfterChangesTheCountLeavesOutStillOffersASave) {
  // Each session changes the sample only in ways the change count does not count, then quits:
  // the save question comes, Enter takes it, and the file named there holds the change.
  struct Case {
    const char* name;
    const char* keys;          // after the load, up to the quit
    const char* goneText;      // no longer in the saved file
    const char* savedText;     // in the saved file
  };
  const Case cases[] = {
      {"kill a Feature", "NNEK", " 12 ,Route 40\r\n", " 10 ,Interstate 97\r\n"},
      {"kill a label", "LK", "HARBOR TOWN", "MILLBROOK,"},
      {"new label range", "LN8\n", "HARBOR TOWN,38.9444,76.16,32\r\n",
       "HARBOR TOWN,38.9444,76.16,8\r\n"},
      {"move a label", "LM6666\n", "HARBOR TOWN,38.9444,76.16,", "HARBOR TOWN,38.9444,75.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionDirectory dir;
    dir.copySample("DEMO.MAP", "DEMO.MAP");
    const VeldorRun run =
        runVeldor(dir.path(), std::string(" DEMO\n") + c.keys + "Q\n\nC:\\OUT.MAP\n");
    EXPECT_EQ(run.status, 0) << run.errorOutput;
    const std::string saved = readBytes(dir.path() / "OUT.MAP");
    EXPECT_EQ(saved.find(c.goneText), std::string::npos);
    EXPECT_NE(saved.find(c.savedText), std::string::npos);
  }
}

TEST(UserSession, ALabelMoveArmedBeforeFilesLoadMovesNoLabelOfTheNextMap) {
  SessionDirectory dir;
  dir.copySample("DEMO.MAP", "DEMO.MAP");
  dir.copySample("DEMO.MAP", "OTHER.MAP");
  // The move is armed on DEMO, OTHER is loaded, and its Enter is a search only: the quit then
  // has nothing to save (a save question would find the script at its end: status 3).
  const VeldorRun run =
      runVeldor(dir.path(), " DEMO\nLMFLOTHER\n6666\nFSC:\\OUT.MAP\nQ\n");
  EXPECT_EQ(run.status, 0) << run.errorOutput;
  EXPECT_EQ(readBytes(dir.path() / "OUT.MAP"), readBytes(dir.path() / "OTHER.MAP"));
}

}  // namespace
