// A killed editor loses no completed command: the real veldor program is killed with SIGKILL at
// random moments of an editing key script, a hundred times, and each time the next start gives
// back exactly the map after the last command whose end the journal holds, which is the last
// command the script saw end or the one after it.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "editor/core/recovery_journal.h"
#include "platform/private_files.h"
#include "support/file_bytes.h"
#include "support/repeatable_random.h"
#include "support/scratch_directory.h"
#include "support/veldor_run.h"
#include "veldor_process.h"

namespace {

namespace fs = std::filesystem;

// Commands that each change the map: points added, undone, redone, deleted. A point is added
// near the map centre (End puts the cursor there), since a save between commands, as the
// reference run makes, leaves the cursor elsewhere.
const char* const Commands[] = {"<End><Right><Right><A-A>", "<End><Down><A-A>", "<C-Z>", "<C-Y>",
                                "<End><Left><Up><A-A>",     "ED"};
constexpr int Rounds = 8;
constexpr int CommandCount = Rounds * 6;
constexpr int Kills = 100;

std::string command(int index) { return Commands[index % 6]; }

// The changes the journal left in `state` holds (0 without a journal or with a broken one). A
// journal being written anew under a temporary name does not count before it is renamed.
int journalRecords(const fs::path& state) {
  int records = 0;
  if (!fs::exists(state)) return 0;
  for (const auto& entry : fs::directory_iterator(state)) {
    if (entry.path().extension() != ".journal") continue;
    std::string bytes;
    EXPECT_TRUE(readPrivateFile(entry.path().string(), 1 << 26, bytes)) << entry.path();
    auto document = std::make_unique<MapDocument>();
    const JournalReading reading = readJournal(bytes, *document);
    records += reading.valid ? reading.records : 0;
  }
  return records;
}

// The markers the script wrote after its commands: command i has ended once marker i is there.
int markersWritten(const fs::path& marks) {
  int count = 0;
  while (fs::exists(marks / (std::to_string(count) + ".txt"))) ++count;
  return count;
}

TEST(RecoveryKill, EveryKillIsRecoveredToTheLastCompletedCommand) {
#if defined(__SANITIZE_ADDRESS__)
  // What a kill leaves depends on the order of the journal's steps, not on the build; the other
  // journal tests run the same code under the sanitizers.
  GTEST_SKIP() << "the kills run in the release build";
#endif
  ScratchDirectory dir;
  const fs::path state = dir.path() / "state";
  const fs::path journals = state / "veldor";
  const fs::path marks = dir.path() / "marks";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  dir.copySample("DEMO.MAP", "TARGET.MAP");
  const std::string target = readFileBytes(dir.path() / "TARGET.MAP");

  // The map after each command, saved under REFi.MAP (REF0.MAP before the first).
  std::string reference = " TARGET\nFSREF0.MAP\n";
  std::string editing = " TARGET\n";
  for (int i = 0; i < CommandCount; ++i) {
    reference += command(i) + "FSREF" + std::to_string(i + 1) + ".MAP\n";
    editing += command(i) + "<Text:" + (marks / (std::to_string(i) + ".txt")).string() + ">";
  }
  ASSERT_EQ(runVeldor(dir.path(), reference + "Q\n").status, 0);
  const fs::path script = dir.path() / "editing.txt";
  writeFile(script, editing);

  // One run to its end: every command journaled, and how long the whole script takes.
  fs::create_directories(marks);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(waitFor(startHeadlessVeldor(dir.path(), script)), 3);
  const auto wholeRun = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(journalRecords(journals), CommandCount);
  ASSERT_EQ(markersWritten(marks), CommandCount);

  RepeatableRandom random{20270103};
  int midway = 0;
  for (int kill = 0; kill < Kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    fs::remove_all(journals);
    fs::remove_all(marks);
    fs::create_directories(marks);
    const pid_t pid = startHeadlessVeldor(dir.path(), script);
    std::this_thread::sleep_for(
        std::chrono::duration_cast<std::chrono::microseconds>(wholeRun * random.unit()));
    ::kill(pid, SIGKILL);
    waitFor(pid);

    const int ended = markersWritten(marks);
    const int records = journalRecords(journals);
    EXPECT_GE(records, ended);
    EXPECT_LE(records, ended + 1);
    if (records > 0 && records < CommandCount) ++midway;
    ASSERT_EQ(readFileBytes(dir.path() / "TARGET.MAP"), target);

    // The next start recovers (when there is something to recover) and saves what it got.
    const VeldorRun run =
        runVeldor(dir.path(), std::string(" TARGET\n") + (records > 0 ? "Y" : "") +
                                  "FSOUT.MAP\nQ\n");
    ASSERT_EQ(run.status, 0) << run.errorOutput;
    ASSERT_EQ(readFileBytes(dir.path() / "OUT.MAP"),
              readFileBytes(dir.path() / ("REF" + std::to_string(records) + ".MAP")))
        << records << " changes journaled";
    EXPECT_EQ(journalRecords(journals), 0);
  }
  RecordProperty("killsWithinTheEditing", midway);
  unsetenv("XDG_STATE_HOME");
}

}  // namespace
