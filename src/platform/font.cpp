// Placeholder definitions; replaced by the real ones.
#include "platform/font.h"
#include <type_traits>

const std::array<std::uint8_t, 8>& glyphFor(std::uint8_t) { static std::remove_cvref_t<const std::array<std::uint8_t, 8>&> value{}; return value; }
