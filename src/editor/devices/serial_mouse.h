#pragma once
// The Microsoft serial mouse: its set-up, and the poor-man's-mouse mode in which it is slid over
// a paper chart after a calibration against two latitude and two longitude marks.
#include <string>
#include <string_view>

#include "editor/core/editor.h"

// The settings text for the answer "1" or "2" to the mouse's port question.
std::string mouseSettingsText(std::string_view portAnswer);

// One mouse report from the port (three bytes; the loop calls it when more than 2 wait): moves
// the cursor by the mouse's counts times the scales; the left button gives the key Alt-A, the
// right button (or both) Enter. A byte that does not start a report is dropped.
void readMousePacket(Editor& editor);

// FILES OpenDgtzrCom: the poor-man's mouse ("P") or the digitizer (any other answer).
void setUpPointingDevice(Editor& editor);
// F9: asks for the mouse's port and opens it; the mouse then moves the cursor one screen pixel
// per count at the zoom of this moment.
void setUpSerialMouse(Editor& editor);
