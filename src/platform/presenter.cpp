/*
 * Passes the window calls on through the function record that `platform.presenter.backend` points
 * to, so callers need not know which presenter runs; the pointer and the record's entries must be
 * set before the first call.
 */
#include "platform/presenter.h"

#include "platform/platform.h"

bool openWindow(Platform& platform) { return platform.presenter.backend->open(platform); }

void closeWindow(Platform& platform) { platform.presenter.backend->close(platform); }

void pumpWindow(Platform& platform) { platform.presenter.backend->pump(platform); }

double windowRedrawDue(const Platform& platform) {
  return platform.presenter.backend->redrawDue(platform);
}

void waitForWindowEvent(Platform& platform, double seconds, int serialFd) {
  platform.presenter.backend->wait(platform, seconds, serialFd);
}

void stopWatchingSerial(Platform& platform) {
  platform.presenter.backend->stopWatchingSerial(platform);
}
