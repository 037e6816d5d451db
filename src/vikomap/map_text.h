#pragma once
// Texts between GIS data (UTF-8) and a map file (code page 437, the characters the editor shows).
#include <string>
#include <string_view>

// UTF-8 text as a map file holds it: each character as its code page 437 byte, or spelt with the
// nearest letters where the code page has none ("ã" as "a", "Œ" as "OE"), "?" for the rest;
// bytes that are not UTF-8 taken as Latin-1. Control characters (line ends, byte 26, which ends
// a map file) become blanks, commas too when `noCommas`; cut to the characters a line entry of
// the editor takes, which are bytes by then, so that no character is split.
std::string mapText(std::string_view utf8, bool noCommas);

// A map file's text (code page 437 bytes) as UTF-8: mapText gives it back unchanged.
std::string gisText(std::string_view mapBytes);
