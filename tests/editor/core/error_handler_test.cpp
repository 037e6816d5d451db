/*
 * Raises error numbers through reportError on a fresh headless editor and reads the outcome from
 * the page's text rows, the text cursor, the turn state and the queue of unread keys. Known errors
 * must return after printing at most one message. The others ask for Enter and leave by throwing
 * AbandonCommand, so those cases queue their keys before the call. The last error number and the
 * count of device retries live in the editor's turn state, which is why a retry test keeps one
 * harness for its whole series of calls.
 */
#include "editor/core/error_handler.h"

#include <gtest/gtest.h>

#include "support/editor_harness.h"

namespace {

TEST(HandleError, CarriesOnAfterTheErrorsItKnowsWithTheirMessages) {
  struct Case {
    int number;
    const char* shown;  // the whole text shown afterwards
  };
  // The numbers with an empty text are swallowed without a message: row 1 stays blank and the call
  // still returns.
  const Case cases[] = {
      {53, "  file-C:\\MAPS\\NONE.MAP-not-found"},
      {70, " WRITE PROTECTED!..."},
      {76, "Wrong Path!"},
      {71, "no disk!"},
      {62, ""},
      {64, ""},
      {52, ""},
      {55, ""},
      {57, "  I/O-error-User-logoff"},
      {69, "  Comm-buffer-overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EditorHarness h;
    // Error 53 prints this name between "file-" and "-not-found"; the other rows show that no
    // other message picks it up.
    h.platform->files.lastOpenedName = "C:\\MAPS\\NONE.MAP";
    EXPECT_NO_THROW(reportError(*h.platform, c.number));
    EXPECT_EQ(h.editor->state.turn.lastErrorNumber, c.number);
    EXPECT_EQ(h.row(1), c.shown);
    EXPECT_EQ(h.keysLeft(), 0u);
  }
}

TEST(HandleError, AMessageOnTheLastRowDoesNotScrollTheMapUp) {
  // A save's status line leaves the text cursor on row 43, where the message is printed.
  EditorHarness h;
  Display& display = h.platform->display;
  moveTextCursor(display, 42, 1);
  printText(display, "Cursor coordnts: 756   500", false);
  moveTextCursor(display, 43, 1);
  printText(display, "Saving map to file named A:\\X.MAP ...", false);
  reportError(*h.platform, DiskNotReady);
  EXPECT_EQ(h.row(42), "Cursor coordnts: 756   500");
  EXPECT_EQ(h.row(43), "Saving map to file named A:\\X.MAP ...no disk!");
}

TEST(HandleError, AMessageBlanksWhatALongerOneLeftOnItsRowAndNeverScrolls) {
  // The load question prints each message on the row under it: a shorter message must not read
  // as the end of the one before. On the last row a message that does not fit after the cursor
  // ends at the row's end rather than scrolling the page.
  struct Case {
    int row;
    int column;
    int number;
    std::string shown;
  };
  const std::string earlier = "  file-C:\\NONE.MAP-not-found";
  // The earlier text is 28 characters and "no disk!" is 8. From column 80 just one cell is left,
  // so the message moves back to columns 73 to 80: 28 old characters, 44 blanks, then the message.
  const Case cases[] = {
      {42, 1, PathNotFound, "Wrong Path!"},
      {43, 1, DiskNotReady, "no disk!"},
      {43, 80, DiskNotReady, earlier + std::string(80 - 28 - 8, ' ') + "no disk!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    SCOPED_TRACE(c.number);
    EditorHarness h;
    Display& display = h.platform->display;
    // Row 1 serves as a witness: if the page scrolled by even one row, "RNG" would be gone from
    // it.
    moveTextCursor(display, 1, 1);
    printText(display, "RNG", false);
    moveTextCursor(display, c.row, 1);
    printText(display, earlier, false);
    moveTextCursor(display, c.row, c.column);
    reportError(*h.platform, c.number);
    EXPECT_EQ(h.row(c.row), c.shown);
    EXPECT_EQ(h.row(1), "RNG");
    EXPECT_EQ(display.cursorRow, c.row == 43 ? 43 : c.row + 1);
  }
}

TEST(HandleError, FileNotFoundClosesThePointingDevice) {
  EditorHarness h;
  h.editor->state.devices.digitizerOpen = true;
  h.editor->state.devices.mouseOpen = true;
  reportError(*h.platform, FileNotFound);
  EXPECT_FALSE(h.editor->state.devices.digitizerOpen);
  EXPECT_FALSE(h.editor->state.devices.mouseOpen);
}

TEST(HandleError, BeyondRepairShowsTheNumberWaitsForEnterAndAbandonsTheCommand) {
  struct Case {
    int number;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {9, {"", "Error beyond repair. Number =  9", "Hit ENTER to resume? typed"}},
      {61, {"", "Error beyond repair. Number =  61", "Hit ENTER to resume? typed"}},
      {2, {"SYNTAX-error", "", "Error beyond repair. Number =  2", "Hit ENTER to resume? typed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EditorHarness h;
    // The prompt echoes the word after "resume? " and the line end releases it; any key left over
    // would mean that the wait ended early.
    h.keys("typed\n");
    EXPECT_THROW(reportError(*h.platform, c.number), AbandonCommand);
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_EQ(h.editor->state.turn.lastErrorNumber, c.number);
    // Number 2 prints its own text first, which pushes the common two lines down one row, from
    // rows 2 and 3 to rows 3 and 4.
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(h.row(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
    }
  }
}

TEST(HandleError, DeviceErrorsAreRetriedUpToTheLimitThenAbandoned) {
  for (int number : {DeviceIoError, CommBufferOverflow}) {
    SCOPED_TRACE(number);
    EditorHarness h;
    // Each failure up to the limit returns, so the caller can try again. The next one asks for
    // Enter, throws and sets the count back to 0, so a later command starts with all its retries.
    for (int i = 0; i < SerialRetryLimit; ++i) EXPECT_NO_THROW(reportError(*h.platform, number));
    h.keys("\n");
    EXPECT_THROW(reportError(*h.platform, number), AbandonCommand);
    EXPECT_EQ(h.editor->state.turn.serialRetryCount, 0);
  }
}

}  // namespace
