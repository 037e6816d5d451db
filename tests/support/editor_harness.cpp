/*
 * Builds and drives an editor without a window. Tests queue keys, serial bytes or a map first,
 * then pass an operation to run(), which consumes them and turns the program's end into a status;
 * afterwards they read the screen, the files or the played tones. The editor works on the platform
 * held beside it, so the platform is created first and destroyed last.
 */
#include "support/editor_harness.h"

#include <fstream>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "editor/commands/start_up.h"
#include "editor/core/edit_history.h"
#include "editor/core/error_handler.h"
#include "editor/core/map_files.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

EditorHarness::EditorHarness() : directory(freshScratchDirectory()) {
  platform = makeHeadlessPlatform(directory.string());
  editor = std::make_unique<Editor>(*platform);
  platform->clock.fixed = true;
  // The recovery journal goes beside the directory, never into the user's own state.
  editor->journal.stateHome = directory.string() + "-state";
  installErrorHandler(*editor);
}

// The serial ends are closed while the platform still exists, and the editor goes before the
// platform it refers to. The directories are removed last, with errors ignored because a
// destructor must not throw.
EditorHarness::~EditorHarness() {
  if (serialWriteEnd >= 0) close(serialWriteEnd);
  if (platform && platform->serial.fd >= 0) closeSerial(*platform);
  editor.reset();
  platform.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  std::filesystem::remove_all(directory.string() + "-state", ignored);
}

// New steps go behind those already queued and the read position stays put, so keys may be added
// between two runs. A script that does not parse fails the test and queues nothing.
void EditorHarness::keys(std::string_view script) {
  KeyScript parsed;
  std::string error;
  ASSERT_TRUE(parseKeyScript(script, parsed, error)) << error;
  KeyScript& queued = platform->keyboard.script;
  queued.steps.insert(queued.steps.end(), parsed.steps.begin(), parsed.steps.end());
  queued.loaded = true;
}

std::size_t EditorHarness::keysLeft() const {
  const KeyScript& queued = platform->keyboard.script;
  return queued.steps.size() - queued.next;
}

// Catches ProgramExit alone; any other exception passes through to the test.
int EditorHarness::run(const std::function<void(Editor&)>& operation) {
  try {
    operation(*editor);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return -1;
}

void EditorHarness::feedSerial(std::string_view bytes) {
  if (serialWriteEnd < 0) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The read end must not block, or a poll of the empty pipe would stop the test for good.
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    platform->serial.fd = ends[0];
    serialWriteEnd = ends[1];
  }
  ASSERT_EQ(write(serialWriteEnd, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

void EditorHarness::hangUpSerial() {
  // Feeding no bytes makes the pipe if there is none yet, so a hang-up also works as the first
  // serial step.
  feedSerial("");
  close(serialWriteEnd);
  // Marks the end as closed, so the destructor does not close the same number again.
  serialWriteEnd = -1;
}

void EditorHarness::useMap(std::string_view bytes) {
  takeLoadedMap(*editor, bytes);
  // Loading counts as the starting point: a test begins with an empty history.
  clearHistory(*editor);
}

std::string EditorHarness::row(int number) const {
  return visibleTextRow(platform->display, number);
}

std::string EditorHarness::screen() const { return visibleText(platform->display); }

std::filesystem::path EditorHarness::path(std::string_view name) const {
  return directory / std::filesystem::path(std::string(name));
}

void EditorHarness::writeFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path(name), std::ios::binary);
  out << bytes;
}

std::string EditorHarness::readFile(std::string_view name) const {
  return readFileBytes(path(name));
}

std::string EditorHarness::textShot(std::string_view name) const {
  return "<Text:" + path(name).string() + ">";
}

// Splits at line feeds, keeping empty rows and a last row without a line feed, but adding none
// after a final one: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> EditorHarness::textShotRows(std::string_view name) const {
  const std::string text = readFile(name);
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    rows.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return rows;
}

std::string noKeyPolls(int count) {
  std::string steps;
  for (int i = 0; i < count; ++i) steps += "<Wait:0>";
  return steps;
}

int tonesOf(const Platform& platform, int frequency) {
  int count = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const ToneRecord& tone : platform.tone.played) count += tone.frequency == frequency;
  return count;
}

bool anyRowHas(const std::vector<std::string>& rows, std::string_view text) {
  for (const std::string& row : rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

void mainLoop(Editor& editor) { runMainLoop(editor, false); }
