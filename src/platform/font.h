#pragma once
// The 8 x 8 text font: one byte per pixel row, top row first, the leftmost pixel in the top bit.
// Covers printable ASCII and the code page 437 box-drawing characters; other codes draw blank.
#include <array>
#include <cstdint>

const std::array<std::uint8_t, 8>& glyphFor(std::uint8_t code);
