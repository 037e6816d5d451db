// The headless presenter: the page lives on in memory only (for key-script directives,
// screenshots and tests), no window events come, and a wait sleeps out its time unless the serial
// device sends first.
#include <poll.h>

#include <cmath>
#include <limits>

#include "platform/presenter.h"

namespace {

bool openNothing(Platform&) { return true; }
void nothing(Platform&) {}
double noRedraw(const Platform&) { return std::numeric_limits<double>::infinity(); }

void sleepOrSerial(Platform&, double seconds, int serialFd) {
  pollfd watch{serialFd, POLLIN, 0};  // a negative descriptor is not watched: a plain sleep
  poll(&watch, 1, static_cast<int>(std::ceil(seconds * 1000)));
}

}  // namespace

const PresenterBackend HeadlessPresenter{.watched = false,
                                         .open = openNothing,
                                         .close = nothing,
                                         .pump = nothing,
                                         .redrawDue = noRedraw,
                                         .wait = sleepOrSerial,
                                         .stopWatchingSerial = nothing};
