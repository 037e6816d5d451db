// Key texts and the PC keyboard's extended codes.
#include "platform/key_codes.h"

#include <array>
#include <cctype>

namespace {

// The PC keyboard's letter rows and the scan code of each row's first key; Alt with a letter
// gives that scan code as the extended code.
struct LetterRow {
  std::string_view letters;
  int firstCode;
};
constexpr std::array<LetterRow, 3> LetterRows{{{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30},
                                               {"ZXCVBNM", 44}}};

}  // namespace

std::string extendedKey(int code) {
  std::string key(2, '\0');
  key[1] = static_cast<char>(code);
  return key;
}

bool isExtendedKey(std::string_view key, int code) {
  return key.size() == 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == code;
}

int altLetterCode(char letter) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const LetterRow& row : LetterRows) {
    const std::size_t at = row.letters.find(upper);
    if (at != std::string_view::npos) return row.firstCode + static_cast<int>(at);
  }
  return -1;
}
