// The command line through CLI11: one table of options gives both the parser and --help.
#include "platform/platform_options.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/png_writer.h"

namespace {

// Printed by --version after the program name.
constexpr const char* ProgramVersion = "2.3";

// The text after the option list in --help.
constexpr const char* HelpFooter =
    "Without a display (no DISPLAY or WAYLAND_DISPLAY), --headless is implied when a key\n"
    "script is given.\n"
    "\n"
    "Key scripts: every character is one key; a line break is Enter; <NAME> is a special key\n"
    "(<Enter> <CtrlEnter> <Esc> <Bksp> <Tab> <Space> <Lt> <F1>..<F10> <S-F1> <C-F1> <A-F1>\n"
    "<A-A>..<A-Z> <C-A>..<C-Z> <Home> <Up> <PgUp> <Left> <Right> <End> <Down> <PgDn> <Ins>\n"
    "<Del> <C-Left> <C-Right> <C-End> <C-PgDn> <C-Home> <C-PgUp>) or a directive: <Shot:PATH>\n"
    "writes the visible page as a PNG, <Text:PATH> its text cells as UTF-8, <Wait:MS> delivers\n"
    "no key for MS milliseconds.\n"
    "\n"
    "Exit status: 0 ended normally, 1 a failure ended it, 2 bad options or an unreadable key\n"
    "script, 3 the key script ran out while the program waited for a key (headless).";

// Selects how addOptions registers a row: a flag takes no value, a text goes unchanged into a
// string option, while scale and drive values are checked for form and then converted.
enum class OptionKind { flag, text, scale, drive };

// One row per option: its name, the word for its value in --help, and what it does.
struct OptionRow {
  const char* name;
  OptionKind kind;
  // Empty for flags; addOptions passes it to CLI11 as the type name.
  const char* valueName;
  const char* meaning;
};
// A new row needs more than its entry here: addOptions binds every flag other than --headless to
// `silent`, and textTarget picks the string that a text row fills.
constexpr std::array<OptionRow, 8> OptionTable{{
    {"--headless", OptionKind::flag, "", "no window and no sound; everything is drawn into memory"},
    {"--keys", OptionKind::text, "FILE",
     "take the key strokes from FILE, a key script ('-' = standard input);\n"
     "headless without --keys, the script is read from standard input"},
    {"--screenshot", OptionKind::text, "FILE",
     "when the program ends, for whatever reason, write the visible page\nas a PNG"},
    {"--drive", OptionKind::drive, "X=DIR",
     "DOS drive X (A-Z) means directory DIR; repeatable. Default: every\n"
     "drive is the directory the program was started in"},
    {"--com1", OptionKind::text, "DEV", "the serial device behind COM1 (default /dev/ttyS0)"},
    {"--com2", OptionKind::text, "DEV", "the serial device behind COM2 (default /dev/ttyS1)"},
    {"--scale", OptionKind::scale, "N",
     "window size N x 640 by N x 480, N may have decimals (1.5); default:\n"
     "the largest 4:3 window that fits 90 % of the screen. A window that\n"
     "cannot fit is shrunk to fit, with a note"},
    {"--silent", OptionKind::flag, "", "no sound (tones are still recorded)"},
}};

// A name without a line of its own ends up in com2, so a new text option must be added above the
// last return.
std::string* textTarget(PlatformOptions& options, std::string_view name) {
  if (name == "--keys") return &options.keysFile;
  if (name == "--screenshot") return &options.screenshotFile;
  if (name == "--com1") return &options.com1;
  return &options.com2;
}

// A plain decimal number ("2", "1.5", ".75"): no sign, exponent or other spelling.
bool readScale(const std::string& text, double& scale) {
  // At most eight characters, so "1.234567" passes and "1.2345678" does not. A lone "." has to be
  // refused here because it would pass the two tests that follow.
  if (text.empty() || text.size() > 8 || text == ".") return false;
  if (text.find_first_not_of("0123456789.") != std::string::npos) return false;
  // The first and last point are the same position when there is one, and both npos when there is
  // none; "1.2.3" gives 1 and 3 and is refused.
  if (text.find('.') != text.rfind('.')) return false;
  scale = std::strtod(text.c_str(), nullptr);
  // `scale` has been overwritten even when the range test fails, so a caller may use it only after
  // true.
  return scale >= MinimumScale && scale <= MaximumScale;
}

// The parser for one run; `failure` receives the message of a value that a check refused.
void addOptions(CLI::App& app, PlatformOptions& options, std::string& failure) {
  // The callbacks and checks registered here keep references to `options` and `failure`, so both
  // must outlive the parse.
  for (const OptionRow& row : OptionTable) {
    const std::string name = row.name;
    CLI::Option* option = nullptr;
    // CLI11 takes a non-empty string from a check as a refusal. The copy kept in `failure` lets
    // readPlatformOptions print this wording instead of the library's.
    const auto refuse = [&failure](std::string message) {
      failure = std::move(message);
      return failure;
    };
    switch (row.kind) {
      case OptionKind::flag:
        option = app.add_flag(name, name == "--headless" ? options.headless : options.silent,
                              row.meaning);
        // Makes CLI11 reject a value such as "--headless=yes"; messageFor then reports it as an
        // unknown option.
        option->disable_flag_override();
        break;
      case OptionKind::text:
        option = app.add_option(name, *textTarget(options, name), row.meaning);
        option->check([name, refuse](const std::string& value) {
          return value.empty() ? refuse(name + " needs a non-empty value") : std::string();
        });
        break;
      case OptionKind::scale:
        option = app.add_option_function<std::string>(
            name,
            [&options](const std::string& value) {
              // The result can be ignored because the check below has accepted the value before
              // this callback runs.
              readScale(value, options.scale);
              // Tells makePlatform not to fit the window to the screen, even if the number given
              // equals the default.
              options.scaleGiven = true;
            },
            row.meaning);
        option->check([refuse](const std::string& value) {
          double scale = 0;
          if (readScale(value, scale)) return std::string();
          char limits[64];
          std::snprintf(limits, sizeof limits, "%g to %g", MinimumScale, MaximumScale);
          return refuse("--scale wants a number from " + std::string(limits) + ", not '" + value +
                        "'");
        });
        break;
      case OptionKind::drive:
        option = app.add_option_function<std::vector<std::string>>(
            name,
            [&options](const std::vector<std::string>& values) {
              for (const std::string& value : values) {
                // The cast to unsigned char is needed because toupper is undefined for negative
                // values, which a plain char can hold.
                const char letter =
                    static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
                // "c=/maps" becomes the pair 'C' and "/maps". The indexing relies on the check
                // below, which guarantees at least three characters.
                options.drives.emplace_back(letter, value.substr(2));
              }
            },
            row.meaning);
        option->check([refuse](const std::string& value) {
          // The length test comes first because it guards both indexes; the shortest value
          // accepted is of the form "C=.". Whether the directory exists is tested later, in
          // makePlatform.
          const bool good = value.size() >= 3 &&
                            std::isalpha(static_cast<unsigned char>(value[0])) && value[1] == '=';
          return good ? std::string()
                      : refuse("--drive wants X=DIR with a drive letter A-Z, not '" + value + "'");
        });
        break;
    }
    option->type_name(row.valueName);
  }
}

int badOption(std::string_view programName, const std::string& message) {
  const std::string name(programName);
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), message.c_str(), name.c_str());
  return 2;
}

// The argument as given that sets a value to the flag `name` ("--headless=yes").
std::string flagArgument(int argc, char** argv, const std::string& name) {
  // CLI11 may name the flag with or without its dashes, so "headless" and "--headless" both give
  // "--headless=" to search for.
  const std::string joined = (name.starts_with("-") ? name : "--" + name) + "=";
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument.starts_with(joined)) return std::string(argument);
  }
  // With no matching argument the message shows just the name and the equals sign.
  return joined;
}

// What CLI11 reports, in the programs' own words.
std::string messageFor(const CLI::ParseError& error, int argc, char** argv) {
  const std::string said = error.what();
  // The library's text begins with the option's name, which ends at the first colon or space; a
  // text with neither is taken whole.
  const std::string name = said.substr(0, said.find_first_of(": "));
  // Must come before the type test below: CLI11 reports a flag override as an ArgumentMismatch
  // too, and the user would be told that the flag needs a value.
  if (said.find("flag override") != std::string::npos) {
    return "unknown option '" + flagArgument(argc, argv, name) + "'";
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    return name + (name == "--drive" ? " needs a value X=DIR" : " needs a value");
  }
  return said;
}

// Returns -1 when the program should go on, 0 after help or version, and 2 after a bad option.
int readPlatformOptions(int argc, char** argv, std::string_view programName,
                        std::string_view description, PlatformOptions& options) {
  options.programName = std::string(programName);
  CLI::App app{std::string(description), options.programName};
  app.set_version_flag("--version", options.programName + " " + ProgramVersion,
                       "show the version and end")
      ->disable_flag_override();
  app.set_help_flag("--help", "show this help and end")->disable_flag_override();
  app.footer(HelpFooter);
  // Unknown arguments are collected rather than thrown, so that they can be reported below in the
  // programs' own words.
  app.allow_extras();
  app.get_formatter()->column_width(24);
  std::string failure;
  addOptions(app, options, failure);
  // The caller sets takesMapName before parsing; without it a positional argument is left over and
  // refused as unexpected.
  if (options.takesMapName) {
    app.add_option("MAP", options.mapName,
                   "a map to load first: answers the first load question as if typed\n"
                   "there (DEMO.MAP, a DOS name such as C:\\MAPS\\BALT, or a host path)")
        ->type_name("");
  }
  // CallForHelp and CallForVersion derive from ParseError, so their handlers must stand before the
  // general one or --help would end as a bad option.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    return 0;
  } catch (const CLI::CallForVersion& version) {
    std::printf("%s\n", version.what());
    return 0;
  } catch (const CLI::ParseError& error) {
    // `failure` is filled only by a check that refused a value; for other errors the message is
    // made from what CLI11 says.
    return badOption(programName, failure.empty() ? messageFor(error, argc, argv) : failure);
  }
  const std::vector<std::string> extras = app.remaining();
  if (!extras.empty()) {
    // Only the first leftover argument is named, even if there are several.
    const std::string& extra = extras.front();
    return badOption(programName, extra.starts_with("-")
                                      ? "unknown option '" + extra + "'"
                                      : "unexpected argument '" + extra + "'");
  }
  return -1;
}

// The value of the last well-formed --screenshot among the arguments, so that a command line
// with a bad option still gets its screenshot.
std::string screenshotArgument(int argc, char** argv) {
  // Scans the raw arguments because a failed parse may not have filled options.screenshotFile. For
  // "--screenshot a.png --screenshot=b.png" the result is "b.png"; a final "--screenshot" with
  // nothing after it is passed over.
  constexpr std::string_view Joined = "--screenshot=";
  std::string path;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--screenshot" && index + 1 < argc) {
      // Steps over the value as well, so it is not examined as an option itself.
      path = argv[++index];
    } else if (argument.starts_with(Joined)) {
      path = std::string(argument.substr(Joined.size()));
    }
  }
  return path;
}

}  // namespace

int parsePlatformOptions(int argc, char** argv, std::string_view programName,
                         std::string_view description, PlatformOptions& options) {
  const int status = readPlatformOptions(argc, argv, programName, description, options);
  // Any status from 0 up means the program ends without running, so its screenshot is requested
  // here, after --help and --version too. With -1 that is left to makePlatform and runProgram.
  if (status >= 0) {
    writeStartPageScreenshot(std::string(programName), screenshotArgument(argc, argv));
  }
  return status;
}
