// DOS names on a temporary directory tree, the error numbers of failing file operations, and
// reading, writing, record files and listings as bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/file_bytes.h"
#include "support/file_steps.h"

namespace fs = std::filesystem;

namespace {

// The parent directories come first because an ofstream does not create them. The stream is a
// temporary that closes at the end of its statement, so the bytes can be read back as soon as put
// returns. An existing file is truncated.
void put(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// root/start is the start directory (and drive C); root/drived is drive D.
struct FileTree : testing::Test {
  // Holds the process id and the test's name, so tests running side by side do not share a tree.
  fs::path root;
  std::unique_ptr<Platform> platform = std::make_unique<Platform>();
  // Filled by the handler that SetUp installs, in the order the errors are reported, and emptied
  // by takeErrors.
  std::vector<int> errors;

  void SetUp() override {
    root = fs::temp_directory_path() /
           ("files_test_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run can leave a tree behind, and process ids come round again. Stale files would
    // change the directory listings and entry counts the tests compare.
    fs::remove_all(root);
    put(root / "start/Maps/Balt.map", "balt");
    put(root / "start/Maps/OTHER.MAP", "other");
    put(root / "start/plain.txt", "plain");
    // Together with the next line this needs a file system that tells case apart: NameResolution
    // relies on both names existing at once with different contents.
    put(root / "start/DUP.TXT", "upper");
    put(root / "start/dup.txt", "lower");
    put(root / "drived/Data/x.dat", "x");
    // The link gives drive D a name whose opening succeeds and whose writes fail with ENOSPC,
    // which DiskFullThroughDevFull uses.
    fs::create_symlink("/dev/full", root / "drived/full");
    resetDisplay(platform->display);
    platform->files.drives.startDirectory = (root / "start").string();
    // The drive table is indexed by letter counted from A, so D is entry 3.
    platform->files.drives.directories['D' - 'A'] = (root / "drived").string();
    // The handler only records the number and returns, so the failing operation carries on and
    // hands its result back to the test. It captures this, which is fine because the fixture owns
    // the platform.
    platform->errors.handler = [this](int number) { errors.push_back(number); };
  }
  // remove_all deletes a symbolic link itself and does not follow it, so /dev/full stays.
  void TearDown() override { fs::remove_all(root); }

  // The take of recorded error numbers since the last call.
  std::vector<int> takeErrors() { return std::exchange(errors, {}); }
};

TEST_F(FileTree, NameResolution) {
  struct Row {
    const char* name;
    std::string dosName;
    bool forWriting;
    std::string expected;  // under root; empty when an error is expected
    int error;
  };
  // The host absolute form of the tree, in upper case as typed answers arrive.
  std::string hostForm = root.string();
  for (char& c : hostForm) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  const Row rows[] = {
      {"drive C is the start directory", "C:\\MAPS\\BALT.MAP", false, "start/Maps/Balt.map", 0},
      {"drive without a separator", "c:maps\\balt.map", false, "start/Maps/Balt.map", 0},
      {"drive D", "D:\\DATA\\X.DAT", false, "drived/Data/x.dat", 0},
      {"drive alone", "D:", false, "drived", 0},
      {"relative, exact", "Maps/OTHER.MAP", false, "start/Maps/OTHER.MAP", 0},
      {"relative, case differs", "MAPS\\other.map", false, "start/Maps/OTHER.MAP", 0},
      {"leading separator under drive C", "\\MAPS\\BALT.MAP", false, "start/Maps/Balt.map", 0},
      {"leading separator, host path", hostForm + "\\START\\PLAIN.TXT", false, "start/plain.txt", 0},
      {"leading separator, then a dot", "\\.\\MAPS\\BALT.MAP", false, "start/Maps/Balt.map", 0},
      {"parent directory", "MAPS\\..\\PLAIN.TXT", false, "start/plain.txt", 0},
      {"current directory", ".\\MAPS\\.\\BALT.MAP", false, "start/Maps/Balt.map", 0},
      {"doubled separators", "C:\\\\MAPS//BALT.MAP", false, "start/Maps/Balt.map", 0},
      {"exact match first", "dup.txt", false, "start/dup.txt", 0},
      {"else first in sorted order", "Dup.Txt", false, "start/DUP.TXT", 0},
      {"blanks around", "  PLAIN.TXT ", false, "start/plain.txt", 0},
      {"missing file", "MAPS\\NONE.MAP", false, "", FileNotFound},
      {"missing directory", "NOWHERE\\X.MAP", false, "", PathNotFound},
      {"missing directory for writing", "NOWHERE\\X.MAP", true, "", PathNotFound},
      {"file as a directory", "PLAIN.TXT\\X", false, "", PathNotFound},
      {"writing replaces a case match", "MAPS\\BALT.MAP", true, "start/Maps/Balt.map", 0},
      {"writing creates as given", "MAPS\\New.Map", true, "start/Maps/New.Map", 0},
      {"empty name", "", false, "", BadFileName},
      {"NUL byte", std::string("A\0B", 3), true, "", BadFileName},
      {"component too long", std::string(300, 'A'), true, "", BadFileName},
  };
  for (const Row& row : rows) {
    const ResolvedName resolved = resolveDosName(platform->files, row.dosName, row.forWriting);
    EXPECT_EQ(resolved.error, row.error) << row.name;
    if (row.error != 0) continue;
    EXPECT_EQ(fs::path(resolved.hostPath).lexically_normal(), (root / row.expected).lexically_normal())
        << row.name;
  }
}

// ".." never climbs above the root of the drive a name starts on, as on DOS; the current
// directory is the start directory, bounded by drive C's root when it lies on drive C and by
// itself otherwise. Only a host absolute path (a leading separator naming a folder of "/")
// reaches outside the drives.
TEST_F(FileTree, ParentDirectoryStopsAtTheDriveRoot) {
  put(root / "drivec/Sub/here.txt", "here");
  fs::create_directory_symlink(root / "drivec", root / "link");
  const std::string hostForm = [&] {
    std::string form = root.string();
    for (char& c : form) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
    return form;
  }();
  const std::string firstHostFolder = hostForm.substr(0, hostForm.find('\\', 1));
  struct Row {
    const char* start;   // the start directory under root
    const char* driveC;  // drive C under root; "" = the start directory
    std::string dosName;
    const char* expected;  // under root
  };
  const Row rows[] = {
      {"start", "", "C:\\..\\..\\X.MAP", "start/X.MAP"},
      {"start", "", "..\\..\\X.MAP", "start/X.MAP"},
      {"start", "", "C:\\MAPS\\..\\..\\X.MAP", "start/X.MAP"},
      {"start", "", "\\..\\..\\X.MAP", "start/X.MAP"},  // ".." is no host folder
      {"start", "", "D:\\..\\DATA\\..\\..\\X.DAT", "drived/X.DAT"},
      {"start", "", "D:..\\X.DAT", "drived/X.DAT"},
      {"drivec/Sub", "drivec", "..\\..\\X.MAP", "drivec/X.MAP"},
      {"drivec/Sub", "drivec", "HERE.TXT", "drivec/Sub/here.txt"},
      {"drivec/Sub", "drivec", "C:\\SUB\\..\\..\\X.MAP", "drivec/X.MAP"},
      {"link/Sub", "drivec", "..\\X.MAP", "drivec/X.MAP"},  // the start by another spelling
      {"start", "drivec", "..\\..\\X.MAP", "start/X.MAP"},  // the start is on no drive
      {"start", "drivec", "HERE.TXT", "start/HERE.TXT"},
      // A host absolute path stops at "/" and goes on from there.
      {"start", "", firstHostFolder + "\\..\\.." + hostForm + "\\START\\X.MAP", "start/X.MAP"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dosName);
    platform->files.drives.startDirectory = (root / row.start).string();
    platform->files.drives.directories['C' - 'A'] =
        *row.driveC ? (root / row.driveC).string() : std::string();
    for (const bool forWriting : {false, true}) {
      const ResolvedName resolved = resolveDosName(platform->files, row.dosName, forWriting);
      const bool exists = fs::exists(root / row.expected);
      EXPECT_EQ(resolved.error, exists || forWriting ? 0 : FileNotFound) << forWriting;
      EXPECT_EQ(fs::path(resolved.hostPath).lexically_normal(), root / row.expected) << forWriting;
    }
  }
  // A listing without a directory lists the current directory: here drive C's root.
  platform->files.drives.startDirectory = (root / "drivec").string();
  platform->files.drives.directories['C' - 'A'] = (root / "drivec").string();
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(matchDirectory(*platform, "*.*", entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "Sub");
}

// A file is written under a file name a DOS program could give it.
TEST_F(FileTree, NamesThatCannotBeWritten) {
  for (const char* name : {"A*B.MAP", "A?B", "C:X:Y", "AB:C", "C:\\", "C:", "\\", "MAPS\\",
                           "C:\\MAPS\\..", "..", "."}) {
    EXPECT_EQ(resolveDosName(platform->files, name, true).error, BadFileName) << name;
  }
  // Reading, and replacing a file that has such a name, still work.
  put(root / "start/A?B", "odd");
  EXPECT_EQ(resolveDosName(platform->files, "A?B", true).error, 0);
  EXPECT_EQ(resolveDosName(platform->files, "MAPS\\", false).error, 0);
  EXPECT_EQ(resolveDosName(platform->files, "A*B", false).error, FileNotFound);
}

TEST_F(FileTree, OpenErrorsAndTheNameLastOpened) {
  InputFile input;
  EXPECT_FALSE(openInput(*platform, input, "C:\\MAPS\\NONE.MAP"));
  // The name is recorded as the caller gave it, with drive and backslashes, even though the
  // opening failed.
  EXPECT_EQ(platform->files.lastOpenedName, "C:\\MAPS\\NONE.MAP");
  EXPECT_FALSE(openInput(*platform, input, "C:\\NOPE\\NONE.MAP"));
  EXPECT_FALSE(openInput(*platform, input, "MAPS"));  // a directory
  // One number per failed opening, in call order. A directory opened as a file counts as
  // FileNotFound, not PathNotFound.
  EXPECT_EQ(takeErrors(), (std::vector<int>{FileNotFound, PathNotFound, FileNotFound}));
  // A failed opening leaves no descriptor behind, so the same InputFile can be used for the next
  // attempt.
  EXPECT_EQ(input.fd, -1);

  ASSERT_TRUE(openInput(*platform, input, "plain.txt"));
  EXPECT_EQ(platform->files.lastOpenedName, "plain.txt");
  // The same InputFile is passed while it still holds its descriptor. The call is refused, and
  // closeInput below still has the first opening to close.
  EXPECT_FALSE(openInput(*platform, input, "plain.txt"));  // this file is open already
  EXPECT_EQ(takeErrors(), std::vector<int>{FileAlreadyOpen});
  closeInput(input);

  // The fault seam stands in for write-protected disks (tests run as root): it fails the next
  // operation of its kind once.
  OutputFile output;
  platform->files.faults.openForWriteError = PermissionDenied;
  EXPECT_FALSE(openOutput(*platform, output, "NEW.TXT", WriteMode::replace));
  EXPECT_EQ(takeErrors(), std::vector<int>{PermissionDenied});
  // The failure comes before anything is created, so no empty file is left.
  EXPECT_FALSE(fs::exists(root / "start/NEW.TXT"));
  // The same call now succeeds, because the fault was used up by the one failure.
  ASSERT_TRUE(openOutput(*platform, output, "NEW.TXT", WriteMode::replace));
  EXPECT_TRUE(closeOutput(*platform, output));
  platform->files.faults.openForReadError = DiskNotReady;
  EXPECT_FALSE(openInput(*platform, input, "NEW.TXT"));
  EXPECT_EQ(takeErrors(), std::vector<int>{DiskNotReady});
}

TEST_F(FileTree, DiskFullThroughDevFull) {
  const char* names[] = {"D:\\FULL", "\\DEV\\FULL"};
  for (const char* name : names) {
    OutputFile output;
    ASSERT_TRUE(openOutput(*platform, output, name, WriteMode::replace)) << name;
    writeLine(*platform, output, "a line");
    EXPECT_FALSE(closeOutput(*platform, output)) << name;
    EXPECT_EQ(takeErrors(), std::vector<int>{DiskFull}) << name;
    // A safe replacement never opens a device, nor follows a link to one.
    EXPECT_FALSE(openOutput(*platform, output, name, WriteMode::safeReplace)) << name;
    EXPECT_EQ(takeErrors(), std::vector<int>{PermissionDenied}) << name;
  }
  struct stat status {};
  ASSERT_EQ(stat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));  // a device is written, never renamed over
}

// A named pipe with nobody at the other end never holds the program up: read, it is no file
// (as a device is not); written, its device is missing; safely replaced, it is refused.
TEST_F(FileTree, ANamedPipeWithoutAPartnerDoesNotBlock) {
  ASSERT_EQ(mkfifo((root / "start/PIPE").c_str(), 0600), 0);
  for (const char* name : {"PIPE", "/dev/zero"}) {
    InputFile input;
    EXPECT_FALSE(openInput(*platform, input, name)) << name;
    RecordFile records;
    EXPECT_FALSE(openRecordFile(*platform, records, name, 11, false)) << name;
    bool cut = false;
    std::string bytes;
    EXPECT_FALSE(readWholeFile(*platform, name, bytes, 1024, cut)) << name;
  }
  EXPECT_EQ(takeErrors(), std::vector<int>(6, FileNotFound));
  for (const WriteMode mode : {WriteMode::replace, WriteMode::safeReplace}) {
    OutputFile output;
    EXPECT_FALSE(openOutput(*platform, output, "PIPE", mode));
  }
  EXPECT_EQ(takeErrors(), (std::vector<int>{DiskNotReady, PermissionDenied}));
}

TEST_F(FileTree, ReadOnlyMountIsWriteProtected) {
  const fs::path mountPoint = root / "start/ro";
  fs::create_directories(mountPoint);
  // Mounting needs privileges that an ordinary user or a container may lack, so a refusal skips
  // the test and does not fail it.
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "no read-only mount here; the fault seam covers error 70";
  OutputFile output;
  // Both openings use EXPECT, not ASSERT: an early return would skip the umount below and leave
  // the mount in place. The host's EROFS arrives as PermissionDenied.
  EXPECT_FALSE(openOutput(*platform, output, "RO\\MAP.MAP", WriteMode::safeReplace));
  EXPECT_FALSE(openOutput(*platform, output, "RO\\MAP.MAP", WriteMode::replace));
  // Must come before TearDown, because a directory that is still a mount point cannot be removed.
  umount(mountPoint.c_str());
  EXPECT_EQ(takeErrors(), (std::vector<int>{PermissionDenied, PermissionDenied}));
}

TEST_F(FileTree, ReadingLinesAndBytes) {
  // Every line end form, bytes kept as they are, and a CR LF split over the reading chunks.
  const std::string head("a\r\nb\nc\rd\xe9\x00z\r\n\r\n", 15);
  // The head is 15 bytes, so this line has 65536 - 1 - 15 = 65520. Head and line fill offsets 0 to
  // 65534, the CR sits at 65535 and its LF at 65536, the first byte of the next 64 KiB chunk. A
  // reader that forgets the CR between chunks would return an extra empty line. Changing the head
  // keeps this right, but changing the chunk size does not.
  const std::string longLine(64 * 1024 - 1 - head.size(), 'x');  // its CR ends the first chunk
  put(root / "start/lines.txt", head + longLine + "\r\nlast");
  InputFile file;
  ASSERT_TRUE(openInput(*platform, file, "LINES.TXT"));
  std::vector<std::string> lines;
  std::string line;
  while (readLineBytes(*platform, file, line)) lines.push_back(line);
  // CR LF, a lone LF and a lone CR each end one line, two CR LF in a row give one empty line, and
  // the last line counts although nothing ends it. The string with the NUL needs its length 4.
  const std::vector<std::string> expected{"a", "b", "c", std::string("d\xe9\x00z", 4), "",
                                          longLine, "last"};
  // Comparing inside EXPECT_TRUE makes a failure print the number of lines and not the 65520
  // letters of the long one.
  EXPECT_TRUE(lines == expected) << lines.size() << " lines";
  EXPECT_TRUE(atEnd(file));
  closeInput(file);

  put(root / "start/bytes.bin", "ABCDEFG");
  ASSERT_TRUE(openInput(*platform, file, "BYTES.BIN"));
  EXPECT_EQ(readByteCount(*platform, file, 3), "ABC");
  EXPECT_FALSE(atEnd(file));
  // Asking for 10 bytes with 4 left returns those 4 and is no error, as the list of errors at the
  // end of the test confirms.
  EXPECT_EQ(readByteCount(*platform, file, 10), "DEFG");
  EXPECT_TRUE(atEnd(file));
  closeInput(file);

  std::string bytes;
  // Starts as true so that the check below shows readWholeFile clears it.
  bool cut = true;
  ASSERT_TRUE(readWholeFile(*platform, "LINES.TXT", bytes, 1 << 20, cut));
  EXPECT_EQ(bytes, readFileBytes(root / "start/lines.txt"));
  EXPECT_FALSE(cut);
  // The limit equals the file's 7 bytes, so reaching the limit alone must not count as cut: there
  // has to be more data behind it.
  ASSERT_TRUE(readWholeFile(*platform, "BYTES.BIN", bytes, 7, cut));
  EXPECT_EQ(bytes, "ABCDEFG");
  EXPECT_FALSE(cut) << "exactly the limit";
  // A cut file is still a success: the call returns true with the first 4 bytes, and only the flag
  // tells the caller that more followed.
  ASSERT_TRUE(readWholeFile(*platform, "BYTES.BIN", bytes, 4, cut));
  EXPECT_EQ(bytes, "ABCD");
  EXPECT_TRUE(cut);
  EXPECT_FALSE(readWholeFile(*platform, "MISSING.TXT", bytes, 1 << 20, cut));
  // Covers the whole test: only the missing file was reported, not the short read or the cut.
  EXPECT_EQ(takeErrors(), std::vector<int>{FileNotFound});
}

TEST_F(FileTree, WritingLinesReplaceAndAppend) {
  OutputFile output;
  ASSERT_TRUE(openOutput(*platform, output, "MAPS\\BALT.MAP", WriteMode::replace));
  writeLine(*platform, output, "one");
  // writeBytes adds no line end, so the text appended later continues directly behind "two" and
  // gives "twothree".
  writeBytes(*platform, output, "two");
  ASSERT_TRUE(closeOutput(*platform, output));
  EXPECT_EQ(readFileBytes(root / "start/Maps/Balt.map"), "one\r\ntwo");
  EXPECT_FALSE(fs::exists(root / "start/Maps/BALT.MAP"));  // the case match was replaced
  ASSERT_TRUE(openOutput(*platform, output, "maps\\balt.map", WriteMode::append));
  writeLine(*platform, output, "three");
  ASSERT_TRUE(closeOutput(*platform, output));
  EXPECT_EQ(readFileBytes(root / "start/Maps/Balt.map"), "one\r\ntwothree\r\n");
  EXPECT_TRUE(errors.empty());
}

// Counts names that begin with a dot as well, which is what makes a leftover temporary file show
// up in the comparisons. Subdirectories count as one entry and are not entered.
int entriesIn(const fs::path& directory) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory)) ++count;
  return count;
}

TEST_F(FileTree, SafeReplaceKeepsTheOldFileUntilTheNewOneIsComplete) {
  const fs::path target = root / "start/Maps/Balt.map";
  const int before = entriesIn(target.parent_path());
  OutputFile output;
  ASSERT_TRUE(openOutput(*platform, output, "MAPS\\BALT.MAP", WriteMode::safeReplace));
  writeLine(*platform, output, "new map");
  EXPECT_EQ(readFileBytes(target), "balt");  // untouched while it is written
  ASSERT_TRUE(closeOutput(*platform, output));
  EXPECT_EQ(readFileBytes(target), "new map\r\n");
  EXPECT_EQ(entriesIn(target.parent_path()), before);  // no temporary file left

  // A failing write: reported, the temporary file gone, the old file as it was.
  ASSERT_TRUE(openOutput(*platform, output, "MAPS\\BALT.MAP", WriteMode::safeReplace));
  writeLine(*platform, output, "half");
  // Set only after "half" was accepted, so the failure hits an output that already has data.
  platform->files.faults.writeError = DiskFull;
  EXPECT_FALSE(writeLine(*platform, output, "more"));
  // The fault was used up by the write before, so this one fails because the output remembers its
  // failure. Neither it nor the close reports again, which leaves a single DiskFull.
  EXPECT_FALSE(writeLine(*platform, output, "still more"));
  EXPECT_FALSE(closeOutput(*platform, output));
  EXPECT_EQ(takeErrors(), std::vector<int>{DiskFull});
  EXPECT_EQ(readFileBytes(target), "new map\r\n");
  EXPECT_EQ(entriesIn(target.parent_path()), before);

  // Abandoned before closing: the same.
  ASSERT_TRUE(openOutput(*platform, output, "MAPS\\NEW.MAP", WriteMode::safeReplace));
  writeLine(*platform, output, "never");
  abandonOutput(output);
  EXPECT_EQ(entriesIn(target.parent_path()), before);
}

// A save stopped before its rename leaves its temporary file beside the map; the next save of
// that name removes it, and nothing else: not another program's file of a similar name, not one
// a live save holds locked, not another user's. The new file keeps the old one's rights.
TEST_F(FileTree, SafeReplaceRemovesOnlyItsOwnLeftoversAndKeepsThePermissions) {
  const fs::path maps = root / "start/Maps";
  struct Leftover {
    const char* name;
    bool removed;
  };
  const Leftover leftovers[] = {
      {".Balt.map.viko-save-a1B2c3", true},    // left by a killed save
      {".Balt.map.viko-save-LIVE00", false},   // a save in progress holds its lock
      {".Balt.map.viko-save-OTHER0", false},   // another user's
      {".OTHER.MAP.viko-save-a1B2c3", false},  // another map's
      {".Balt.map.a1B2c3", false},             // not ours: no marker
      {".Balt.map.backup", false},
  };
  for (const Leftover& leftover : leftovers) put(maps / leftover.name, leftover.name);
  const int live = ::open((maps / ".Balt.map.viko-save-LIVE00").c_str(), O_RDONLY);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(chown((maps / ".Balt.map.viko-save-OTHER0").c_str(), 65534, 65534), 0);
  }
  fs::permissions(maps / "Balt.map", fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read);
  OutputFile output;
  ASSERT_TRUE(openOutput(*platform, output, "MAPS\\BALT.MAP", WriteMode::safeReplace));
  ASSERT_TRUE(writeLine(*platform, output, "saved"));
  ASSERT_TRUE(closeOutput(*platform, output));
  EXPECT_EQ(readFileBytes(maps / "Balt.map"), "saved\r\n");
  EXPECT_EQ(fs::status(maps / "Balt.map").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  for (const Leftover& leftover : leftovers) {
    if (!asRoot && std::string_view(leftover.name).ends_with("OTHER0")) continue;  // not made
    EXPECT_EQ(fs::exists(maps / leftover.name), !leftover.removed) << leftover.name;
  }

  // A flush that fails before the rename (a full disk) keeps the old file and leaves nothing.
  const int before = entriesIn(maps);
  ASSERT_TRUE(openOutput(*platform, output, "MAPS\\BALT.MAP", WriteMode::safeReplace));
  ASSERT_TRUE(writeLine(*platform, output, "lost"));
  platform->files.faults.syncError = DiskFull;
  EXPECT_FALSE(closeOutput(*platform, output));
  EXPECT_EQ(takeErrors(), std::vector<int>{DiskFull});
  EXPECT_EQ(readFileBytes(maps / "Balt.map"), "saved\r\n");
  EXPECT_EQ(entriesIn(maps), before);
  ::close(live);
}

// A safe replacement costs one flush of the file and one of its directory; a scratch one none.
// Held for a run, each directory is flushed once at its end, also when the run ends early, and
// a failure of that flush is reported.
TEST_F(FileTree, FlushesOfReplacementsAndOfARunsDirectories) {
  const auto replace = [&](const char* name, WriteMode mode, const char* text = "new") {
    OutputFile output;
    ASSERT_TRUE(openOutput(*platform, output, name, mode)) << name;
    ASSERT_TRUE(writeLine(*platform, output, text));
    ASSERT_TRUE(closeOutput(*platform, output)) << name;
  };
  const SyncCounts& syncs = platform->files.syncs;
  const auto expectSyncs = [&](int files, int directories, const char* when) {
    EXPECT_EQ(syncs.files, files) << when;
    EXPECT_EQ(syncs.directories, directories) << when;
  };
  replace("MAPS\\BALT.MAP", WriteMode::safeReplace);
  expectSyncs(1, 1, "a save");
  replace("MAPS\\SCRATCH", WriteMode::scratchReplace, "scratch");
  expectSyncs(1, 1, "a scratch file");
  EXPECT_EQ(readFileBytes(root / "start/Maps/SCRATCH"), "scratch\r\n");

  withHeldDirectorySyncs(*platform, [&] {
    replace("MAPS\\BALT.MAP", WriteMode::safeReplace);
    replace("MAPS\\OTHER.MAP", WriteMode::safeReplace, "other");
    replace("MAPS\\SCRATCH", WriteMode::scratchReplace);
    replace("PLAIN.TXT", WriteMode::safeReplace);
    withHeldDirectorySyncs(*platform, [&] { replace("MAPS\\BALT.MAP", WriteMode::safeReplace); });
    expectSyncs(5, 1, "within the run");
  });
  expectSyncs(5, 3, "after the run: Maps and the start directory, once each");
  EXPECT_EQ(readFileBytes(root / "start/Maps/OTHER.MAP"), "other\r\n");

  EXPECT_THROW(withHeldDirectorySyncs(*platform,
                                      [&] {
                                        replace("MAPS\\BALT.MAP", WriteMode::safeReplace);
                                        throw ProgramExit{1};
                                      }),
               ProgramExit);
  expectSyncs(6, 4, "a run ended early");

  withHeldDirectorySyncs(*platform, [&] {
    replace("MAPS\\BALT.MAP", WriteMode::safeReplace, "last");
    platform->files.faults.directorySyncError = DiskFull;
  });
  EXPECT_EQ(takeErrors(), std::vector<int>{DiskFull});
  EXPECT_EQ(readFileBytes(root / "start/Maps/Balt.map"), "last\r\n");
  EXPECT_TRUE(platform->files.held.count == 0 && !platform->files.held.holding);
}

// A run that replaces its working file again and again writes each new one over the file the
// one before replaced: each replacement reads back as written, longer or shorter than the last,
// and when the run ends (also early) nothing but the file is left beside it.
TEST_F(FileTree, ARunsWorkingFileReplacedAgainAndAgain) {
  const fs::path maps = root / "start/Maps";
  const int before = entriesIn(maps);
  const auto run = [&](bool endEarly) {
    withHeldDirectorySyncs(*platform, [&] {
      for (const std::size_t length : {3000, 70000, 1000, 2000, 500}) {
        const std::string text(length, static_cast<char>('a' + length % 26));
        OutputFile output;
        ASSERT_TRUE(openOutput(*platform, output, "MAPS\\WORK", WriteMode::scratchReplace));
        ASSERT_TRUE(writeBytes(*platform, output, text));
        ASSERT_TRUE(closeOutput(*platform, output));
        EXPECT_TRUE(readFileBytes(maps / "WORK") == text) << length;
        if (endEarly && length == 1000) throw ProgramExit{1};
      }
    });
  };
  run(false);
  EXPECT_EQ(entriesIn(maps), before + 1);
  EXPECT_THROW(run(true), ProgramExit);
  EXPECT_EQ(entriesIn(maps), before + 1);
  EXPECT_EQ(platform->files.syncs.files, 0);
  EXPECT_TRUE(errors.empty());
}

TEST_F(FileTree, RecordFiles) {
  RecordFile file;
  // Records are 11 bytes long, and the last argument asks for an emptied file.
  ASSERT_TRUE(openRecordFile(*platform, file, "TEMP", 11, true));
  EXPECT_TRUE(writeRecord(*platform, file, 1, "ABC"));
  // Record n starts at (n - 1) * 11, so record 3 starts at byte 22 and the file grows over record
  // 2, which was never written. The count is therefore 3, not 2.
  EXPECT_TRUE(writeRecord(*platform, file, 3, "12345678901"));
  EXPECT_EQ(recordCount(file), 3);
  std::string record;
  EXPECT_TRUE(readRecord(*platform, file, 1, record));
  // The 3 bytes come back filled with blanks to the full 11.
  EXPECT_EQ(record, "ABC        ");
  EXPECT_TRUE(readRecord(*platform, file, 3, record));
  EXPECT_EQ(record, "12345678901");
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(readRecord(*platform, file, 4, record));              // past the end
  EXPECT_FALSE(readRecord(*platform, file, 0, record));              // no record 0
  EXPECT_FALSE(writeRecord(*platform, file, 2, "123456789012"));     // would spill into 3
  // Reading behind the last record is InputPastEnd, while record 0 and data longer than a record
  // are both BadFileNameOrNumber.
  EXPECT_EQ(takeErrors(), (std::vector<int>{InputPastEnd, BadFileNameOrNumber, BadFileNameOrNumber}));
  closeRecordFile(file);
  EXPECT_EQ(readFileBytes(root / "start/TEMP").substr(22), "12345678901");

  // A short last record reads padded; reopening without truncating keeps the records.
  put(root / "start/short.dat", "0123456789ABC");
  ASSERT_TRUE(openRecordFile(*platform, file, "SHORT.DAT", 10, false));
  // The file has 13 bytes: one full record of 10 and a rest of 3, which counts as a record of its
  // own.
  EXPECT_EQ(recordCount(file), 2);
  EXPECT_TRUE(readRecord(*platform, file, 2, record));
  EXPECT_EQ(record, "ABC       ");
  closeRecordFile(file);
}

TEST_F(FileTree, RemoveAndExists) {
  EXPECT_TRUE(fileExists(*platform, "C:\\PLAIN.TXT"));
  EXPECT_FALSE(fileExists(*platform, "MAPS"));  // a directory is not a file
  // The name is matched without regard to case, so this removes plain.txt.
  EXPECT_TRUE(removeFile(*platform, "plain.TXT"));
  EXPECT_FALSE(fileExists(*platform, "C:\\PLAIN.TXT"));
  EXPECT_FALSE(removeFile(*platform, "plain.TXT"));
  // Only the second removal reported something. A false answer from fileExists is not an error and
  // does not reach the handler.
  EXPECT_EQ(takeErrors(), std::vector<int>{FileNotFound});
}

TEST_F(FileTree, MatchingNames) {
  put(root / "start/Maps/a.map", "");
  put(root / "start/Maps/notes.txt", "");
  put(root / "start/Maps/README", "");
  put(root / "start/Maps/.hidden.map", "");
  fs::create_directories(root / "start/Maps/Old.map");
  struct Row {
    const char* pattern;
    std::vector<std::string> names;
    int error = 0;
  };
  const Row rows[] = {
      {"\\VIKO\\..\\MAPS\\*.map", {}, PathNotFound},  // \VIKO does not exist
      // ".." stops at the drive's root: three levels up from the start is not the host's "/".
      {"..\\..\\..\\ETC\\*.*", {}, PathNotFound},
      {"C:\\..\\..\\MAPS\\?ALT.*", {"Balt.map"}},
      {"..\\..\\*.TXT", {"DUP.TXT", "dup.txt", "plain.txt"}},
      {"\\MAPS\\*.map", {"Balt.map", "OTHER.MAP", "Old.map", "a.map"}},
      {"maps\\*.MAP", {"Balt.map", "OTHER.MAP", "Old.map", "a.map"}},
      {"C:\\MAPS\\?ALT.*", {"Balt.map"}},
      {"MAPS\\*.*", {"Balt.map", "OTHER.MAP", "Old.map", "README", "a.map", "notes.txt"}},
      {"MAPS\\", {"Balt.map", "OTHER.MAP", "Old.map", "README", "a.map", "notes.txt"}},
      {"MAPS\\*.dat", {}},
  };
  for (const Row& row : rows) {
    std::vector<DirectoryEntry> entries;
    const bool read = matchDirectory(*platform, row.pattern, entries);
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : entries) names.push_back(entry.name);
    if (row.error != 0) {
      EXPECT_FALSE(read) << row.pattern;
      EXPECT_EQ(takeErrors(), std::vector<int>{row.error}) << row.pattern;
      continue;
    }
    EXPECT_TRUE(read) << row.pattern;
    EXPECT_EQ(names, row.names) << row.pattern;
  }
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(matchDirectory(*platform, "MAPS\\O*", entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(entries[0].isDirectory);
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_TRUE(entries[1].isDirectory);
  EXPECT_TRUE(errors.empty());
}

TEST_F(FileTree, ListingInColumns) {
  for (const char* name : {"a.map", "b.map", "c.map"}) put(root / "start/Maps" / name, "");
  fs::create_directories(root / "start/Maps/Old.map");
  Display& display = platform->display;
  useTextScreen(display);
  clearScreen(display);
  listDirectory(*platform, "\\MAPS\\*.map");
  EXPECT_EQ(platform->files.lastOpenedName, "\\MAPS\\*.map");
  EXPECT_EQ(visibleTextRow(display, 1), "\\MAPS");
  // Each entry takes 18 columns, " <DIR>" included: "Balt.map" is 8 characters plus 10 blanks,
  // "Old.map <DIR>" 13 plus 5. Four entries fill a row, so the other two of the six go to the next
  // one.
  EXPECT_EQ(visibleTextRow(display, 2), "Balt.map          OTHER.MAP         Old.map <DIR>     a.map");
  EXPECT_EQ(visibleTextRow(display, 3), "b.map             c.map");
  const std::string freeLine = visibleTextRow(display, 4);
  // " Bytes free" has 11 characters. On a shorter row the subtraction below would wrap round and
  // substr would throw, so the test stops here first.
  ASSERT_GT(freeLine.size(), 11u);
  EXPECT_EQ(freeLine.substr(freeLine.size() - 11), " Bytes free");
  // stoull skips leading blanks and stops at the first character that is no digit, so the words
  // behind the number do no harm.
  EXPECT_GT(std::stoull(freeLine), 0u);
  EXPECT_TRUE(errors.empty());

  clearScreen(display);
  listDirectory(*platform, "\\MAPS\\*.xyz");
  // Unlike matchDirectory, which returns an empty list without an error, a listing that finds
  // nothing reports FileNotFound.
  EXPECT_EQ(takeErrors(), std::vector<int>{FileNotFound});
  EXPECT_EQ(platform->files.lastOpenedName, "\\MAPS\\*.xyz");
}

}  // namespace
