#pragma once
// Numbers as text, as the map files and the screens write them: at most 7 significant digits,
// no trailing zeros or point, no 0 before the point (".5"), "-" for negatives, E-notation with a
// signed two-digit exponent from 1E7 on ("1.234568E+07") and for magnitudes so small that the
// plain form would need more than 7 digits after the point (".0000001" but "1.234E-05").
#include <string>
#include <string_view>

// Plain form: "76.16", "-.25", "125".
std::string numberText(float value);
// Padded form: a blank before a non-negative number, one blank after every number (" 12 ").
std::string paddedNumberText(float value);
// Screen form: a leading blank for non-negative values, none after (" 3000", "-97.25").
std::string signedNumberText(float value);

// Reads a number: blanks skipped, optional sign, digits with an optional point, optional
// exponent; stops at the first character that does not fit; no number gives 0.
// `consumed` (when given) receives the count of characters taken, blanks included.
double readNumber(std::string_view text, std::size_t* consumed = nullptr);
