#pragma once
// A presenter someone watches that brings no events: a window nobody types into.
#include <limits>

#include "platform/presenter.h"

inline constexpr PresenterBackend KeylessWindow{
    .watched = true,
    .open = [](Platform&) { return true; },
    .close = [](Platform&) {},
    .pump = [](Platform&) {},
    .redrawDue = [](const Platform&) { return std::numeric_limits<double>::infinity(); },
    .wait = [](Platform&, double, int) {},
    .stopWatchingSerial = [](Platform&) {}};
