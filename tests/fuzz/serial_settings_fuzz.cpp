// Serial settings texts of any bytes against a reference of the settings form: the port, a colon,
// baud rate, parity, data and stop bits and the modem-line options, comma-separated, blanks
// around the text and its fields, any case. The parser takes exactly the texts of that form, with
// their values, and leaves the settings alone otherwise. The same bytes also choose a text of
// the form, which must be taken with the values it was made from.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "platform/serial_port.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "serial settings: %s: \"%s\"\n", what, text.c_str());
  std::abort();
}

constexpr int Bauds[] = {75, 110, 150, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr const char* Options[] = {"CS", "DS", "CD", "OP", "RB", "TB", "RS", "BIN", "ASC", "LF"};
constexpr int NumberedOptions = 6;  // the first six take a number of milliseconds

bool sameSettings(const SerialSettings& a, const SerialSettings& b) {
  return a.port == b.port && a.baud == b.baud && a.parity == b.parity && a.dataBits == b.dataBits &&
         a.stopBits == b.stopBits;
}

// Settings no text of the form gives, to see that a refused text leaves them as they were.
SerialSettings untouched() {
  SerialSettings settings;
  settings.port = 7;
  settings.baud = 3;
  settings.parity = '?';
  settings.dataBits = 0;
  settings.stopBits = 9;
  return settings;
}

// Whole numbers have at most seven digits (leading zeros allowed).
bool referenceReading(const std::string& text, SerialSettings& settings) {
  static const std::regex form(
      R"(^ *[Cc][Oo][Mm]([12]): *([0-9]{1,7}) *, *([NnEeOoMmSs]) *, *([0-9]{1,7}) *, *([0-9]{1,7}) *)"
      R"(((?:, *(?:(?:[Cc][Ss]|[Dd][Ss]|[Cc][Dd]|[Oo][Pp]|[Rr][Bb]|[Tt][Bb])(?:[0-9]{1,7})?|[Rr][Ss]|)"
      R"([Bb][Ii][Nn]|[Aa][Ss][Cc]|[Ll][Ff]) *)*)$)");
  std::smatch match;
  if (!std::regex_match(text, match, form)) return false;
  settings.port = match[1].str()[0] - '0';
  settings.baud = std::stoi(match[2].str());
  settings.parity = static_cast<char>(std::toupper(static_cast<unsigned char>(match[3].str()[0])));
  settings.dataBits = std::stoi(match[4].str());
  settings.stopBits = std::stoi(match[5].str());
  bool knownBaud = false;
  for (int baud : Bauds) knownBaud = knownBaud || baud == settings.baud;
  return knownBaud && settings.dataBits >= 5 && settings.dataBits <= 8 && settings.stopBits >= 1 &&
         settings.stopBits <= 2;
}

// Bytes taken one at a time to choose the parts of a text of the form.
struct Choices {
  std::string_view bytes;
  unsigned next(unsigned count) {
    if (bytes.empty()) return 0;
    const unsigned value = static_cast<unsigned char>(bytes.front()) % count;
    bytes.remove_prefix(1);
    return value;
  }
};

std::string cased(std::string text, Choices& choices) {
  for (char& c : text)
    if (choices.next(2) == 1) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string blanks(Choices& choices) { return std::string(choices.next(3), ' '); }

std::string number(int value, Choices& choices) {
  std::string text = std::to_string(value);
  const unsigned zeros = choices.next(3);
  if (text.size() + zeros <= 7) text.insert(0, zeros, '0');
  return text;
}

void checkMadeText(std::string_view bytes) {
  Choices choices{bytes};
  SerialSettings wanted;
  wanted.port = 1 + static_cast<int>(choices.next(2));
  wanted.baud = Bauds[choices.next(sizeof Bauds / sizeof Bauds[0])];
  wanted.parity = "NEOMS"[choices.next(5)];
  wanted.dataBits = 5 + static_cast<int>(choices.next(4));
  wanted.stopBits = 1 + static_cast<int>(choices.next(2));
  std::string text = blanks(choices) + cased("COM", choices) + char('0' + wanted.port) + ":" +
                     blanks(choices) + number(wanted.baud, choices) + blanks(choices) + "," +
                     cased(std::string(1, wanted.parity), choices) + "," + blanks(choices) +
                     number(wanted.dataBits, choices) + "," + number(wanted.stopBits, choices);
  for (unsigned options = choices.next(5); options > 0; --options) {
    const unsigned option = choices.next(sizeof Options / sizeof Options[0]);
    text += "," + blanks(choices) + cased(Options[option], choices);
    if (option < NumberedOptions && choices.next(2) == 1) text += number(static_cast<int>(choices.next(256)), choices);
    text += blanks(choices);
  }
  SerialSettings read = untouched();
  if (!parseSerialSettings(text, read)) fail("a text of the form refused", text);
  if (!sameSettings(read, wanted)) fail("a text of the form read with other values", text);
}

}  // namespace

// Longer texts gain nothing, and the regular expression recurses per character.
constexpr std::size_t MaxTextLength = 200;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > MaxTextLength) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  SerialSettings expected = untouched();
  const bool valid = referenceReading(text, expected);
  SerialSettings read = untouched();
  const bool taken = parseSerialSettings(text, read);
  if (taken != valid) fail(taken ? "taken but not of the form" : "of the form but refused", text);
  if (taken ? !sameSettings(read, expected) : !sameSettings(read, untouched()))
    fail(taken ? "read with other values" : "refused but the settings changed", text);
  checkMadeText(text);
  return 0;
}
