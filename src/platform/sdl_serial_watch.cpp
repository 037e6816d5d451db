/*
 * Runs one background thread that sleeps on a condition variable until armed, then blocks in poll,
 * and turns activity on the port into an SDL user event. The flags change under the mutex once the
 * thread runs; the descriptors are read without it, so they change only while no thread runs.
 * Stopping must reach the thread in either sleep, hence both a notify and an eventfd write.
 */
#include "platform/sdl_serial_watch.h"

#include <SDL2/SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace {

void watchDescriptor(SerialWatch& watch) {
  for (;;) {
    {
      std::unique_lock lock(watch.mutex);
      watch.changed.wait(lock, [&watch] { return watch.armed || watch.stopping; });
      if (watch.stopping) return;
    }
    std::array<pollfd, 2> watched{{{watch.fd, POLLIN, 0}, {watch.wakeFd, POLLIN, 0}}};
    const int ready = poll(watched.data(), watched.size(), -1);
    if (ready < 0 && errno == EINTR) continue;
    if (watched[1].revents) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t taken = read(watch.wakeFd, &count, sizeof count);
      continue;  // the flag says why
    }
    // Readable, hung up, or poll failed: wake the waiting program once, which looks for itself.
    {
      std::lock_guard lock(watch.mutex);
      // Cleared before the event is pushed: the other way round, a re-arm made in answer to the
      // event could be wiped out.
      watch.armed = false;
    }
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  }
}

}  // namespace

bool armSerialWatch(SerialWatch& watch, int fd) {
  if (watch.thread.joinable() && watch.fd != fd) stopSerialWatch(watch);
  if (!watch.thread.joinable()) {
    watch.wakeFd = eventfd(0, EFD_CLOEXEC);
    if (watch.wakeFd < 0) return false;
    watch.fd = fd;
    watch.armed = false;
    watch.stopping = false;
    try {
      watch.thread = std::thread(watchDescriptor, std::ref(watch));
    } catch (const std::system_error&) {
      ::close(watch.wakeFd);
      watch.wakeFd = -1;
      return false;
    }
  }
  {
    std::lock_guard lock(watch.mutex);
    watch.armed = true;
  }
  watch.changed.notify_one();
  return true;
}

void stopSerialWatch(SerialWatch& watch) {
  if (!watch.thread.joinable()) return;
  {
    std::lock_guard lock(watch.mutex);
    watch.stopping = true;
  }
  watch.changed.notify_one();
  const std::uint64_t one = 1;
  // The eventfd keeps its count, so a poll entered only after this write still returns at once.
  [[maybe_unused]] const ssize_t given = write(watch.wakeFd, &one, sizeof one);
  watch.thread.join();
  ::close(watch.wakeFd);
  watch.wakeFd = -1;
  watch.fd = -1;
}
