// Saves that meet a kill, a full disk, a read-only directory or a directory under the map's name:
// the real veldor program, driven by a key script. The map file on disk is always the whole old
// map or the whole new one, and a failed save says why and asks for the name again.
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "map/map_codec.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Starts veldor headless in `directory` (drive C: too) on the key script `script`.
pid_t startVeldor(const fs::path& directory, const fs::path& script) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    const std::string drive = "C=" + directory.string();
    execl(VELDOR_BINARY, "veldor", "--headless", "--keys", script.c_str(), "--drive",
          drive.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int raw = 0;
  waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Events of one directory: the save's temporary file appearing, and the map renamed into place.
struct DirectoryWatch {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  explicit DirectoryWatch(const fs::path& directory) {
    inotify_add_watch(fd, directory.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~DirectoryWatch() { close(fd); }
  void drain() {
    alignas(inotify_event) char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
  }
  // Waits (up to `limit`) for an event of `mask` on a name starting with `prefix`.
  bool waitFor(std::uint32_t mask, const std::string& prefix, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    alignas(inotify_event) char buffer[4096];
    while (Clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = read(fd, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & mask) && event->len > 0 &&
            std::string(event->name).rfind(prefix, 0) == 0)
          return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }
};

std::vector<fs::path> leftoverTemporaries(const fs::path& directory) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().filename().string().rfind(".TARGET.MAP.", 0) == 0) found.push_back(entry.path());
  return found;
}

TEST(SaveKill, AKilledSaveLeavesTheWholeOldMapOrTheWholeNewOne) {
  ScratchDirectory dir;
  const std::string oldMap = fullMap(0);
  const std::string newMap = fullMap(1);
  ASSERT_NE(oldMap, newMap);
  writeFile(dir.path() / "SOURCE.MAP", newMap);
  // Load the new map, save it over TARGET.MAP, pass the VIKO caution page, quit.
  const fs::path script = dir.path() / "keys.txt";
  writeFile(script, " SOURCE\nFSTARGET.MAP\n Q\n");
  DirectoryWatch watch(dir.path());

  // One save without a kill: how long it takes from its temporary file to the rename.
  writeFile(dir.path() / "TARGET.MAP", oldMap);
  watch.drain();
  const pid_t first = startVeldor(dir.path(), script);
  ASSERT_TRUE(watch.waitFor(IN_CREATE, ".TARGET.MAP.", std::chrono::seconds(60)));
  const auto started = Clock::now();
  ASSERT_TRUE(watch.waitFor(IN_MOVED_TO, "TARGET.MAP", std::chrono::seconds(60)));
  const auto saveTime = Clock::now() - started;
  EXPECT_EQ(waitFor(first), 0);
  ASSERT_EQ(readFileBytes(dir.path() / "TARGET.MAP"), newMap);

  // Kills spread from the temporary file's creation to a little past the rename.
  constexpr int Kills = 200;
  int keptOld = 0, keptNew = 0, temporariesLeft = 0;
  for (int k = 0; k < Kills; ++k) {
    writeFile(dir.path() / "TARGET.MAP", oldMap);
    for (const fs::path& leftover : leftoverTemporaries(dir.path())) fs::remove(leftover);
    watch.drain();
    const pid_t pid = startVeldor(dir.path(), script);
    ASSERT_TRUE(watch.waitFor(IN_CREATE, ".TARGET.MAP.", std::chrono::seconds(60))) << "kill " << k;
    std::this_thread::sleep_until(Clock::now() + saveTime * 5 / 4 * k / Kills);
    kill(pid, SIGKILL);
    waitFor(pid);
    const std::string onDisk = readFileBytes(dir.path() / "TARGET.MAP");
    if (onDisk == oldMap) ++keptOld;
    else if (onDisk == newMap) ++keptNew;
    else ADD_FAILURE() << "kill " << k << " left " << onDisk.size() << " bytes, neither map";
    temporariesLeft += leftoverTemporaries(dir.path()).empty() ? 0 : 1;
  }
  std::printf("save kill: %d kills over a %.2f ms save: %d left the old map, %d the new one, "
              "%d a temporary file beside it\n",
              Kills, std::chrono::duration<double, std::milli>(saveTime).count(), keptOld, keptNew,
              temporariesLeft);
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

}  // namespace
