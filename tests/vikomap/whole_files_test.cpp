// Where vikomap writes: what it may not replace is refused in one line and left as it was; its
// leftovers, and only its own, are cleaned up by the next run; and a set of files killed half
// put in place is finished by the next run into that directory.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/protected_targets.h"
#include "support/scratch_directory.h"
#include "vikomap/whole_files.h"
#include "vikomap_run.h"

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

const fs::path Fixtures = fs::path(FIXTURE_DIR) / "vikomap";

// A command writing OUT (a path in the output place) from the samples and fixtures.
std::vector<std::string> command(const char* kind, const fs::path& out) {
  const std::string map = samplePath("DEMO.MAP").string();
  const std::string kindText(kind);
  if (kindText == "geojson") return {"export", map, out.string(), "--format", "GeoJSON"};
  if (kindText == "shapefile") return {"export", map, out.string()};
  if (kindText == "import")
    return {"import", (Fixtures / "box_test.geojson").string(), "--centre", "39.5,-76.5",
            "--radius", "5", "--out", out.string()};
  return {"dlg", samplePath("dlg").string(), "--centre", "39:30,-76:30", "--radius", "5", "--out",
          out.string()};
}

// A run in a child process as the ordinary user, with what it wrote on standard error.
VikomapRun runAsOrdinaryUserCommand(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  VikomapRun run;
  run.status = runAsOrdinaryUser([&] {
    ::close(pipeEnds[0]);
    const VikomapRun inChild = runCommand(arguments);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], inChild.err.data(), inChild.err.size());
    return inChild.status;
  });
  ::close(pipeEnds[1]);
  char chunk[512];
  ssize_t n = 0;
  while ((n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0) run.err.append(chunk, static_cast<std::size_t>(n));
  ::close(pipeEnds[0]);
  return run;
}

struct RefusalCase {
  const char* name;
  const char* kind;      // the command (see `command`)
  const char* out;       // the output named
  const char* standing;  // the file that meets it
  Standing what;
  bool asOrdinaryUser;
  const char* error;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class VikomapTarget : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(VikomapTarget, IsRefusedInOneLineAndLeftAsItWas) {
  const RefusalCase& c = GetParam();
  std::string why;
  if (c.asOrdinaryUser && !(why = whyNoOrdinaryUser()).empty()) GTEST_SKIP() << why;
  ScratchDirectory scratch;
  const OutputPlace place = makeOutputPlace(scratch.path(), c.asOrdinaryUser);
  if (!(why = makeStanding(place, c.what, c.standing, "old bytes\n")).empty()) GTEST_SKIP() << why;
  const auto shared = directoryRecord(place.shared);
  const auto own = directoryRecord(place.own);
  const std::vector<std::string> arguments = command(c.kind, place.shared / c.out);
  const VikomapRun run =
      c.asOrdinaryUser ? runAsOrdinaryUserCommand(arguments) : runCommand(arguments);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vikomap: cannot write " + (place.shared / c.standing).string() + ": " +
                         c.error + "\n");
  EXPECT_EQ(directoryRecord(place.shared), shared);
  EXPECT_EQ(directoryRecord(place.own), own);
}

INSTANTIATE_TEST_SUITE_P(
    Standings, VikomapTarget,
    ::testing::Values(
        RefusalCase{"ReadOnlyFile", "geojson", "out.geojson", "out.geojson",
                    Standing::readOnlyFile, false, "it is write-protected"},
        RefusalCase{"Device", "geojson", "full", "full", Standing::device, false,
                    "it is not a regular file"},
        RefusalCase{"NamedPipe", "import", "OUT.MAP", "OUT.MAP", Standing::namedPipe, false,
                    "it is not a regular file"},
        RefusalCase{"OwnLinkAtASidecar", "shapefile", "demo.shp", "demo.dbf",
                    Standing::ownLinkToFile, false, "it is a symbolic link"},
        RefusalCase{"LinkPlantedByAnotherUser", "dlg", "corvale", "corvale.map",
                    Standing::plantedLink, false, "it is a symbolic link"},
        RefusalCase{"AnotherUsersMap", "import", "OUT.MAP", "OUT.MAP", Standing::othersFile, true,
                    "it is write-protected"},
        RefusalCase{"ReadOnlyMapOfAnOrdinaryUser", "import", "OUT.MAP", "OUT.MAP",
                    Standing::readOnlyFile, true, "it is write-protected"}),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return row.param.name; });

TEST(VikomapLeftovers, OnlyItsOwnUnlockedOnesAreRemoved) {
  ScratchDirectory scratch;
  const fs::path dir = scratch.path();
  struct Leftover {
    const char* name;
    bool removed;
  };
  const Leftover leftovers[] = {
      {".out.geojson.vikomap-a1B2c3", true},    // a killed run's staging directory
      {".demo.shp.vikomap-d4E5f6", true},       // another output's, in the same directory
      {".out.geojson.vikomap-LIVE00", false},   // a live run holds its lock
      {".out.geojson.vikomap-OTHER0", false},   // another user's
      {".out.geojson.0d9Iex", false},           // no marker: not ours
  };
  for (const Leftover& leftover : leftovers) {
    fs::create_directories(dir / leftover.name);
    std::ofstream(dir / leftover.name / "out.geojson") << "half";
  }
  const int live = ::open((dir / ".out.geojson.vikomap-LIVE00").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(chown((dir / ".out.geojson.vikomap-OTHER0").c_str(), OrdinaryUser, OrdinaryGroup), 0);
  }
  const VikomapRun run = runCommand(command("geojson", dir / "out.geojson"));
  ::close(live);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");  // nothing was half put in place
  for (const Leftover& leftover : leftovers) {
    if (!asRoot && std::string_view(leftover.name).ends_with("OTHER0")) continue;  // not made
    EXPECT_EQ(fs::exists(dir / leftover.name), !leftover.removed) << leftover.name;
  }
}

// A journal cut short by a kill means that no rename had begun: the next run removes the staged
// files, leaves the old ones and says so.
TEST(VikomapLeftovers, AJournalCutShortIsRolledBack) {
  ScratchDirectory scratch;
  const fs::path dir = scratch.path();
  const fs::path staging = dir / ".out.shp.vikomap-Cut000";
  fs::create_directories(staging);
  std::ofstream(dir / "out.shp") << "old";
  std::ofstream(staging / "out.shp") << "new";
  std::ofstream(staging / ".vikomap-journal", std::ios::binary)
      << std::string("vikomap publish\nout.shp\0out.shp\0", 32);
  testing::internal::CaptureStderr();
  const VikomapRun run = runCommand(command("geojson", dir / "other.geojson"));
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(said, HasSubstr("vikomap: rolled back files a stopped run had not begun to put in "
                              "place in " + dir.string()));
  EXPECT_EQ(readFileBytes(dir / "out.shp"), "old");
  EXPECT_FALSE(fs::exists(staging));
}

// Ends the process, as a kill would, after the rename numbered `stopAfter` of a set.
int stopAfter = 0;
void stopHere(int renamed) {
  if (renamed == stopAfter) raise(SIGKILL);
}

// The files of a directory with their bytes, the hidden ones apart.
std::map<std::string, std::string> visibleFiles(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().filename().string().front() != '.')
      files[entry.path().filename().string()] = readFileBytes(entry.path());
  return files;
}

struct SetCase {
  const char* name;
  std::vector<std::string> older;  // makes the set that was there; OUT is the output
  std::vector<std::string> newer;  // the run that is stopped
};

void PrintTo(const SetCase& c, std::ostream* out) { *out << c.name; }

class StoppedPublish : public ::testing::TestWithParam<SetCase> {};

TEST_P(StoppedPublish, IsFinishedByTheNextRunIntoTheDirectory) {
  ScratchDirectory scratch;
  const auto run = [&](const std::vector<std::string>& arguments, const fs::path& directory,
                       PublishStep publishStep = nullptr) {
    return runCommand(substituted(arguments, {{"OUT.shp", (directory / "out.shp").string()},
                                              {"OUT.MAP", (directory / "OUT.MAP").string()}}),
                      publishStep);
  };
  // The set as the stopped run would have written it, and the one it replaces.
  const fs::path reference = scratch.path() / "reference", older = scratch.path() / "older";
  fs::create_directories(reference);
  fs::create_directories(older);
  ASSERT_EQ(run(GetParam().newer, reference).status, 0);
  ASSERT_EQ(run(GetParam().older, older).status, 0);
  const auto newSet = visibleFiles(reference), oldSet = visibleFiles(older);
  ASSERT_GT(newSet.size(), 1u);
  int mixed = 0;  // stops that left new files beside old ones
  for (std::size_t k = 1; k < newSet.size(); ++k) {
    SCOPED_TRACE("stopped after " + std::to_string(k) + " of " + std::to_string(newSet.size()));
    const fs::path directory = scratch.path() / ("run" + std::to_string(k));
    fs::create_directories(directory);
    for (const auto& [name, bytes] : oldSet) std::ofstream(directory / name, std::ios::binary) << bytes;
    const pid_t pid = fork();
    if (pid == 0) {
      stopAfter = static_cast<int>(k);
      run(GetParam().newer, directory, stopHere);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not stopped";
    int onlyNew = 0, onlyOld = 0;
    for (const auto& [name, bytes] : visibleFiles(directory)) {
      onlyNew += bytes == newSet.at(name) && bytes != oldSet.at(name);
      onlyOld += bytes == oldSet.at(name) && bytes != newSet.at(name);
    }
    mixed += onlyNew > 0 && onlyOld > 0;

    // Any run that writes into the directory finishes the set first and says so.
    testing::internal::CaptureStderr();
    const VikomapRun next = runCommand(command("geojson", directory / "other.geojson"));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_THAT(said, HasSubstr("vikomap: finished putting in place the files a stopped run had "
                                "left half done in " + directory.string()));
    auto now = visibleFiles(directory);
    now.erase("other.geojson");
    for (const auto& [name, bytes] : newSet) {
      // A dBASE header holds the day it was written (bytes 1 to 3).
      const std::size_t from = name.ends_with(".dbf") ? 4 : 0;
      EXPECT_EQ(now[name].substr(std::min(from, now[name].size())), bytes.substr(from)) << name;
    }
    EXPECT_EQ(now.size(), newSet.size());
    for (const std::string& name : directoryNames(directory))
      EXPECT_EQ(name.find("vikomap"), std::string::npos) << name;
  }
  EXPECT_GT(mixed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, StoppedPublish,
    ::testing::Values(
        SetCase{"ShapefileExport",
                {"export", samplePath("NEARBY.MAP").string(), "OUT.shp"},
                {"export", samplePath("DEMO.MAP").string(), "OUT.shp"}},
        SetCase{"FourMapImport",
                {"import", (Fixtures / "box_test.geojson").string(), "--centre", "39.5,-76.5",
                 "--radius", "6", "--maps", "4", "--out", "OUT.MAP"},
                {"import", (Fixtures / "box_test.geojson").string(), "--centre", "39.5,-76.5",
                 "--radius", "5", "--maps", "4", "--out", "OUT.MAP"}}),
    [](const ::testing::TestParamInfo<SetCase>& row) { return row.param.name; });

}  // namespace
