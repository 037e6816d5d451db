// Polling and waiting for keys: window keys, key-script steps and their directives.
#include "platform/keyboard.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "platform/platform.h"
#include "platform/png_writer.h"

namespace {

void actOnDirective(Platform& platform, const ScriptStep& step) {
  if (step.kind == ScriptStep::Kind::shot) {
    if (!writeVisiblePagePng(platform.display, step.argument))
      std::cerr << "key script: cannot write the screenshot " << step.argument << "\n";
  } else if (step.kind == ScriptStep::Kind::text) {
    std::ofstream out(step.argument, std::ios::binary | std::ios::trunc);
    out << visibleText(platform.display);
    out.close();
    if (!out) std::cerr << "key script: cannot write the text dump " << step.argument << "\n";
  } else if (step.kind == ScriptStep::Kind::wait) {
    platform.keyboard.waitUntil =
        steadySeconds(platform) + std::atol(step.argument.c_str()) / 1000.0;
  }
}

// Headless after the script: true while the serial port shows input that a polling program is
// still working through (bytes waiting at the device, or the buffer changed since the last look),
// within the grace time after the script's end.
bool serialInputMoving(Platform& platform) {
  const SerialPort& port = platform.serial;
  Keyboard& keyboard = platform.keyboard;
  if (port.fd < 0) return false;
  const double now = steadySeconds(platform);
  if (keyboard.scriptEndSeconds == 0) {
    keyboard.scriptEndSeconds = now;
    keyboard.serialBytesSeen = port.buffer.size();
  } else if (now - keyboard.scriptEndSeconds > keyboard.serialGraceSeconds) {
    return false;
  }
  bool moving = port.buffer.size() != keyboard.serialBytesSeen;
  keyboard.serialBytesSeen = port.buffer.size();
  pollfd watch{port.fd, POLLIN, 0};
  if (poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) &&
      !(watch.revents & (POLLHUP | POLLERR | POLLNVAL)))
    moving = true;
  return moving;
}

// Takes the next script step or queued key into `key`: "" for a script's <Wait:MS> or a mouse
// step that gives no key. A window close queued before the next key is `closeKey` (empty: no key,
// passed over). False when there is nothing to take.
bool takeNextStep(Platform& platform, const std::string& closeKey, std::string& key) {
  Keyboard& keyboard = platform.keyboard;
  KeyScript& script = keyboard.script;
  while (script.next < script.steps.size()) {
    const ScriptStep& step = script.steps[script.next++];
    keyboard.scriptEndSeconds = 0;  // steps added to a used-up script start its end afresh
    if (step.kind == ScriptStep::Kind::key) {
      key = step.key;
      return true;
    }
    if (step.kind == ScriptStep::Kind::mouse) {
      key = takeInHostMouse(platform, step.mouse);
      return true;
    }
    actOnDirective(platform, step);
    if (step.kind == ScriptStep::Kind::wait) {
      key.clear();
      return true;
    }
  }
  while (!keyboard.queue.empty()) {
    key = std::move(keyboard.queue.front());
    keyboard.queue.pop_front();
    if (key != WindowCloseMark) return true;
    if (!closeKey.empty()) {
      key = closeKey;
      return true;
    }
  }
  return false;
}

// The next key, or "". `polling`: the caller also polls the serial port, so serial input still
// on its way keeps a headless run going after the script.
std::string nextKey(Platform& platform, bool polling, const std::string& closeKey = "") {
  // Host mouse events last until the program asks again: only its main loop takes them.
  platform.hostMouse.events.clear();
  pumpWindow(platform);
  Keyboard& keyboard = platform.keyboard;
  if (keyboard.waitUntil > 0) {
    if (steadySeconds(platform) < keyboard.waitUntil) return "";
    keyboard.waitUntil = 0;
  }
  std::string key;
  while (takeNextStep(platform, closeKey, key)) {
    const double now = steadySeconds(platform);
    if (key.empty() || now >= keyboard.typeAheadUntil) return key;
    keyboard.typeAheadUntil = now + TypeAheadSeconds;  // typed ahead: dropped
  }
  // Headless nobody can type: once the script is used up the program would wait for ever.
  if (!someoneWatches(platform)) {
    if (polling && serialInputMoving(platform)) return "";
    throw ProgramExit{3};
  }
  return "";
}

}  // namespace

std::string pollKey(Platform& platform) { return nextKey(platform, true); }

std::string pollCommandKey(Platform& platform) {
  return nextKey(platform, true, platform.windowCloseKey);
}

void dropWindowCloses(Keyboard& keyboard) {
  std::erase(keyboard.queue, std::string(WindowCloseMark));
}

void dropTypeAhead(Platform& platform) {
  if (!someoneWatches(platform)) return;
  pumpWindow(platform);
  Keyboard& keyboard = platform.keyboard;
  keyboard.queue.clear();
  KeyScript& script = keyboard.script;
  const auto typed = [](const ScriptStep& step) {
    return step.kind == ScriptStep::Kind::key || step.kind == ScriptStep::Kind::mouse;
  };
  const auto wait = [](const ScriptStep& step) { return step.kind == ScriptStep::Kind::wait; };
  const auto begin = script.steps.begin() + static_cast<std::ptrdiff_t>(script.next);
  const auto end = std::find_if(begin, script.steps.end(), wait);
  script.steps.erase(std::remove_if(begin, end, typed), end);
  keyboard.typeAheadUntil = steadySeconds(platform) + TypeAheadSeconds;
}

std::string waitKeyAfterTypeAhead(Platform& platform) {
  dropTypeAhead(platform);
  return waitKey(platform);
}

void waitForInput(Platform& platform) {
  Keyboard& keyboard = platform.keyboard;
  ++keyboard.wakeUps;
  if (!keyboard.queue.empty()) return;
  const double now = steadySeconds(platform);
  const bool scriptWaits = keyboard.waitUntil > 0 && now < keyboard.waitUntil;
  if (!scriptWaits && keyboard.script.next < keyboard.script.steps.size()) return;
  double seconds = keyboard.idleWakeSeconds;
  if (scriptWaits) seconds = std::min(seconds, keyboard.waitUntil - now);
  // A serial device: what it has sent goes into the buffer first, so that the wait ends only on
  // new bytes (part of a report already there waits for the rest). A descriptor that stays
  // readable cannot be waited on; then the wait is one slice, as the program polls the port.
  int serialFd = -1;
  if (platform.serial.fd >= 0) {
    if (drainSerialForWait(platform)) {
      serialFd = platform.serial.fd;
    } else {
      seconds = std::min(seconds, SerialPollSliceSeconds);
    }
  }
  if (!someoneWatches(platform)) {
    // Headless nothing else comes: sleep out the script's wait or until the device sends. After
    // the script, serial input keeps a polling run going only while it moves: look every slice.
    if (!scriptWaits && platform.serial.fd < 0) return;
    if (!scriptWaits) seconds = std::min(seconds, SerialPollSliceSeconds);
  }
  // An audio device that has played out is let go of, so its thread sleeps too.
  seconds = std::min(seconds, releaseIdleAudio(platform) - now);
  const double redraw = windowRedrawDue(platform) - monotonicSeconds();
  waitForWindowEvent(platform, std::clamp(redraw, 0.0, seconds), serialFd);
}

std::string waitKey(Platform& platform) {
  for (;;) {
    std::string key = nextKey(platform, false);
    if (!key.empty()) return key;
    waitForInput(platform);
  }
}

void finishKeyScript(Platform& platform) {
  KeyScript& script = platform.keyboard.script;
  while (script.next < script.steps.size()) {
    const ScriptStep& step = script.steps[script.next];
    if (step.kind == ScriptStep::Kind::key) return;
    ++script.next;
    if (step.kind != ScriptStep::Kind::wait) actOnDirective(platform, step);
  }
}

