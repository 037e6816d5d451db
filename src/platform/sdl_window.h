#pragma once
// What the window programs give makePlatform: the SDL2 window presenter and the audio queue.
#include "platform/platform.h"
#include "platform/sdl_presenter.h"
#include "platform/sdl_tone.h"

inline constexpr WindowBackends SdlWindowBackends{&WindowPresenter, &AudioQueueTone};
