#pragma once
// The wait of a program with a serial device open (a pipe plays the device), headless or in a
// window: only new bytes end it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"

// A byte that came before the wait (the start of a report) is taken into the buffer and does not
// wake the wait again; a byte that comes during the wait ends it long before the idle wake-up.
// The caller has made the wait last: a window, or a script's wait in progress.
inline void expectOnlyNewSerialBytesEndTheWait(Platform& platform) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  platform.serial.fd = ends[0];
  ASSERT_EQ(write(ends[1], "\xC0", 1), 1);
  Keyboard& keyboard = platform.keyboard;
  keyboard.idleWakeSeconds = 0.25;
  const std::uint64_t before = keyboard.wakeUps;
  const double start = monotonicSeconds();
  while (monotonicSeconds() - start < 0.5) {
    EXPECT_EQ(pollKey(platform), "");  // takes the window's events, as a program's turn does
    waitForInput(platform);
  }
  EXPECT_LE(keyboard.wakeUps - before, 4u) << "woken by the byte that came before";
  EXPECT_EQ(platform.serial.buffer.size(), 1u);

  keyboard.idleWakeSeconds = 60;
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(write(ends[1], "\x80", 1), 1);
  });
  EXPECT_EQ(pollKey(platform), "");
  const double waitStart = monotonicSeconds();
  waitForInput(platform);
  const double waited = monotonicSeconds() - waitStart;
  later.join();
  EXPECT_LT(waited, 30.0) << "not woken by the byte that came during the wait";
  EXPECT_EQ(pendingBytes(platform), 2);
  closeSerial(platform);  // stops any thread that watched the descriptor
  close(ends[1]);
}
