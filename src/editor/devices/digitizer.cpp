#include "editor/devices/digitizer.h"

#include <poll.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "editor/core/prompts.h"
#include "map/number_text.h"
#include "platform/text.h"

namespace {

constexpr char EscapeKey = 27;
constexpr int WaitSliceMilliseconds = 10;
constexpr int WarningColour = LightRed;
constexpr int PrintZoneWidth = 14;
constexpr const char* NotAnsweringWhileWaiting =
    "DIGITIZER NOT ANSWERING.  Press a button on it, or Esc to cancel.";
constexpr const char* NotAnsweringCancelled = "DIGITIZER NOT ANSWERING.  Command cancelled.";

bool readCount(std::string_view field, float& value) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  if (field.size() < 4 || field.size() > 5) return false;
  int count = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + (c - '0');
  }
  value = static_cast<float>(count);
  return true;
}

bool lineWaiting(const SerialPort& port) {
  return std::find(port.buffer.begin(), port.buffer.end(), '\r') != port.buffer.end() ||
         port.buffer.size() >= SerialBufferLimit;
}

// Drops what has arrived of a line nobody waits for any more, so the next poll does not wait
// for its end again.
void dropPartialLine(Platform& platform) {
  if (!serialOpen(platform)) return;
  const int waiting = pendingBytes(platform);
  if (waiting > 0) readBytes(platform, waiting);
}

bool isEscape(std::string_view key) { return key.size() == 1 && key[0] == EscapeKey; }

enum class KeyLook { nothing, typedAhead, cancel };

// Looks at the keyboard while a tablet line is awaited. Esc cancels. Other keys stay where they
// are, for the questions and commands after the wait; a window close is no key here. Script
// directives are acted on as the script reaches them; headless, a used-up script ends the program.
KeyLook lookAtKeys(Platform& platform) {
  pumpWindow(platform);
  Keyboard& keyboard = platform.keyboard;
  dropWindowCloses(keyboard);
  KeyScript& script = keyboard.script;
  if (script.next < script.steps.size()) {
    const ScriptStep& step = script.steps[script.next];
    if (step.kind == ScriptStep::Kind::key) {
      if (!isEscape(step.key)) return KeyLook::typedAhead;
      pollKey(platform);
      return KeyLook::cancel;
    }
    // A directive: the poll acts on it; a key it reaches stays for the next look.
    const std::string key = pollKey(platform);
    if (key.empty()) return KeyLook::nothing;
    const bool fromScript = script.next > 0 &&
                            script.steps[script.next - 1].kind == ScriptStep::Kind::key &&
                            script.steps[script.next - 1].key == key;
    if (fromScript) {
      --script.next;
    } else {
      keyboard.queue.push_front(key);
    }
    return KeyLook::nothing;
  }
  const auto escape = std::find_if(keyboard.queue.begin(), keyboard.queue.end(),
                                   [](const std::string& key) { return isEscape(key); });
  if (escape != keyboard.queue.end()) {
    keyboard.queue.erase(escape);
    return KeyLook::cancel;
  }
  if (!keyboard.queue.empty()) return KeyLook::typedAhead;
  pollKey(platform);  // nothing typed: ends a headless run whose script is used up
  return KeyLook::nothing;
}

void printLines(Display& display, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) printText(display, line, true);
}

// A typed line after the prompt and "? ", at the text cursor of the set-up page.
std::string askSetUpLine(Editor& editor, std::string_view prompt) {
  return enterValues(editor.platform, prompt, {ValueKind::text})[0].text;
}

// "Digitizer reads raw values of 3000       4000  for this point.": the two numbers in padded
// number text, the second at the next 14-column print zone.
void printRawValues(Display& display, float rawX, float rawY) {
  printText(display, "Digitizer reads raw values of", false);
  printText(display, paddedNumberText(rawX), false);
  tabToColumn(display, ((display.cursorColumn - 1) / PrintZoneWidth + 1) * PrintZoneWidth + 1);
  printText(display, paddedNumberText(rawY), false);
  printText(display, " for this point.", true);
}

void blankRow(Display& display, int row) {
  moveTextCursor(display, row, 1);
  printText(display, std::string(TextColumns, ' '), false);
  moveTextCursor(display, row, 1);
}

// Waits at `row` for the reference point's press, passing damaged lines over.
bool readReferencePoint(Editor& editor, int row, std::string_view instruction, float& rawX,
                        float& rawY) {
  Display& display = editor.platform.display;
  moveTextCursor(display, row, 1);
  printText(display, instruction, true);
  TabletReading reading;
  while ((reading = readDigitizerLine(editor)) == TabletReading::damaged) {
  }
  if (reading != TabletReading::taken) return false;
  rawX = editor.digitizer.rawX;
  rawY = editor.digitizer.rawY;
  moveTextCursor(display, row, 1);
  printRawValues(display, rawX, rawY);
  printText(display, "", true);
  return true;
}

enum class PortResult { opened, alreadyOpen, refused };

// Opens the tablet's port. A second set-up finds the port already open (error 55, carried on)
// and goes on with it; the serial mouse holding the port stops the set-up instead, as tablet
// lines cannot be read at the mouse's settings.
PortResult openTabletPort(Editor& editor, const std::string& settings) {
  if (openSerial(editor.platform, settings)) return PortResult::opened;
  if (editor.state.devices.mouseOpen) {
    editor.state.turn.notice = " The serial mouse already uses the port: no digitizer set-up.";
    return PortResult::refused;
  }
  return serialOpen(editor.platform) ? PortResult::alreadyOpen : PortResult::refused;
}

// A set-up given up leaves the editor as it was: a port it opened is closed again, an earlier
// calibration stays.
void giveUpSetUp(Editor& editor, PortResult port) {
  if (port == PortResult::opened) {
    closeSerial(editor.platform);
    editor.state.devices.digitizerOpen = false;
  }
  editor.state.turn.notice = NotAnsweringCancelled;
}

}  // namespace

bool parseTabletLine(std::string_view line, TabletLine& reading) {
  if (line.size() > MaxTabletLineLength) return false;
  const std::vector<std::string_view> fields = splitAtCommas(line);
  if (fields.size() < 2) return false;
  TabletLine read;
  float tabletX = 0;
  if (!readCount(fields[0], tabletX)) return false;
  if (!readCount(fields[1], read.rawY)) return false;
  read.rawX = 5000 - tabletX;
  // A third field ends in the button; the line's last character is read as it.
  if (fields.size() > 2) {
    const char last = line.back();
    if (last < '0' || last > '9') return false;
    read.hasButton = true;
    read.button = last - '0';
  }
  reading = read;
  return true;
}

std::string digitizerSettingsText(std::string_view portAnswer, std::string_view bitsAnswer) {
  std::string settings = portAnswer == "2" ? "COM2" : "COM1";
  settings += ":9600,";
  settings += bitsAnswer == "7" ? "E,7" : "N,8";
  settings += ",1,cs0,ds0,cd0";
  return settings;
}

TabletWait awaitTabletLine(Editor& editor, std::string& line, bool echoing) {
  Platform& platform = editor.platform;
  double lastArrival = monotonicSeconds();
  std::size_t received = platform.serial.buffer.size();
  bool silenceShown = false;
  const auto cancel = [&] {
    dropPartialLine(platform);
    return TabletWait::cancelled;
  };
  for (;;) {
    if (!serialOpen(platform)) return TabletWait::cancelled;  // given up on an error
    pendingBytes(platform);
    if (lineWaiting(platform.serial)) {
      line = readLine(platform);
      return TabletWait::line;
    }
    const double now = monotonicSeconds();
    if (platform.serial.buffer.size() != received) {
      received = platform.serial.buffer.size();
      lastArrival = now;
    }
    const KeyLook look = lookAtKeys(platform);
    if (look == KeyLook::cancel) return cancel();
    // Keys typed ahead wait for a tablet that stays silent: where nobody can press Esc the wait
    // is given up after the platform's limit and the keys go on.
    if (look == KeyLook::typedAhead && now - lastArrival >= typedAheadWaitLimit(platform))
      return cancel();
    // The echo test's last row already says what to do.
    if (!echoing && !silenceShown && now - lastArrival >= TabletSilenceSeconds) {
      showStatusLine(editor, QuestionRow, NotAnsweringWhileWaiting, WarningColour);
      silenceShown = true;
    }
    pollfd watch{platform.serial.fd, POLLIN, 0};
    poll(&watch, 1, WaitSliceMilliseconds);
  }
}

TabletReading readDigitizerLine(Editor& editor, bool echoing, std::string* text,
                                TabletLine* reading) {
  std::string line;
  const TabletWait waited = awaitTabletLine(editor, line, echoing);
  if (waited == TabletWait::cancelled) {
    showStatusLine(editor, AnswerRow, NotAnsweringCancelled, WarningColour);
    return TabletReading::cancelled;
  }
  if (text) *text = line;
  beep(editor, PointReceivedBeep);
  TabletLine read;
  if (!parseTabletLine(line, read)) {
    beep(editor, AttentionBeep);
    return TabletReading::damaged;
  }
  editor.digitizer.rawX = read.rawX;
  editor.digitizer.rawY = read.rawY;
  if (reading) *reading = read;
  return TabletReading::taken;
}

namespace {

TabletReading takeDigitizerPoint(Editor& editor) {
  DigitizerState& digitizer = editor.digitizer;
  TabletLine read;
  const TabletReading reading = readDigitizerLine(editor, false, nullptr, &read);
  if (reading != TabletReading::taken) return reading;
  if (read.hasButton) digitizer.digitizerButton = static_cast<float>(read.button);
  if (digitizer.oneButtonMode) digitizer.digitizerButton = 0;
  const DigitizerCalibration& c = digitizer.calibration;
  editor.cursor.cursorLat = static_cast<float>(
      static_cast<double>(digitizer.rawY - c.lowerRawY) * c.latPerCount + c.lowerLat);
  editor.cursor.cursorLon = static_cast<float>(
      static_cast<double>(digitizer.rawX - c.lowerRawX) * c.lonPerCount + c.lowerLon);
  // Bytes that came after the line (a repeat, a line feed) would be the key text of this turn,
  // which the button code then replaces or empties: they are taken and dropped.
  dropPartialLine(editor.platform);
  return reading;
}

}  // namespace

bool readDigitizerPoint(Editor& editor) {
  return takeDigitizerPoint(editor) == TabletReading::taken;
}

bool awaitDigitizerPoint(Editor& editor) {
  TabletReading reading;
  while ((reading = takeDigitizerPoint(editor)) == TabletReading::damaged) {
  }
  return reading == TabletReading::taken;
}

namespace {

// The first page: what the set-up does and how the tablet is to be set.
void showSetUpIntroduction(Display& display) {
  printLines(display,
             {"DIGITIZER INITIALIZATION:", "",
              "This routine will replace many CURSOR functions with the Digitizer's MOUSE.",
              "Assuming your digitizer can output an X,Y,C format.", "",
              "Only Mercator projection charts will give absolutely accurate results.", "", "", "",
              "The digitizr should operate at 9600,N,8,1 in POINT mode with 200 LPI resolution.",
              "The FORMAT outputs X,Y,C values separated by commas (C is for button pressed.", "",
              "Set up the digitizer according to your model's instructions.  For the model",
              "23360, use the drawing board menu by pressing the mouse button 0 on the SETUP",
              "label so that the LED is ON.  Then move the mouse to each other label and",
              "use the 0 button to toggle the value ON or off as follows:", "",
              "POINT is ON                             PARITY 7/8 and 1 are ON ",
              "BAUDRATE 3 is ON                        FORMAT is ON ON off ON",
              "DATA RATE doesn't matter                RESOLUTION off off ON", "", ""});
}

// Asks for the port and word length and opens the tablet's port at them.
PortResult askAndOpenTabletPort(Editor& editor) {
  const std::string port = askSetUpLine(editor, "Is DIGITIZER connected to COM1 or COM2 (1)");
  const std::string bits =
      askSetUpLine(editor, "9600 baud.  Is digitizer set for 7 or 8 bits (8)");
  return openTabletPort(editor, digitizerSettingsText(port, bits));
}

// The echo test page: every line as it came, while no key waits. A key pressed while a line is
// awaited ends the test only after that line, so the press asked for on the last row is the
// test's and not the upper reference point; the check takes the key. False when the set-up was
// given up (Esc at once, or a cancelled wait).
bool runEchoTest(Editor& editor, PortResult opened) {
  Display& display = editor.platform.display;
  clearScreen(display);
  printLines(display,
             {"FIRST LETS TEST THE DIGITIZER, AND GET THE MAP ON STRAIGHT.", "",
              "Move mouse/pen and hit the 0 button (or touch tablet) to see if the ouput",
              "is in the desired format.  While doing this, verify that your map is on",
              "straight.  The Y values should be the same for any LATITUDE line on both the",
              "right and left edges of the map.  If not, move your map to get it horizontal.",
              "Play with this until you get the map on straight & the right format.", "",
              "OUTPUT FORMAT:", "",
              "XXXXX,YYYYY,APn (Only the X and Y values are important (4 or 5 digits are OK)",
              "                (APn usually represents the buttons.  A four button mouse will",
              "                (output a 0,1,2, or 3.  The 0 ADDS a point, the 1 begins a RED",
              "                (road, a 2 begins a GRAY road and the 3 only moves the cursor.", "",
              "                If your mouse is not putting out these numbers (Especially 0),",
              "                then select ONE BUTTON mode when asked.", ""});
  moveTextCursor(display, textRowCount(display), 1);
  printText(display, "Hit ENTER and press 0 button on mouse to continue...", false);
  moveTextCursor(display, 12, 1);
  for (;;) {
    const std::string key = pollKey(editor.platform);
    if (isEscape(key)) {
      dropPartialLine(editor.platform);
      giveUpSetUp(editor, opened);
      return false;
    }
    if (!key.empty()) return true;
    std::string line;
    const TabletReading reading = readDigitizerLine(editor, true, &line);
    if (reading == TabletReading::cancelled) {
      giveUpSetUp(editor, opened);
      return false;
    }
    printText(display, line, true);
  }
}

// A pen or a mouse without button codes adds a point with every press.
void askButtonMode(Editor& editor) {
  const std::string buttons =
      askKey(editor, "Is your digitizer FOUR (4) or more buttons, OR a PEN (1). [1]");
  if (buttons == "\r" || buttons == "1") editor.digitizer.oneButtonMode = true;
}

// Reads the lower reference point into `c`. Points on one level or one vertical with the upper
// one would give no scale on that axis: asked again. False when the wait was cancelled.
bool readLowerReferencePoint(Editor& editor, DigitizerCalibration& c) {
  Display& display = editor.platform.display;
  for (bool refused = false;; refused = true) {
    if (refused) blankRow(display, 14);
    if (!readReferencePoint(editor, 14, "Place mouse/pen on lower point and press the 0 button.",
                            c.lowerRawX, c.lowerRawY))
      return false;
    if (c.lowerRawX != c.upperRawX && c.lowerRawY != c.upperRawY) {
      if (refused) blankRow(display, 16);
      return true;
    }
    beep(editor, AttentionBeep);
    moveTextCursor(display, 16, 1);
    printText(display, "SAME RAW X OR Y AS THE UPPER POINT!  Choose a lower point WIDELY apart.",
              false);
  }
}

// The scale page: both reference points, their degrees and raw values. The new calibration
// replaces the old one only when it is complete; false when the set-up was given up.
bool calibrateDigitizer(Editor& editor, PortResult opened) {
  Display& display = editor.platform.display;
  clearScreen(display);
  printLines(display,
             {"", "NEXT YOU MUST ESTABLISH THE SCALE OF YOUR DIGITIZER.", "",
              "Both the HORZ and VERT scale are established by two points, the first near the",
              "top, the second near the bottom.  THese points must also be WIDELY separated",
              "both Vertically AND Horizontally.", "",
              "If the map is not exactly MERCATOR, use points within the area where you are",
              "working, not on the extreme corners.  IE:  choose points in the center of the",
              "upper left quadrant and the lower right quadrant. (or the opposite diagonal)", "",
              "To establish the upper reference point:"});
  DigitizerCalibration c = editor.digitizer.calibration;
  askDegrees(editor, "Enter lat ", c.upperLat);
  askDegrees(editor, "Enter long ", c.upperLon);
  if (!readReferencePoint(editor, 12, "Place mouse/pen on the upper point and press the 0 button.",
                          c.upperRawX, c.upperRawY)) {
    giveUpSetUp(editor, opened);
    return false;
  }
  printText(display, "NOW Establish the lower reference point:", true);
  askDegrees(editor, "Enter LAT ", c.lowerLat);
  askDegrees(editor, "Enter LONG ", c.lowerLon);
  if (!readLowerReferencePoint(editor, c)) {
    giveUpSetUp(editor, opened);
    return false;
  }
  c.lonPerCount = (static_cast<double>(c.upperLon) - c.lowerLon) /
                  (static_cast<double>(c.upperRawX) - c.lowerRawX);
  c.latPerCount = (static_cast<double>(c.upperLat) - c.lowerLat) /
                  (static_cast<double>(c.upperRawY) - c.lowerRawY);
  editor.digitizer.calibration = c;
  return true;
}

// The last page: how points are entered with the tablet.
void showDigitizerReadyPage(Editor& editor) {
  Display& display = editor.platform.display;
  moveTextCursor(display, 16, 1);
  printLines(display,
             {"", "***** YOU ARE NOW READY TO USE THE DIGITIZER TO ENTER POINTS INTO VELDOR  *****",
              "", "The digitizer works like the cursor and EDIT-ADD command.  Each point click",
              "adds a point to the current feature just as if you had hit EDIT-ADD.  The",
              "new point is added after the current MapPoint identified by the white circle. ", "",
              "With the digitizer, do NOT use the EDIT-NEW command which always begins at the",
              "current cursor location.  For the digitizer, use EDIT-BEGIN to BEGIN a new",
              "feature.  You will be asked to identify the name and color of the new feature.",
              "From then on, just move the digitizer mouse (or pen) to ADD new points.  ", "",
              "If your digitizer mouse has 4 buttons, use the first (left) button for ADDing ",
              "points, use the 4th (right) button to just move the cursor with no action.",
              "With point-pens or single button mice, press F1 and the next use of the Pen ",
              "will just move the cursor, NOT add a point.", "",
              "On a four button mouse, the 2nd will BEGIN a RED #4 line, and the 3rd will",
              "begin a gray color #7 line."});
  askKey(editor, "HIT");
}

}  // namespace

void setUpDigitizer(Editor& editor) {
  Display& display = editor.platform.display;
  clearScreen(display);
  printText(display, "", true);
  // While the MAPLIST borders are shown F4 changes their range instead of beginning a road.
  editor.state.screen.bordersShown = false;
  showSetUpIntroduction(display);
  // A port that cannot be opened at all is beyond repair: the handler abandons the command.
  const PortResult opened = askAndOpenTabletPort(editor);
  if (opened == PortResult::refused) return;
  editor.state.devices.digitizerOpen = true;
  if (!runEchoTest(editor, opened)) return;
  askButtonMode(editor);
  if (!calibrateDigitizer(editor, opened)) return;
  showDigitizerReadyPage(editor);
}
