/*
 * Clears the screen, explains the expected path, asks for a file pattern and hands it to
 * listDirectory, with a default standing in for a blank answer; the map and track listings share
 * one prompt helper.
 */
#include "editor/core/listings.h"

#include "platform/text.h"

namespace {

void printLine(Editor& editor, std::string_view text) {
  printText(editor.platform.display, text, true);
}

// A typed answer read up to its first comma, without the blanks around it.
std::string readFilespec(Editor& editor, std::string_view question) {
  printText(editor.platform.display, question, false);
  printText(editor.platform.display, "? ", false);
  const std::string answer = enterLine(editor.platform);
  printLine(editor, "");  // the entry ends its row, as Enter does after a typed answer
  // Text after the first comma is dropped, so " a.map , b" gives "a.map". A blank answer comes
  // back empty, which both callers replace with their default.
  return std::string(trimBlanks(splitAtCommas(answer).front()));
}

}  // namespace

void listMapFiles(Editor& editor) {
  clearScreen(editor.platform.display);
  printLine(editor, "MAP FILES DIRECTORY");
  printLine(editor, "");
  printLine(editor, "To display your MAP file directory, enter the path to your xxxxxxx.MAP files.");
  printLine(editor, "For example, the default '\\VIKO\\MAPS\\*.MAP' will show all maps in the VIKO");
  printLine(editor, "directory.  Similarly '*.map' will search your present directory.");
  printLine(editor, "");
  std::string pattern = "\\viko\\MAPS\\*.map";
  // handleError prints this name in its file-not-found message; the value set here is the default
  // pattern, before any answer is read.
  editor.platform.files.lastOpenedName = pattern;
  const std::string answer =
      readFilespec(editor, "Enter Filespec for searching the DIRECTORY (" + pattern + ")");
  // A typed pattern is used as it stands; no extension is added here.
  if (!answer.empty()) pattern = answer;
  printLine(editor, "");
  printLine(editor, "");
  listDirectory(editor.platform, pattern);
}

void listTrackFiles(Editor& editor) {
  clearScreen(editor.platform.display);
  printLine(editor, "HISTORY FILES DIRECTORY");
  printLine(editor, "");
  printLine(editor, "Enter the path to your xxxxxxx.HST files.  For example, the default of");
  printLine(editor, "\\VIKO\\HSTS\\*.HST will show your VIKO histories.  Similarly  *.hst will");
  printLine(editor, "search your present working directory.");
  printLine(editor, "");
  std::string pattern =
      readFilespec(editor, "Enter Filespec for searching the DIRECTORY (\\VIKO\\HSTS\\*.hst)");
  if (pattern.empty()) pattern = "\\VIKO\\HSTS\\*.hst";
  // A dot anywhere in the text counts, directory part included: "JULY" becomes "JULY.HST", while
  // "*.hst" and the default stay unchanged.
  if (pattern.find('.') == std::string::npos) pattern += ".HST";
  printLine(editor, "");
  printLine(editor, "");
  listDirectory(editor.platform, pattern);
}
