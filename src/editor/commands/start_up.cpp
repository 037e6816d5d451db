#include "editor/commands/start_up.h"

#include "editor/commands/help_pages.h"
#include "editor/commands/main_loop.h"
#include "editor/core/edit_history.h"
#include "editor/core/error_handler.h"
#include "editor/core/map_drawing.h"
#include "editor/core/map_files.h"
#include "editor/core/prompts.h"
#include "editor/core/recovery_journal.h"
#include "editor/core/viewport.h"

namespace {

constexpr int CursorColour = Yellow;

}  // namespace

void makeCursorSprite(Editor& editor) {
  Display& display = editor.platform.display;
  drawCircle(display, 4, 3, 4, CursorColour);
  editor.cursorSprite = saveBlock(display, 0, 0, 8, 6);
  putBlock(display, 0, 0, editor.cursorSprite);
}

void runMainLoop(Editor& editor, bool centreFirst) {
  for (;;) {
    try {
      if (centreFirst) {
        centreFirst = false;
        cursorToCentre(editor);
        // A load that stopped early says so on the map it drew.
        if (!editor.state.turn.loadProblem.empty()) {
          showStatusLine(editor, AnswerRow, editor.state.turn.loadProblem, LightRed);
          editor.state.turn.loadProblem.clear();
        }
      }
      for (;;) mainLoopTurn(editor);
    } catch (const AbandonCommand&) {
      centreFirst = true;
    }
  }
}

void startEditor(Editor& editor) {
  installErrorHandler(editor);
  Display& display = editor.platform.display;
  useGraphicsScreen(display);
  setPages(display, 0, 0);
  setTextColour(display, White, Black);
  // Brown is shown as palette value 6 of the 64-colour palette, a darker olive tone.
  setPaletteEntry(display, Brown, 6);
  makeCursorSprite(editor);
  showVersionPage(editor);
  askKey(editor, "HIT");
  editor.state.files.mapDirectory = "";
  // FILES Load starts again from here; each pass resets the settings and empties the stores.
  for (;;) {
    try {
      resetAndLoad(editor);
    } catch (const RestartEditor&) {
    }
  }
}

void resetAndLoad(Editor& editor) {
  installErrorHandler(editor);
  resetEditorState(editor.state);
  clearDocument(editor.document);
  Display& display = editor.platform.display;
  setPages(display, 0, 0);
  showHelpPage(editor);
  removeMapJournal(editor);
  // An error beyond repair while loading leaves no map to edit, so the question comes back.
  for (;;) {
    try {
      loadMap(editor);
      break;
    } catch (const AbandonCommand&) {
      clearDocument(editor.document);
    }
  }
  // A map loaded or set up anew starts a history of its own.
  clearHistory(editor);
  offerRecovery(editor);
  runMainLoop(editor, true);
}
