// Placeholder definitions; replaced by the real ones.
#include "platform/png_writer.h"
#include <type_traits>

bool writeVisiblePagePng(const Display&, const std::string&) { return false; }
