#pragma once
// Typed and stored text (UTF-8) to the code page 437 bytes the display and the programs use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Decodes the UTF-8 character at `position` and moves past it; false (position unchanged) when
// the bytes there are not valid UTF-8.
bool nextUtf8Character(std::string_view text, std::size_t& position, char32_t& character);
std::string encodeUtf8(char32_t character);
// The code page 437 byte for a character: ASCII as is, others through the code page's upper
// half; -1 when the code page has no such character.
int cp437ByteForCharacter(char32_t character);
// UTF-8 text to code page 437 bytes, `replacement` for what the code page cannot show.
std::string utf8ToCp437(std::string_view text, char replacement);
// Code page 437 byte -> UTF-8 text of that character (NUL as a blank).
std::string cp437ToUtf8(std::uint8_t byte);
