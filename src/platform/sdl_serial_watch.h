#pragma once
// Watches the serial port's descriptor while the window waits for its events. SDL cannot wait on a
// descriptor, so a small thread polls it and pushes an SDL user event when it becomes readable.
// Armed before each wait, the thread fires once and then rests until it is armed again, so bytes
// nobody reads yet cannot make it spin.
#include <condition_variable>
#include <mutex>
#include <thread>

struct SerialWatch {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;  // armed or stopping was set
  int fd = -1;                      // the descriptor watched, fixed while the thread runs
  int wakeFd = -1;                  // an eventfd that interrupts the thread's poll to stop it
  bool armed = false;
  bool stopping = false;
};

// Arms the watch on `fd` for the next wait, starting the thread on first use (on another
// descriptor than before it starts afresh). False when no thread can be started: the caller then
// cannot rely on the descriptor ending its wait.
bool armSerialWatch(SerialWatch& watch, int fd);
// Stops and joins the thread; before the descriptor closes or the window's events go away.
void stopSerialWatch(SerialWatch& watch);
