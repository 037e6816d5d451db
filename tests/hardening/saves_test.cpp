// Saves that meet a kill, a full disk, a read-only directory, a directory under the map's name or
// a file, device, pipe or link that may not be replaced: the real veldor and vorlane programs,
// driven by key scripts. The file on disk is always the whole old one or the whole new one, and
// a failed save says why (and the editor asks for the name again).
#include <fcntl.h>
#include <signal.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "map/map_codec.h"
#include "support/file_bytes.h"
#include "support/protected_targets.h"
#include "support/scratch_directory.h"
#include "veldor_process.h"

namespace {

namespace fs = std::filesystem;

// A map that fills most of the stores: features of ten points each and every label slot.
std::string fullMap(int shift) {
  auto document = std::make_unique<MapDocument>();
  MapHeader& header = document->header;
  header.originLat = 40;
  header.originLon = 77;
  header.pixelsPerDegree = 100;
  header.mapCentreLat = 39.5f;
  header.mapCentreLon = 76.5f;
  header.mapRange = 30;
  header.formatLine = "ASCII";
  constexpr int Features = 1500, PointsPerFeature = 10;
  int slot = 0;
  for (int f = 1; f <= Features; ++f) {
    ++slot;
    document->y[slot] = static_cast<std::int16_t>(1 + f % 15);
    document->featureNames[f] = "F" + std::to_string(f);
    for (int p = 1; p <= PointsPerFeature; ++p) {
      ++slot;
      document->x[slot] = static_cast<std::int16_t>(1 + (f * 7 + p * 3 + shift) % 500);
      document->y[slot] = static_cast<std::int16_t>((f + p * 5 + shift) % 300);
    }
  }
  ++slot;  // the EndMarker and its end text
  document->featureNames[Features + 1] = "END";
  document->pointCount = slot;
  document->featureNameCount = Features + 1;
  for (int m = 1; m <= MaxLabels; ++m) {
    document->labelText[m] = "L" + std::to_string(m + shift);
    document->labelLat[m] = 39.25f + m * 0.001f;
    document->labelLon[m] = 76.25f + m * 0.001f;
    document->labelShowRange[m] = 16;
  }
  document->labelCount = MaxLabels;
  return encodeMap(*document, false);
}

// Makes the calling process stop for its tracer at each file opening (the other calls run
// untraced, so the program is not slowed down until its save).
bool stopAtEachOpening() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Starts veldor headless in `directory` (drive C: too) on the key script `script`. A `traced`
// program stops for its tracer (this process) at its start and at each file opening.
pid_t startVeldor(const fs::path& directory, const fs::path& script, bool traced = false,
                  bool asOrdinaryUser = false) {
  return startHeadlessVeldor(directory, script, [&] {
    if (asOrdinaryUser && !becomeOrdinaryUser()) _exit(124);
    if (traced && (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || !stopAtEachOpening()))
      _exit(125);
  });
}

std::vector<fs::path> leftoverTemporaries(const fs::path& directory) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().filename().string().find(".viko-save-") != std::string::npos)
      found.push_back(entry.path());
  return found;
}

// A number passed where ptrace takes an address.
void* asArgument(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

// A veldor run under ptrace, led from one system-call stop to the next once its save has begun:
// a kill placed at a stop falls between the same two steps of the save whatever the machine's
// load. Stop 0 is the opening that creates the save's temporary file, before it is made.
struct TracedSave {
  pid_t pid = -1;
  bool started = false;  // the program has come to its first stop
  bool inSave = false;   // stop 0 has been reached
  int stops = 0;         // stops since stop 0
  bool renamed = false;  // the rename of the temporary file over the map has returned
  __ptrace_syscall_info call{};
  std::string lastEntry;  // the kind of the call entered last, as nameOf gives it

  TracedSave(const fs::path& directory, const fs::path& script)
      : pid(startVeldor(directory, script, true)) {
    int status = 0;
    // The start stops the program at its exec; from there on at each opening, and within the
    // save at each system call's entry and exit.
    started = waitpid(pid, &status, 0) == pid && WIFSTOPPED(status) &&
              ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                     asArgument(PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACESECCOMP |
                                PTRACE_O_EXITKILL)) == 0;
  }

  ~TracedSave() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitFor(pid);
    }
  }

  // Lets the program run to its next stop: before the save the next opening, within it the next
  // system call's entry or exit (an opening's own stop is passed over there). False when the
  // program has ended.
  bool nextStop() {
    int passOn = 0;
    for (;;) {
      if (ptrace(inSave ? PTRACE_SYSCALL : PTRACE_CONT, pid, nullptr, asArgument(passOn)) != 0)
        return false;
      passOn = 0;
      int status = 0;
      if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        pid = -1;
        return false;
      }
      const bool opening = status >> 8 == (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8));
      const bool systemCall = WSTOPSIG(status) == (SIGTRAP | 0x80);
      if (inSave ? systemCall : opening)
        return ptrace(PTRACE_GET_SYSCALL_INFO, pid, asArgument(sizeof call), &call) > 0;
      if (!opening && !systemCall) passOn = WSTOPSIG(status);  // a signal of its own
    }
  }

  // The text at `address` in the program's memory (up to 4 KiB).
  std::string textAt(__uint64_t address) const {
    std::string text;
    for (std::size_t at = 0; at < 4096; at += sizeof(long)) {
      errno = 0;
      const long word = ptrace(PTRACE_PEEKDATA, pid, asArgument(address + at), nullptr);
      if (errno != 0) break;
      const char* bytes = reinterpret_cast<const char*>(&word);
      for (std::size_t i = 0; i < sizeof(long); ++i) {
        if (bytes[i] == '\0') return text;
        text += bytes[i];
      }
    }
    return text;
  }

  // Runs to the next stop and keeps count; false when the program has ended.
  bool step() {
    if (!nextStop()) return false;
    if (!inSave) {
      inSave = call.op == PTRACE_SYSCALL_INFO_SECCOMP &&
               textAt(call.seccomp.args[1]).find(".TARGET.MAP.") != std::string::npos;
      return true;
    }
    ++stops;
    if (call.op == PTRACE_SYSCALL_INFO_EXIT && lastEntry == "rename" &&
        call.exit.rval == 0)
      renamed = true;
    if (call.op == PTRACE_SYSCALL_INFO_ENTRY) lastEntry = nameOf(call.entry.nr);
    return true;
  }

  // The kinds of call the save's end is told by.
  static std::string nameOf(__uint64_t number) {
    if (number == SYS_renameat || number == SYS_renameat2) return "rename";
#ifdef SYS_rename
    if (number == SYS_rename) return "rename";
#endif
    if (number == SYS_fsync) return "fsync";
    if (number == SYS_close) return "close";
    return "";
  }
};

TEST(SaveKill, AKilledSaveLeavesTheWholeOldMapOrTheWholeNewOne) {
#if defined(__SANITIZE_ADDRESS__)
  // What a kill leaves depends on the order of the save's steps, not on the build; the other
  // save tests run the same code under the sanitizers, and the 200 runs would take several times
  // as long there.
  GTEST_SKIP() << "the kills run in the release build";
#endif
  ScratchDirectory dir;
  const std::string oldMap = fullMap(0);
  const std::string newMap = fullMap(1);
  ASSERT_NE(oldMap, newMap);
  writeFile(dir.path() / "SOURCE.MAP", newMap);
  // Load the new map, save it over TARGET.MAP, pass the VIKO caution page, quit.
  const fs::path script = dir.path() / "keys.txt";
  writeFile(script, " SOURCE\nFSTARGET.MAP\n Q\n");

  // One save without a kill.
  writeFile(dir.path() / "TARGET.MAP", oldMap);
  EXPECT_EQ(waitFor(startVeldor(dir.path(), script)), 0);
  ASSERT_EQ(readFileBytes(dir.path() / "TARGET.MAP"), newMap);

  // The stops of one save, from the temporary file's creation to the end of the directory's
  // flush after the rename (its fsync and close).
  writeFile(dir.path() / "TARGET.MAP", oldMap);
  int saveStops = 0;
  {
    TracedSave save(dir.path(), script);
    ASSERT_TRUE(save.started) << "veldor cannot be traced (ptrace or a seccomp filter refused)";
    bool flushed = false;
    while (!(flushed && save.call.op == PTRACE_SYSCALL_INFO_EXIT && save.lastEntry == "close")) {
      ASSERT_TRUE(save.step()) << "veldor ended before its save was through ("
                               << save.stops << " stops into it)";
      if (save.renamed && save.lastEntry == "fsync") flushed = true;
    }
    saveStops = save.stops + 1;
  }

  // Kills spread over every stop of the save and a few past its end.
  constexpr int Kills = 200;
  const int span = saveStops + 4;
  int keptOld = 0, keptNew = 0, temporariesLeft = 0;
  for (int k = 0; k < Kills; ++k) {
    writeFile(dir.path() / "TARGET.MAP", oldMap);
    for (const fs::path& leftover : leftoverTemporaries(dir.path())) fs::remove(leftover);
    const int target = k * span / Kills;
    bool renamed = false;
    {
      TracedSave save(dir.path(), script);
      ASSERT_TRUE(save.started) << "kill " << k;
      while (!save.inSave || save.stops < target)
        ASSERT_TRUE(save.step()) << "kill " << k << ": veldor ended before stop " << target;
      renamed = save.renamed;
    }  // killed here, stopped where it was
    const std::string onDisk = readFileBytes(dir.path() / "TARGET.MAP");
    if (onDisk == oldMap) ++keptOld;
    else if (onDisk == newMap) ++keptNew;
    else ADD_FAILURE() << "kill " << k << " left " << onDisk.size() << " bytes, neither map";
    // The map on disk changes with the rename and only then.
    EXPECT_EQ(onDisk == newMap, renamed) << "kill " << k << " at stop " << target;
    temporariesLeft += leftoverTemporaries(dir.path()).empty() ? 0 : 1;
  }
  std::printf("save kill: %d kills over the %d system-call stops of a save and %d past it: %d "
              "left the old map, %d the new one, %d a temporary file beside it\n",
              Kills, saveStops, span - saveStops, keptOld, keptNew, temporariesLeft);
  EXPECT_EQ(keptOld + keptNew, Kills);
}

// A small tmpfs mounted for one test (root only), unmounted again with the object.
struct SmallFileSystem {
  fs::path path;
  bool mounted = false;
  std::string why;
  explicit SmallFileSystem(const fs::path& where) : path(where) {
    fs::create_directories(path);
    mounted = mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") == 0;
    if (!mounted) why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted) umount2(path.c_str(), MNT_DETACH);
  }
  bool makeReadOnly() {
    return mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                 "size=16k") == 0;
  }
};

// How the place the map is saved to fails.
enum class Failure { fullDisk, readOnlyDirectory, directoryUnderTheName };

struct FailedSaveCase {
  const char* name;
  Failure failure;
  const char* message;      // what the editor says
  const char* errorNumber;  // what the converter names on standard error
};

void PrintTo(const FailedSaveCase& c, std::ostream* out) { *out << c.name; }

class FailedSave : public ::testing::TestWithParam<FailedSaveCase> {
 protected:
  // Prepares `place` (a directory under the scratch directory) to fail as the case says, with
  // `oldFile` (when given) written there first. False (with `why`) when the machine cannot.
  bool prepare(const fs::path& place, const char* oldFile, const std::string& oldBytes,
               std::string& why) {
    const Failure failure = GetParam().failure;
    if (failure == Failure::directoryUnderTheName) {
      fs::create_directories(place / "TARGET.MAP");
      fs::create_directories(place / "OUT.map");
      if (oldFile) writeFile(place / oldFile, oldBytes);
      return true;
    }
    disk = std::make_unique<SmallFileSystem>(place);
    if (!disk->mounted) {
      why = disk->why + " (the disk-full seam of the file layer is tested in map_files_test)";
      return false;
    }
    if (oldFile) writeFile(place / oldFile, oldBytes);
    if (failure == Failure::readOnlyDirectory && !disk->makeReadOnly()) {
      why = "cannot make the tmpfs read-only";
      return false;
    }
    return true;
  }
  std::unique_ptr<SmallFileSystem> disk;
};

TEST_P(FailedSave, TheEditorSaysWhyAsksAgainAndKeepsTheOldFile) {
  ScratchDirectory dir;
  const fs::path place = dir.path() / "DISK";
  const std::string oldMap = readFileBytes(fs::path(SAMPLES_DIR) / "DEMO.MAP");
  const bool toDirectory = GetParam().failure == Failure::directoryUnderTheName;
  std::string why;
  if (!prepare(place, toDirectory ? "DEMO.MAP" : "TARGET.MAP", oldMap, why)) GTEST_SKIP() << why;
  writeFile(dir.path() / "SOURCE.MAP", fullMap(0));
  const fs::path shown = dir.path() / "shown.txt";
  // Save the large map there, look at the screen when the question comes back, give up, quit.
  writeFile(dir.path() / "keys.txt", " SOURCE\nFSC:\\DISK\\TARGET.MAP\n<Text:" + shown.string() +
                                         "><Esc>Q\n");
  EXPECT_EQ(waitFor(startVeldor(dir.path(), dir.path() / "keys.txt")), 0);
  const std::string screen = readFileBytes(shown);
  EXPECT_NE(screen.find(GetParam().message), std::string::npos) << screen;
  EXPECT_NE(screen.find("Enter file name to save (C:\\DISK\\TARGET.MAP)"), std::string::npos)
      << screen;
  if (toDirectory) {
    EXPECT_TRUE(fs::is_directory(place / "TARGET.MAP"));
    EXPECT_EQ(readFileBytes(place / "DEMO.MAP"), oldMap);
  } else {
    EXPECT_EQ(readFileBytes(place / "TARGET.MAP"), oldMap);
  }
  EXPECT_TRUE(leftoverTemporaries(place).empty());
}

TEST_P(FailedSave, TheConverterGivesItsErrorAndExitsNonZero) {
  ScratchDirectory dir;
  const fs::path place = dir.path() / "DISK";
  fs::create_directories(dir.path() / "dlg");
  for (const char* quad : {"CORVALN.DLG", "CORVALS.DLG"})
    fs::copy_file(fs::path(SAMPLES_DIR) / "dlg" / quad, dir.path() / "dlg" / quad);
  std::string why;
  if (!prepare(place, nullptr, "", why)) GTEST_SKIP() << why;
  // The converter writes its files into the directory it runs in: the failing place.
  writeFile(dir.path() / "answers.txt", "\nnout\n39,30\n76,30\n5\n1   ");
  const std::string command = "cd '" + place.string() + "' && '" VORLANE_BINARY
                              "' --headless --keys '" + (dir.path() / "answers.txt").string() +
                              "' --drive C='" + dir.path().string() + "' </dev/null >/dev/null 2>'" +
                              (dir.path() / "stderr.txt").string() + "'";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::string errors = readFileBytes(dir.path() / "stderr.txt");
  EXPECT_NE(errors.find(std::string("error ") + GetParam().errorNumber), std::string::npos)
      << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Places, FailedSave,
    ::testing::Values(FailedSaveCase{"FullDisk", Failure::fullDisk, " DISK FULL!...", "61"},
                      FailedSaveCase{"ReadOnlyDirectory", Failure::readOnlyDirectory,
                                     " WRITE PROTECTED!...", "70"},
                      FailedSaveCase{"DirectoryUnderTheName", Failure::directoryUnderTheName,
                                     "-not-found", "53"}),
    [](const ::testing::TestParamInfo<FailedSaveCase>& row) { return row.param.name; });

// What stands where a file is saved, and who saves: a save that may not replace it says
// " WRITE PROTECTED!..." (error 70) and changes nothing; the user's own link to a file the user
// may write is written through, the link kept.
struct ProtectedCase {
  const char* name;
  const char* file;  // the converter's output that meets it (the editor saves TARGET.MAP)
  Standing standing;
  bool asOrdinaryUser;
  bool writtenThrough;
};

void PrintTo(const ProtectedCase& c, std::ostream* out) { *out << c.name; }

class ProtectedTarget : public ::testing::TestWithParam<ProtectedCase> {
 protected:
  // Makes the place and what stands there; false (with `why`) when this machine cannot.
  bool prepare(const fs::path& root, const std::string& name, std::string& why) {
    const ProtectedCase& c = GetParam();
    if (c.asOrdinaryUser && !(why = whyNoOrdinaryUser()).empty()) return false;
    place = makeOutputPlace(root, c.asOrdinaryUser);
    why = makeStanding(place, c.standing, name, OldBytes);
    shared = directoryRecord(place.shared);
    own = directoryRecord(place.own);
    return why.empty();
  }
  // Nothing changed where the refused file stands, nor where its links lead.
  void expectUntouched(const std::string& name) {
    EXPECT_EQ(directoryRecord(place.shared).at(name), shared.at(name));
    EXPECT_EQ(directoryRecord(place.own), own);
    EXPECT_TRUE(leftoverTemporaries(place.shared).empty());
    EXPECT_TRUE(leftoverTemporaries(place.own).empty());
  }
  static constexpr const char* OldBytes = "the old file\r\n";
  OutputPlace place;
  std::map<std::string, std::string> shared, own;
};

TEST_P(ProtectedTarget, TheEditorRefusesItOrWritesThroughAnOwnLink) {
  ScratchDirectory dir;
  std::string why;
  if (!prepare(dir.path(), "TARGET.MAP", why)) GTEST_SKIP() << why;
  const fs::path screens = dir.path() / "screens";
  fs::create_directories(screens);
  fs::permissions(screens, fs::perms::all);
  const std::string newMap = readFileBytes(fs::path(SAMPLES_DIR) / "DEMO.MAP");
  writeFile(dir.path() / "SOURCE.MAP", newMap);
  const fs::path shown = screens / "shown.txt";
  writeFile(dir.path() / "keys.txt", " SOURCE\nFSC:\\SHARED\\TARGET.MAP\n<Text:" +
                                         shown.string() + "><Esc>Q\n");
  EXPECT_EQ(waitFor(startVeldor(dir.path(), dir.path() / "keys.txt", false,
                                GetParam().asOrdinaryUser)),
            0);
  if (GetParam().writtenThrough) {
    EXPECT_EQ(readFileBytes(linkedFile(place, "TARGET.MAP")), newMap);
    EXPECT_EQ(directoryRecord(place.shared), shared);  // the link itself stays
    EXPECT_EQ(fs::status(linkedFile(place, "TARGET.MAP")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    return;
  }
  const std::string screen = readFileBytes(shown);
  EXPECT_NE(screen.find(" WRITE PROTECTED!..."), std::string::npos) << screen;
  EXPECT_NE(screen.find("Enter file name to save (C:\\SHARED\\TARGET.MAP)"), std::string::npos)
      << screen;
  expectUntouched("TARGET.MAP");
}

TEST_P(ProtectedTarget, TheConverterEndsWithErrorSeventyOrWritesThroughAnOwnLink) {
  ScratchDirectory dir;
  std::string why;
  if (!prepare(dir.path(), GetParam().file, why)) GTEST_SKIP() << why;
  fs::create_directories(dir.path() / "dlg");
  for (const char* quad : {"CORVALN.DLG", "CORVALS.DLG"})
    fs::copy_file(fs::path(SAMPLES_DIR) / "dlg" / quad, dir.path() / "dlg" / quad);
  writeFile(dir.path() / "answers.txt", "\nnout\n39,30\n76,30\n5\n1   ");
  const fs::path errors = dir.path() / "stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(errorFile, 2);
    if (chdir(place.shared.c_str()) != 0) _exit(126);
    if (GetParam().asOrdinaryUser && !becomeOrdinaryUser()) _exit(124);
    const std::string drive = "C=" + dir.path().string();
    const std::string answers = (dir.path() / "answers.txt").string();
    execl(VORLANE_BINARY, "vorlane", "--headless", "--keys", answers.c_str(), "--drive",
          drive.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const int status = waitFor(pid);
  if (GetParam().writtenThrough) {
    EXPECT_EQ(status, 0) << readFileBytes(errors);
    EXPECT_NE(readFileBytes(linkedFile(place, GetParam().file)), OldBytes);
    EXPECT_EQ(directoryRecord(place.shared).at(GetParam().file), shared.at(GetParam().file));
    return;
  }
  EXPECT_EQ(status, 1);
  EXPECT_NE(readFileBytes(errors).find("error 70"), std::string::npos) << readFileBytes(errors);
  expectUntouched(GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Standings, ProtectedTarget,
    ::testing::Values(
        ProtectedCase{"ReadOnlyFile", "temp", Standing::readOnlyFile, false, false},
        ProtectedCase{"ReadOnlyFileOfAnOrdinaryUser", "out.dat", Standing::readOnlyFile, true,
                      false},
        ProtectedCase{"AnotherUsersFile", "out.map", Standing::othersFile, true, false},
        ProtectedCase{"NamedPipe", "out.dat", Standing::namedPipe, false, false},
        ProtectedCase{"Device", "out.map", Standing::device, false, false},
        ProtectedCase{"LinkToNothing", "temp", Standing::danglingLink, false, false},
        ProtectedCase{"LinkToAReadOnlyFile", "out.map", Standing::linkToReadOnly, false, false},
        ProtectedCase{"LinkPlantedByAnotherUser", "temp", Standing::plantedLink, false, false},
        ProtectedCase{"OwnLinkToAFile", "out.map", Standing::ownLinkToFile, false, true},
        ProtectedCase{"OwnLinkOfAnOrdinaryUser", "out.dat", Standing::ownLinkToFile, true,
                      true}),
    [](const ::testing::TestParamInfo<ProtectedCase>& row) { return row.param.name; });

}  // namespace
