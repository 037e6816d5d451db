#pragma once
// A headless editor for tests: a platform on a fresh temporary directory (every drive letter and
// the current directory point there), an Editor with its error handler installed, and a key
// script to feed it. Operations run through run(), which catches the program's end.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/editor.h"
#include "platform/platform.h"
#include "support/file_bytes.h"

struct EditorHarness {
  EditorHarness();
  ~EditorHarness();
  EditorHarness(const EditorHarness&) = delete;
  EditorHarness& operator=(const EditorHarness&) = delete;

  std::filesystem::path directory;  // the temporary directory behind every drive
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Editor> editor;

  // Appends key-script text (platform key-script form: "<PgDn>", "<A-A>", a line break = Enter).
  void keys(std::string_view script);
  // Keys still waiting in the script.
  std::size_t keysLeft() const;
  // Runs `operation`; returns -1 when it returned, or the status of the program's end
  // (ProgramExit: 0 quit, 3 the key script ran out while a key was awaited).
  int run(const std::function<void(Editor&)>& operation);

  // Serial port 1 as a pipe the test writes into: bytes arrive as from a device; a hang-up makes
  // every later poll fail as a device that went away does.
  void feedSerial(std::string_view bytes);
  void hangUpSerial();
  int serialWriteEnd = -1;

  // Puts a map into the editor as loading it would (document, flags, view, current point).
  void useMap(std::string_view bytes);

  // A <Text:...> directive writing the shown text rows to file `name` when the next key is
  // awaited, and those rows read back (rows[0] is row 1).
  std::string textShot(std::string_view name) const;
  std::vector<std::string> textShotRows(std::string_view name) const;

  // The shown text: one row (1-based) or every row joined by line ends.
  std::string row(int number) const;
  std::string screen() const;

  // Files in the temporary directory, by plain host name.
  std::filesystem::path path(std::string_view name) const;
  void writeFile(std::string_view name, std::string_view bytes) const;
  std::string readFile(std::string_view name) const;
};

// The tones played at `frequency`: the editor's beep is 1200 Hz, the console bell is recorded
// as frequency 0.
constexpr int BeepFrequency = 1200;
constexpr int BellFrequency = 0;
int tonesOf(const Platform& platform, int frequency);

// Key-script steps for `count` polls that find no key, whatever the clock says: a <Wait:0> is
// one such poll. A loop turns once for each; a reading that looks for keys looks once for each.
std::string noKeyPolls(int count);

// The main loop as a command leaves it (no centring first), for run().
void mainLoop(Editor& editor);

// Whether any of the rows holds `text`.
bool anyRowHas(const std::vector<std::string>& rows, std::string_view text);

// A small map in VELDOR's ASCII form: one Feature "X" of two points and one label.
inline const std::string SmallMap = crlfLines({
    "39.5,\"\"", "77,\"\"", "900,\"Pixels per degree\"", "38.94444,\"LAT of CENTER\"",
    "76.16,\"LON of CENTER\"", "33.33333,\"Map range from center\"", "1,\"Reserved\"", "ASCII",
    "0,0", " 12 ,X", "100,200", "110,205", " 0,-1", "0,Labels begin here",
    "Annapolis,38.9783,76.4922,16"});
