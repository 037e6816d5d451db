#pragma once
// The text helpers that every reader of typed answers and of file lines shares.
#include <string>
#include <string_view>
#include <vector>

// The text without the blanks (spaces) at its ends; only the leading ones for trimLeadingBlanks.
std::string_view trimBlanks(std::string_view text);
std::string_view trimLeadingBlanks(std::string_view text);
// The fields between commas, empty ones included: "a,,b" gives three fields, "" one empty one.
std::vector<std::string_view> splitAtCommas(std::string_view text);
// a..z turned upper case; every other character stays as it is.
void upperCase(std::string& text);
std::string upperCased(std::string_view text);
