/*
 * Checks how a command line becomes a running platform and how a run ends. Parsing fills the
 * options and returns -1 to go on, or the exit status with which the program should stop.
 * makePlatform takes those options and either returns a platform or returns none and sets the
 * status through its second argument. runProgram then turns the way a program ends into its exit
 * status and leaves the screenshot. Messages are checked by capturing the standard streams around
 * the call, and small scope objects put files and environment variables back afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "png_reading.h"

namespace {

using ::testing::HasSubstr;

// argv for parsePlatformOptions from a list of words ("veldor" first).
struct Arguments {
  // The pointers lead into the strings of `storage`, so the words have to be in place first and
  // must not change afterwards; a copy of this object would still point into the original. As in a
  // real argv a null pointer follows the last word and is not counted: "veldor --silent" gives a
  // count of 2 and three pointers.
  explicit Arguments(std::vector<std::string> words) : storage(std::move(words)) {
    for (std::string& word : storage) pointers.push_back(word.data());
    pointers.push_back(nullptr);
  }
  int count() const { return static_cast<int>(storage.size()); }
  char** values() { return pointers.data(); }
  std::vector<std::string> storage;
  std::vector<char*> pointers;
};

// Returns -1 when the program may go on, otherwise its exit status: 0 after help or version, 2
// after a bad option. The caller's options are filled in place, so a test can preset fields such
// as takesMapName.
int parse(std::vector<std::string> words, PlatformOptions& options) {
  words.insert(words.begin(), "veldor");
  Arguments arguments(std::move(words));
  return parsePlatformOptions(arguments.count(), arguments.values(), "veldor",
                              "VELDOR, the editor.", options);
}

// Mixes both spellings, a value as the next word and a value after "=". A repeated --drive adds to
// the list in the order given, and its letter is stored as a capital, so "c=/tmp" becomes drive C.
TEST(PlatformOptions, GoodOptionsAreTaken) {
  PlatformOptions options;
  ASSERT_EQ(parse({"--headless", "--keys", "script.txt", "--screenshot=out.png", "--drive",
                   "c=/tmp", "--drive", "X=maps", "--com1", "/dev/pts/5", "--com2=/dev/pts/6",
                   "--scale", "1.5", "--silent"},
                  options),
            -1);
  EXPECT_EQ(options.programName, "veldor");
  EXPECT_TRUE(options.headless);
  EXPECT_TRUE(options.silent);
  EXPECT_EQ(options.keysFile, "script.txt");
  EXPECT_EQ(options.screenshotFile, "out.png");
  ASSERT_EQ(options.drives.size(), 2u);
  EXPECT_EQ(options.drives[0], (std::pair<char, std::string>{'C', "/tmp"}));
  EXPECT_EQ(options.drives[1], (std::pair<char, std::string>{'X', "maps"}));
  EXPECT_EQ(options.com1, "/dev/pts/5");
  EXPECT_EQ(options.com2, "/dev/pts/6");
  // 1.5 has an exact binary form, so comparing for equality is sound.
  EXPECT_EQ(options.scale, 1.5);
  EXPECT_TRUE(options.scaleGiven);
}

TEST(PlatformOptions, DefaultsWithoutOptions) {
  PlatformOptions options;
  ASSERT_EQ(parse({}, options), -1);
  EXPECT_FALSE(options.headless);
  EXPECT_FALSE(options.silent);
  EXPECT_EQ(options.keysFile, "");
  EXPECT_EQ(options.com1, "/dev/ttyS0");
  EXPECT_EQ(options.com2, "/dev/ttyS1");
  // A flag of its own tells a scale the user asked for from the default value.
  EXPECT_FALSE(options.scaleGiven);
  EXPECT_TRUE(options.drives.empty());
}

// A lone "-" starts like an option but is taken as the value of --keys and stored as it stands.
TEST(PlatformOptions, KeysFromStandardInput) {
  PlatformOptions options;
  ASSERT_EQ(parse({"--keys", "-"}, options), -1);
  EXPECT_EQ(options.keysFile, "-");
}

// The scale rows separate form from range: 99 is above the upper limit of 16, while 1e1 would be
// 10 and within it, so that one is refused for how it is written. "1.5.2" shows that a number at
// the start is not enough; the whole word must be one.
TEST(PlatformOptions, BadOptionsEndWithStatusTwoAndSaySo) {
  struct Row {
    const char* name;
    std::vector<std::string> words;
    const char* message;  // part of what stderr says
  } rows[] = {
      {"unknown option", {"--fullscreen"}, "unknown option '--fullscreen'"},
      {"unknown short option", {"-x"}, "unknown option '-x'"},
      {"stray argument", {"map.dat"}, "unexpected argument 'map.dat'"},
      {"keys without a file", {"--keys"}, "--keys needs a value"},
      {"screenshot without a file", {"--headless", "--screenshot"}, "--screenshot needs a value"},
      {"scale not a number", {"--scale", "big"}, "--scale wants a number from 0.25 to 16"},
      {"scale zero", {"--scale", "0"}, "--scale wants a number"},
      {"scale too big", {"--scale=99"}, "--scale wants a number"},
      {"scale with two points", {"--scale=1.5.2"}, "--scale wants a number"},
      {"scale with an exponent", {"--scale=1e1"}, "--scale wants a number"},
      {"drive without a letter", {"--drive", "1=/tmp"}, "--drive wants X=DIR"},
      {"drive without a directory", {"--drive", "C="}, "--drive wants X=DIR"},
      {"drive without equals", {"--drive", "C/tmp"}, "--drive wants X=DIR"},
      {"headless with a value", {"--headless=yes"}, "unknown option '--headless=yes'"},
  };
  for (const Row& row : rows) {
    PlatformOptions options;
    // Capturing has to start before the call that prints, and each capture must be fetched before
    // the next begins, since googletest allows only one for each stream at a time.
    testing::internal::CaptureStderr();
    const int status = parse(row.words, options);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << row.name;
    EXPECT_THAT(said, HasSubstr(row.message)) << row.name << ": " << said;
    EXPECT_THAT(said, HasSubstr("veldor --help")) << row.name;
  }
}

// With takesMapName set, a word that is no option is kept unchanged as the map name, wherever it
// stands among the options. Without it the same kind of word is an unexpected argument, as
// "map.dat" is in the table above.
TEST(PlatformOptions, TheEditorTakesOneMapName) {
  PlatformOptions options;
  options.takesMapName = true;
  ASSERT_EQ(parse({"--headless", "C:\\MAPS\\BALT", "--silent"}, options), -1);
  EXPECT_EQ(options.mapName, "C:\\MAPS\\BALT");

  testing::internal::CaptureStderr();
  // The options still hold the name from the first parse, yet the message is about TWO.MAP: only
  // names on the same command line count against each other.
  EXPECT_EQ(parse({"ONE.MAP", "TWO.MAP"}, options), 2);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("unexpected argument 'TWO.MAP'"));

  testing::internal::CaptureStdout();
  EXPECT_EQ(parse({"--help"}, options), 0);
  const std::string help = testing::internal::GetCapturedStdout();
  EXPECT_THAT(help, HasSubstr("[OPTIONS] [MAP]"));
  EXPECT_THAT(help, HasSubstr("answers the first load question"));
}

TEST(PlatformOptions, HelpAndVersionEndWithStatusZero) {
  PlatformOptions options;
  testing::internal::CaptureStdout();
  EXPECT_EQ(parse({"--help"}, options), 0);
  const std::string help = testing::internal::GetCapturedStdout();
  for (const char* option : {"--headless", "--keys FILE", "--screenshot FILE", "--drive X=DIR",
                             "--com1 DEV", "--com2 DEV", "--scale N", "--silent", "--version"}) {
    EXPECT_THAT(help, HasSubstr(option)) << option;
  }
  EXPECT_THAT(help, HasSubstr("VELDOR, the editor."));

  testing::internal::CaptureStdout();
  // Words are taken from left to right and --version ends the parse, so the unknown option behind
  // it is not complained about.
  EXPECT_EQ(parse({"--version", "--bogus"}, options), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "veldor 2.3\n");
}

// The README's option table and --help come from the same list: the same options in both.
TEST(PlatformOptions, TheReadmeTableListsWhatHelpLists) {
  PlatformOptions options;
  testing::internal::CaptureStdout();
  ASSERT_EQ(parse({"--help"}, options), 0);
  std::istringstream help(testing::internal::GetCapturedStdout());
  std::set<std::string> helped, documented;
  for (std::string line; std::getline(help, line);) {
    // The name runs from column 2 to the next space: in "  --keys FILE" that space is at 8, so six
    // characters give "--keys". Lines indented in another way are passed over. With no space after
    // the name, the length is so large that substr takes the rest of the line.
    if (line.starts_with("  --")) helped.insert(line.substr(2, line.find(' ', 2) - 2));
  }
  std::ifstream readme(std::string(SAMPLES_DIR) + "/../README.md");
  ASSERT_TRUE(readme) << "README.md beside the samples";
  for (std::string line; std::getline(readme, line);) {
    // The table's "| `" is three characters long, so the name starts at column 3. It ends at a
    // space when a value follows, or at the closing backtick when none does.
    if (line.starts_with("| `--")) documented.insert(line.substr(3, line.find_first_of(" `", 3) - 3));
  }
  EXPECT_EQ(documented, helped);
  // Two empty sets would be equal as well, so the count proves that lines were recognised. It has
  // to change whenever an option is added or removed.
  EXPECT_EQ(helped.size(), 10u);
}

// A temporary directory for one test, removed afterwards.
struct TemporaryDirectory {
  // mkdtemp replaces the six X's in the buffer it is given and returns that same buffer, so the
  // pattern must be a writable string and `path` has to copy it before the constructor ends.
  TemporaryDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "platform_test_XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  // Also runs when an ASSERT leaves the test early.
  ~TemporaryDirectory() { std::filesystem::remove_all(path); }
  // The stream is a temporary that closes at the end of its statement, so the contents are written
  // out before the caller gets the path.
  std::string file(const std::string& name, const std::string& contents) const {
    const std::string full = (path / name).string();
    std::ofstream(full, std::ios::binary) << contents;
    return full;
  }
  std::filesystem::path path;
};

// Sets or removes an environment variable for the length of a test.
struct EnvironmentVariable {
  // A null value removes the variable. The old value is copied before the change, because the
  // pointer from getenv may not outlive a setenv or unsetenv.
  EnvironmentVariable(const char* variableName, const char* value) : name(variableName) {
    if (const char* old = std::getenv(name)) saved = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentVariable() {
    if (saved) {
      setenv(name, saved->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Only the pointer is kept and the destructor uses it again, so the name must live at least as
  // long as this object; string literals do.
  const char* name;
  // Empty when the variable was not set, which differs from being set to an empty string: the
  // first is undone by unsetenv, the second by setenv.
  std::optional<std::string> saved;
};

// Hides both an X11 and a Wayland display. Declared at the top of a test, it lasts until
// everything declared after it is gone.
struct NoDisplay {
  EnvironmentVariable x11{"DISPLAY", nullptr};
  EnvironmentVariable wayland{"WAYLAND_DISPLAY", nullptr};
};

TEST(MakePlatform, WithoutADisplayAKeyScriptImpliesHeadless) {
  NoDisplay noDisplay;
  TemporaryDirectory directory;
  PlatformOptions options;
  options.keysFile = directory.file("keys.txt", "AB<Enter>");
  // Starts at a value that means neither success nor refusal, so the 0 below must come from
  // makePlatform.
  int status = -1;
  auto platform = makePlatform(options, status);
  ASSERT_TRUE(platform);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(platform->presenter.backend, &HeadlessPresenter);
  EXPECT_EQ(platform->tone.backend, &SilentTone);
  EXPECT_TRUE(platform->keyboard.script.loaded);
  EXPECT_EQ(platform->keyboard.script.steps.size(), 3u);
  EXPECT_FALSE(platform->files.drives.startDirectory.empty());
  // The EGA's default palette maps entry 6 to colour 20 and not to 6, so this entry tells a reset
  // palette from one that merely counts up.
  EXPECT_EQ(platform->display.palette[6], egaPaletteColour(20)) << "the display is reset";
}

// makePlatform with options it must refuse: no platform, status 2; returns what it said.
std::string refusedStart(const PlatformOptions& options) {
  int status = -1;
  testing::internal::CaptureStderr();
  auto platform = makePlatform(options, status);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(platform);
  EXPECT_EQ(status, 2);
  return said;
}

TEST(MakePlatform, WithoutADisplayOrKeyScriptItCannotStart) {
  NoDisplay noDisplay;
  PlatformOptions options;
  options.programName = "veldor";
  const std::string said = refusedStart(options);
  EXPECT_THAT(said, HasSubstr("no display")) << said;
}

// A program given no window runs headless only: with a display but without --headless it cannot
// start, even with a key script.
TEST(MakePlatform, AProgramWithoutAWindowRunsOnlyHeadless) {
  // With a display present the key script no longer implies headless, which is what lets the same
  // script start in the test without a display.
  EnvironmentVariable x11{"DISPLAY", ":99"};
  TemporaryDirectory directory;
  PlatformOptions options;
  options.programName = "vikomap";
  options.keysFile = directory.file("keys.txt", "AB<Enter>");
  const std::string said = refusedStart(options);
  EXPECT_THAT(said, HasSubstr("has no window")) << said;
}

// The limit row is one byte over, the shortest length that must be refused. /dev/zero never comes
// to an end, and its row expects the complaint about a device, not the one about length.
TEST(MakePlatform, BadKeyScriptsEndWithStatusTwoBeforeAnythingRuns) {
  TemporaryDirectory directory;
  struct Row {
    const char* name;
    std::string keysFile;
    const char* message;
  } rows[] = {
      {"unknown token", directory.file("bad.txt", "Q<Enter><Bogus>"), "Bogus"},
      {"missing file", (directory.path / "missing.txt").string(), "missing.txt"},
      {"a directory", directory.path.string(), "it is a directory"},
      {"a device", "/dev/zero", "it is a device, not a file"},
      {"longer than the limit", directory.file("long.txt", std::string(MaxKeyScriptBytes + 1, 'x')),
       "longer than 4 MiB"},
  };
  for (const Row& row : rows) {
    PlatformOptions options;
    options.headless = true;
    options.keysFile = row.keysFile;
    int status = -1;
    testing::internal::CaptureStderr();
    auto platform = makePlatform(options, status);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(platform) << row.name;
    EXPECT_EQ(status, 2) << row.name;
    EXPECT_THAT(said, HasSubstr(row.message)) << row.name << ": " << said;
  }
}

// Whether thread `tid` of this process sleeps while the process holds `path` open.
bool sleepsWithFileOpen(pid_t tid, const std::filesystem::path& path) {
  // The line reads "id (name) state ...". The name may itself contain spaces and brackets, so the
  // search is for the last ")": in "7 (a) b) S 1" the state follows the second one. S is a sleep
  // that a signal can interrupt.
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string fields;
  std::getline(stat, fields);
  const std::size_t close = fields.rfind(')');
  if (close == std::string::npos || fields.compare(close, 3, ") S") != 0) return false;
  std::error_code error;
  // Each entry here is a link to an open file. With an error code passed, a failed listing gives
  // an empty loop and a descriptor closed in the meantime gives an empty path, so neither throws
  // or matches. The links hold resolved paths, so `path` must be given in that form.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
    if (std::filesystem::read_symlink(entry.path(), error) == path) return true;
  return false;
}

// A named pipe is read as a shell's "<" reads it: the program waits for the writer, however late
// it comes, then takes what it writes up to its close (nothing, when it writes nothing).
TEST(MakePlatform, AKeyScriptFromANamedPipeWaitsForItsWriter) {
  struct Row {
    const char* name;
    std::string written;
    std::size_t steps;
  } rows[] = {{"keys", "AB<Enter>", 3}, {"nothing", "", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TemporaryDirectory directory;
    const std::filesystem::path pipe = directory.path / "keys.fifo";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    PlatformOptions options;
    options.headless = true;
    options.keysFile = pipe.string();
    // 0 means that the reader has not stored its id yet; no thread of the process has that id.
    // Both flags are atomic because the two threads use them at the same time, whereas `status`
    // and `platform` are read only after the join.
    std::atomic<pid_t> readerThread{0};
    std::atomic<bool> started{false};
    int status = -1;
    std::unique_ptr<Platform> platform;
    std::thread reader([&] {
      readerThread = gettid();
      platform = makePlatform(options, status);
      started = true;
    });
    // The writer comes only once the program has the pipe open and waits on it (or has gone on).
    while (readerThread == 0 || (!started && !sleepsWithFileOpen(readerThread, pipe)))
      std::this_thread::yield();
    // Opened for writing without blocking, a named pipe fails at once if nobody has it open for
    // reading. A program that gave up early therefore shows as a failed check instead of a test
    // that hangs.
    const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(writer, 0) << "the program stopped reading before the writer came";
    if (writer >= 0) {
      EXPECT_EQ(write(writer, row.written.data(), row.written.size()),
                static_cast<ssize_t>(row.written.size()));
      // Closing the only writer gives the reader its end of file; without it the join below would
      // wait forever.
      close(writer);
    }
    // Comes before any ASSERT, since returning from the test with the thread still joinable would
    // end the whole process.
    reader.join();
    ASSERT_TRUE(platform);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(platform->keyboard.script.loaded);
    EXPECT_EQ(platform->keyboard.script.steps.size(), row.steps);
  }
}

// Directories are indexed by drive letter from A = 0, so C is 2 and D is 3. The empty key script
// is valid and only fills the option.
TEST(MakePlatform, DrivesAndSilence) {
  TemporaryDirectory directory;
  std::filesystem::create_directory(directory.path / "maps");
  PlatformOptions options;
  options.headless = true;
  options.keysFile = directory.file("keys.txt", "");
  options.drives = {{'C', directory.path.string()}, {'D', (directory.path / "maps").string()}};
  int status = -1;
  auto platform = makePlatform(options, status);
  ASSERT_TRUE(platform);
  EXPECT_EQ(platform->files.drives.directories[2], directory.path.string());
  EXPECT_EQ(platform->files.drives.directories[3], (directory.path / "maps").string());
  EXPECT_EQ(platform->files.drives.directories[0], "") << "other drives: the start directory";
  // --silent was not given; running headless is enough to choose the silent tone.
  EXPECT_EQ(platform->tone.backend, &SilentTone);

  // The same options with one drive that does not exist: the whole start is refused, and the
  // status goes from the earlier 0 to 2.
  options.drives = {{'E', (directory.path / "absent").string()}};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(makePlatform(options, status));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
}

// A plain return gives 0, a ProgramExit passes on its own status, and any other exception shown
// here gives 1. The picture has to be written on each of these ways out.
TEST(RunProgram, ExitStatusesAndTheScreenshotInEveryCase) {
  TemporaryDirectory directory;
  struct Row {
    const char* name;
    std::function<void(Platform&)> program;
    int status;
  } rows[] = {
      {"returns", [](Platform&) {}, 0},
      {"quits", [](Platform&) { throw ProgramExit{0}; }, 0},
      {"fails", [](Platform&) { throw ProgramExit{1}; }, 1},
      {"script ran out",
       [](Platform& p) {
         // The loop has no end of its own: A and B are delivered, and the third call finds the
         // script used up and leaves by throwing, which gives status 3.
         for (;;) waitKey(p);
       },
       3},
      {"exception", [](Platform&) { throw std::runtime_error("broken"); }, 1},
  };
  for (const Row& row : rows) {
    // A new platform for each row, so that no row inherits the keys or the drawing of the one
    // before.
    auto platform = makeHeadlessPlatform(directory.path.string());
    std::string error;
    ASSERT_TRUE(loadKeyScript(*platform, "AB", error)) << error;
    platform->options.screenshotFile = (directory.path / (std::string(row.name) + ".png")).string();
    // Drawn before the program starts, so the line in the picture shows that the screenshot is
    // taken from this display and not from a blank one.
    drawLine(platform->display, 0, 0, 639, 0, 12);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runProgram(*platform, row.program), row.status) << row.name;
    testing::internal::GetCapturedStderr();
    const PngPicture picture = readPng(platform->options.screenshotFile);
    ASSERT_TRUE(picture.read) << row.name;
    EXPECT_EQ(picture.width, 640) << row.name;
    EXPECT_EQ(picture.height, 350) << row.name;
    // Colour 12 is the EGA's light red: red in full and a third each of green and blue, 0x55 being
    // a third of 0xFF.
    EXPECT_EQ(picture.at(320, 0), (Rgb{0xFF, 0x55, 0x55})) << row.name;
  }
}

// A program that never gets to run still leaves its --screenshot: the blank start page.
TEST(Screenshot, IsWrittenAlsoWhenTheProgramCannotStart) {
  TemporaryDirectory directory;
  const std::string shot = (directory.path / "shot.png").string();
  const std::string badScript = directory.file("bad.txt", "<Bogus>");
  const std::string absent = (directory.path / "absent").string();
  struct Row {
    const char* name;
    std::vector<std::string> words;
    int status;
  } rows[] = {
      {"bad option after it", {"--screenshot", shot, "--fullscreen"}, 2},
      {"bad option before it", {"--scale=0", "--screenshot=" + shot}, 2},
      {"help", {"--screenshot", shot, "--help"}, 0},
      {"invalid key script", {"--headless", "--keys", badScript, "--screenshot", shot}, 2},
      {"missing key script", {"--headless", "--keys", absent, "--screenshot", shot}, 2},
      {"drive not a directory", {"--headless", "--drive", "C=" + absent, "--screenshot", shot}, 2},
      {"no display and no key script", {"--screenshot", shot}, 2},
  };
  NoDisplay noDisplay;
  for (const Row& row : rows) {
    // Without this, the picture left by the row before would satisfy the checks even if this row
    // wrote none.
    std::filesystem::remove(shot);
    PlatformOptions options;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // A row can stop at either of two stages. A status of 0 or more means that the parser has
    // already ended the start; -1 sends the options on to makePlatform, which must then refuse and
    // replace the status. In the row with --scale=0 the screenshot option comes after the fault
    // and must still be honoured.
    int status = parse(row.words, options);
    if (status < 0) {
      EXPECT_FALSE(makePlatform(options, status)) << row.name;
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, row.status) << row.name;
    const PngPicture picture = readPng(shot);
    ASSERT_TRUE(picture.read) << row.name;
    EXPECT_EQ(picture.width, 640) << row.name;
    EXPECT_EQ(picture.height, 350) << row.name;
    EXPECT_EQ(picture.at(320, 175), (Rgb{0, 0, 0})) << row.name;
  }
}

TEST(ReportError, RecordsTheNumberThenCallsTheHandler) {
  auto platform = makeHeadlessPlatform();
  // No handler is set yet, so the number is only recorded.
  reportError(*platform, 53);
  EXPECT_EQ(platform->errors.lastError, 53);
  std::vector<int> handled;
  platform->errors.handler = [&](int number) {
    handled.push_back(number);
    EXPECT_EQ(platform->errors.lastError, number) << "recorded before the handler runs";
  };
  reportError(*platform, 76);
  // The handler saw 76 alone: the earlier 53 is not delivered to it later. The braces make a list
  // with the single element 76, not 76 elements.
  EXPECT_EQ(handled, std::vector<int>{76});
}

TEST(LoadKeyScript, FeedsAPlatformOrRefusesABadScript) {
  auto platform = makeHeadlessPlatform();
  std::string error;
  ASSERT_TRUE(loadKeyScript(*platform, "x<F1>", error)) << error;
  EXPECT_EQ(waitKey(*platform), "x");
  // An extended key arrives whole from one call, although it is two characters long.
  EXPECT_EQ(waitKey(*platform), extendedKey(KeyCode::F1));
  EXPECT_FALSE(loadKeyScript(*platform, "<Nonsense>", error));
  EXPECT_THAT(error, HasSubstr("Nonsense")) << error;
}

TEST(HeadlessPlatform, IsHeadlessSilentAndReset) {
  TemporaryDirectory directory;
  auto platform = makeHeadlessPlatform(directory.path.string());
  EXPECT_EQ(platform->presenter.backend, &HeadlessPresenter);
  EXPECT_EQ(platform->tone.backend, &SilentTone);
  EXPECT_EQ(platform->files.drives.startDirectory, directory.path.string());
  // Blank rows come back without their spaces, so an empty page is nothing but one line feed for
  // each text row.
  EXPECT_EQ(visibleText(platform->display), std::string(GraphicsTextRows, '\n'));
  pumpWindow(*platform);  // nothing to pump: returns at once
}

}  // namespace
