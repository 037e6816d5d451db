// The real veldor program ended without a save (its key script runs out, as a killed editor
// would stop) and started again on the same map: the question, the recovered map, a refusal, a
// map changed on disk, a state directory that cannot be used and a link planted for the journal.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/core/recovery_journal.h"
#include "platform/private_files.h"
#include "support/editor_harness.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "support/veldor_run.h"

namespace {

namespace fs = std::filesystem;

// Two points added to the demo map, the script then running out with the changes unsaved.
constexpr const char* TwoChanges = " DEMO\n<Right><Right><A-A><Down><A-A>";

std::vector<std::string> textRows(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> rows;
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

// A scratch directory with the demo map, whose editors keep their journals in its "state".
struct RecoveryScenario : ::testing::Test {
  ScratchDirectory dir;
  fs::path state = dir.path() / "state";
  std::string text = dir.path().string();

  void SetUp() override {
    dir.copySample("DEMO.MAP");
    setenv("XDG_STATE_HOME", state.c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_STATE_HOME"); }

  std::vector<fs::path> journalFiles() const {
    std::vector<fs::path> found;
    if (fs::exists(state / "veldor")) {
      for (const auto& entry : fs::directory_iterator(state / "veldor")) found.push_back(entry.path());
    }
    return found;
  }
  fs::path journalOfDemo() const {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.journal",
                  static_cast<unsigned long long>(journalContentHash(
                      realHostPath((dir.path() / "DEMO.MAP").string()))));
    return state / "veldor" / name;
  }
  // The changes made and saved in one run, for comparison.
  std::string saved(const std::string& changes) {
    EXPECT_EQ(runVeldor(dir.path(), changes + "FSREF.MAP\nQ\n").status, 0);
    return readFileBytes(dir.path() / "REF.MAP");
  }
  std::string savedTwoChanges() { return saved(TwoChanges); }
};

TEST_F(RecoveryScenario, AnUnsavedEndIsOfferedOnceAndRecoveredExactly) {
  const std::string expected = savedTwoChanges();
  EXPECT_TRUE(journalFiles().empty());  // that run saved and quit

  ASSERT_EQ(runVeldor(dir.path(), TwoChanges).status, 3);
  ASSERT_EQ(journalFiles().size(), 1u);
  struct stat status {};
  ASSERT_EQ(stat(journalOfDemo().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((state / "veldor").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  const VeldorRun run = runVeldor(
      dir.path(), " DEMO\n<Text:" + text + "/ask.txt>Y<Text:" + text + "/map.txt>FSOUT.MAP\nQ\n");
  ASSERT_EQ(run.status, 0) << run.errorOutput;
  const std::vector<std::string> ask = textRows(dir.path() / "ask.txt");
  ASSERT_EQ(ask.size(), 43u);
  EXPECT_EQ(ask[42].rfind("Recover 2 unsaved changes (last 20", 0), 0u) << ask[42];
  EXPECT_NE(ask[42].find(")  (Y/N) [Y] ? _"), std::string::npos) << ask[42];
  const std::vector<std::string> map = textRows(dir.path() / "map.txt");
  ASSERT_EQ(map.size(), 43u);
  EXPECT_EQ(map[40], " Recovered 2 unsaved changes.  Ctrl-Z undoes them.");
  EXPECT_EQ(readFileBytes(dir.path() / "OUT.MAP"), expected);
  EXPECT_TRUE(journalFiles().empty());  // saved, then quit
}

TEST_F(RecoveryScenario, ACutLastRecordIsLeftOutAndTheJournalGoesOnAfterARecovery) {
  // R makes the first point current, as the load after a recovery leaves it.
  const std::string expected = saved(" DEMO\n<Right><Right><A-A>R<End><Left><A-A>");
  ASSERT_EQ(runVeldor(dir.path(), TwoChanges).status, 3);
  const std::string journal = readFileBytes(journalOfDemo());
  fs::resize_file(journalOfDemo(), journal.size() - 1);  // the second change cut short

  ASSERT_EQ(runVeldor(dir.path(), " DEMO\n<Text:" + text + "/ask.txt>YR<End><Left><A-A>").status, 3);
  EXPECT_EQ(textRows(dir.path() / "ask.txt")[42].rfind("Recover 1 unsaved change (last ", 0), 0u);
  ASSERT_EQ(runVeldor(dir.path(), " DEMO\n<Text:" + text + "/ask.txt>YFSOUT.MAP\nQ\n").status, 0);
  EXPECT_EQ(textRows(dir.path() / "ask.txt")[42].rfind("Recover 2 unsaved changes (last ", 0), 0u);
  EXPECT_EQ(readFileBytes(dir.path() / "OUT.MAP"), expected);
}

TEST_F(RecoveryScenario, NoDropsTheChangesAndAQuitWithoutSaveRemovesThem) {
  const std::string original = readFileBytes(dir.path() / "DEMO.MAP");
  ASSERT_EQ(runVeldor(dir.path(), TwoChanges).status, 3);
  // Any key but N recovers; N leaves the map as saved and the journal goes at once.
  ASSERT_EQ(runVeldor(dir.path(), " DEMO\nN").status, 3);
  EXPECT_TRUE(journalFiles().empty());
  ASSERT_EQ(runVeldor(dir.path(), " DEMO\n<Text:" + text + "/map.txt>").status, 3);
  EXPECT_EQ(textRows(dir.path() / "map.txt")[42].find("Recover"), std::string::npos);

  // The quit dialogue answered "do not save" ends without a journal too.
  ASSERT_EQ(runVeldor(dir.path(), std::string(TwoChanges) + "Q\nN").status, 0);
  EXPECT_TRUE(journalFiles().empty());
  EXPECT_EQ(readFileBytes(dir.path() / "DEMO.MAP"), original);
}

TEST_F(RecoveryScenario, AMapChangedOnDiskSinceIsNotPatched) {
  ASSERT_EQ(runVeldor(dir.path(), TwoChanges).status, 3);
  {
    std::ofstream out(dir.path() / "DEMO.MAP", std::ios::binary | std::ios::app);
    out << "Elsewhere,38.9,76.2,16\r\n";
  }
  const std::string changed = readFileBytes(dir.path() / "DEMO.MAP");
  ASSERT_EQ(runVeldor(dir.path(), " DEMO\n<Text:" + text + "/map.txt>FSOUT.MAP\nQ\n").status, 0);
  const std::vector<std::string> map = textRows(dir.path() / "map.txt");
  ASSERT_EQ(map.size(), 43u);
  EXPECT_EQ(map[40].find(" Changes of 20"), 0u) << map[40];
  EXPECT_NE(map[40].find(" NOT recovered: the map file changed since."), std::string::npos);
  EXPECT_EQ(map[42].find("Recover"), std::string::npos);
  // The changes are kept beside; the map saved is the one on disk.
  EXPECT_TRUE(fs::exists(journalOfDemo().string() + ".stale"));
  EXPECT_EQ(readFileBytes(dir.path() / "OUT.MAP"), changed);
}

TEST_F(RecoveryScenario, AnUnusableStateDirectoryIsToldOnceAndEditingGoesOn) {
  const std::string expected = savedTwoChanges();
  const fs::path file = dir.path() / "file";
  {
    std::ofstream out(file);  // a file where the state directory should be
  }
  setenv("XDG_STATE_HOME", file.c_str(), 1);
  const VeldorRun run = runVeldor(
      dir.path(), " DEMO\n<Right><Right><A-A><Text:" + text + "/one.txt><Down><A-A><Text:" + text +
                      "/two.txt>FSOUT.MAP\nQ\n");
  ASSERT_EQ(run.status, 0) << run.errorOutput;
  EXPECT_EQ(textRows(dir.path() / "one.txt")[40].rfind(" No recovery journal: ", 0), 0u);
  EXPECT_EQ(textRows(dir.path() / "two.txt")[40].find("journal"), std::string::npos);
  EXPECT_EQ(readFileBytes(dir.path() / "OUT.MAP"), expected);
}

TEST_F(RecoveryScenario, TheJournalIsNeverWrittenThroughALink) {
  fs::create_directories(state / "veldor");
  const fs::path victim = dir.path() / "victim.txt";
  {
    std::ofstream out(victim);
    out << "keep";
  }
  fs::create_symlink(victim, journalOfDemo());
  ASSERT_EQ(runVeldor(dir.path(), TwoChanges).status, 3);
  EXPECT_EQ(readFileBytes(victim), "keep");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(journalOfDemo())));
}

}  // namespace
