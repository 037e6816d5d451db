#pragma once
// The digitizer tablet: one text line per press ("XXXXX,YYYYY,APn"), turned into a cursor
// position through a two-point calibration, and the set-up dialogue that makes the calibration.
#include <cstddef>
#include <string>
#include <string_view>

#include "editor/core/editor.h"

// A tablet line as the tablet sent it, in raw counts.
struct TabletLine {
  float rawX = 0;          // 5000 - the tablet's X
  float rawY = 0;          // the tablet's Y
  bool hasButton = false;  // the line had a second comma, so its last character is the button
  int button = 0;
};

// Longer lines are not tablet lines ("XXXXX,YYYYY,APn" is 15 characters).
constexpr std::size_t MaxTabletLineLength = 24;
// A wait for a tablet line says on the status row that the tablet is not answering after this.
constexpr double TabletSilenceSeconds = 2.0;

// Reads "X,Y" or "X,Y,...n": X and Y of 4 or 5 digits (blanks around them allowed), n the
// button digit. False for anything else: no comma, other characters, an over-long line.
bool parseTabletLine(std::string_view line, TabletLine& reading);

// The settings text for the answers to the port and word-size questions: "2" is COM2, anything
// else COM1; "7" is even parity with 7 bits, anything else no parity with 8.
std::string digitizerSettingsText(std::string_view portAnswer, std::string_view bitsAnswer);

enum class TabletWait {
  line,       // a line came
  cancelled,  // Esc, or the port is gone
};
// Waits for one whole line from the tablet. Esc cancels (what has arrived of a line is dropped);
// a window close is no key and the wait goes on; headless, the end of the
// key script ends the program, and keys typed ahead give a silent tablet up after the serial
// port's silence limit. Other keys typed meanwhile stay for after the wait. Unless `echoing` (the
// set-up's echo test, whose page says what to do), after a silence of TabletSilenceSeconds the
// status row says the tablet is not answering.
TabletWait awaitTabletLine(Editor& editor, std::string& line, bool echoing);

enum class TabletReading {
  taken,      // a tablet line: the raw values are updated
  damaged,    // a line that is not a tablet line: passed over with a beep, nothing changed
  cancelled,  // see awaitTabletLine
};
// One tablet line: beeps for it and updates the raw values. `text` receives the line as it came.
TabletReading readDigitizerLine(Editor& editor, bool echoing = false, std::string* text = nullptr,
                                TabletLine* reading = nullptr);

// One reading for the main loop: the button code and the cursor at the pen. False (nothing
// changed) for a damaged line or a cancelled wait.
bool readDigitizerPoint(Editor& editor);
// The first point of a Feature (EDIT Begin, hotkeys): waits until a tablet line comes, passing
// damaged lines over. False when the wait was cancelled; the status row then says why.
bool awaitDigitizerPoint(Editor& editor);

// The set-up dialogue: instructions, port and word size, the echo test, the button mode and the
// two reference points. Esc while a tablet line is awaited gives the set-up up.
void setUpDigitizer(Editor& editor);
