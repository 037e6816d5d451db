#pragma once
#include <string>
#include <string_view>

#include "editor/core/editor.h"
#include "platform/sequential_files.h"

// An input file closed however its reading ends, an abandoned command included.
struct InputInProgress {
  InputInProgress() = default;
  ~InputInProgress() { closeInput(file); }
  InputInProgress(const InputInProgress&) = delete;
  InputInProgress& operator=(const InputInProgress&) = delete;
  InputFile file;
};

// The load question and the loading of a map (or a new map, or the end of the program).
void loadMap(Editor& editor);
// The save question and the writing of the map.
void saveMap(Editor& editor);
// The quit dialogue: ends the program (ProgramExit), offering a save first when the map was
// modified; a save given up returns to the map.
void quitEditor(Editor& editor);
// COMPRESSED on for the next save when every point fits the encoding; otherwise it says so.
void markCompressed(Editor& editor);
// Takes a map file's bytes into the editor as a load does: the document, the encoding and redraw
// flags, the view on the map centre, the first point current; a load stopped early says why on
// row 41. False (the document left empty) when the bytes are no map at all.
bool takeLoadedMap(Editor& editor, std::string_view bytes);

// The file a typed load answer names: ".MAP" added when the name has no "." from its third
// character on; `directory` put in front when it has neither "\" nor ":".
std::string completeLoadName(std::string_view typed, std::string_view directory);
// The directory remembered after loading `fileName` (up to its last "\"), or `directory` when the
// name has no "\" after its first character.
std::string rememberedDirectory(std::string_view fileName, std::string_view directory);
// The file a typed save answer names: the last name when empty, ".map" added when it has no "."
// (not to a drive or a directory alone).
std::string completeSaveName(std::string_view typed, std::string_view lastName);
