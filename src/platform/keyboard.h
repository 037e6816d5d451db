#pragma once
// The keyboard: keys typed into the window and the steps of a key script, taken in that order
// of precedence (the script first), as the programs poll or wait for them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/key_codes.h"
#include "platform/key_script.h"

struct Platform;

// Headless, once the script has run out, serial input still arriving or being taken keeps a
// polling program going for at most this long before it ends with status 3.
constexpr double ScriptEndSerialSeconds = 5.0;
// With nothing due, a wait still ends after this long.
constexpr double IdleWakeSeconds = 1.0;
// A key that comes less than this long after a page that must be read was shown, or after the
// key dropped before it, is still typed ahead: the user had no time to read the page.
constexpr double TypeAheadSeconds = 0.5;
// In the key queue: the window was closed at this place. Never a key text (at most two
// characters): only a wait for a command turns it into the program's quit key.
constexpr std::string_view WindowCloseMark{"\0close", 6};

struct Keyboard {
  std::deque<std::string> queue;  // keys typed into the window, in arrival order
  KeyScript script;
  double waitUntil = 0;           // a <Wait:MS> in progress: no key before this steady time
  double scriptEndSeconds = 0;    // steady time when a poll first found the script used up
  std::size_t serialBytesSeen = 0;  // serial bytes buffered at the last such poll
  double serialGraceSeconds = ScriptEndSerialSeconds;  // how long serial input may keep it going
  std::uint64_t wakeUps = 0;      // returns from waitForInput: how often an idle program woke
  double idleWakeSeconds = IdleWakeSeconds;  // the longest wait when nothing is due
  double typeAheadUntil = 0;      // steady time before which a key is typed ahead and dropped
};

// Returns at once: a waiting key, or "". Drives the presenter (window events, redraw) and acts on
// script directives. Headless with the script exhausted, ends the program with status 3 unless
// serial input is still arriving or being taken (then "" for a while, so a program that polls
// the device as well as the keyboard works through what the device sent).
// A window close is no key here: it is dropped.
std::string pollKey(Platform& platform);
// pollKey for a program that waits for its next command: a window close queued before the next
// key is the program's quit key (Platform::windowCloseKey).
std::string pollCommandKey(Platform& platform);
// Sleeps until something may give a polling program work, and no longer: a window event, the
// end of a script's <Wait:MS>, a window redraw that is due, new bytes from an open serial device
// (what it sent before is taken into the port's buffer first). Returns at once when a key or a
// script step is waiting. With nothing due it still wakes after idleWakeSeconds.
void waitForInput(Platform& platform);
// Blocks until a key arrives (sleeping in waitForInput between polls) and returns it. Headless with the
// script exhausted, ends the program with status 3 at once.
std::string waitKey(Platform& platform);
// Outside a wait for a command a window close is no key: drops the closes queued so far, so that
// a look at the queue finds only keys.
void dropWindowCloses(Keyboard& keyboard);
// For a page that must be read before a key ends it (the converter's failure pages), in a window:
// takes in what the window has, drops the keys waiting in the queue and the script's keys before
// its next <Wait:MS> (all typed before the page appeared), and from then on every key that comes
// within TypeAheadSeconds of the page or of the key dropped before it. Headless nothing is
// dropped: a script goes on in its own order.
void dropTypeAhead(Platform& platform);
// waitKey after dropTypeAhead: the first key typed at the page.
std::string waitKeyAfterTypeAhead(Platform& platform);
// At the program's end: acts on the <Shot:> and <Text:> directives that come before the script's
// next key, which the program would have met had it asked for one more key (a script that ends
// in a picture after the last key gets it).
void finishKeyScript(Platform& platform);
