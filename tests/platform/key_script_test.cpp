// The key-script reader: every key name, directive and line break, and the scripts it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace {

using ::testing::HasSubstr;

// Shorthand for the tables below. An extended key is a string of two characters, a NUL and then
// the code, so ext(72) is NUL followed by "H".
std::string ext(int code) { return extendedKey(code); }

// Takes the key of every step, whatever its kind, so comparing the result also catches a missing,
// extra or misplaced step.
std::vector<std::string> keysOf(const KeyScript& script) {
  std::vector<std::string> keys;
  for (const ScriptStep& step : script.steps) keys.push_back(step.key);
  return keys;
}

struct KeyCase {
  const char* name;
  const char* script;
  std::vector<std::string> keys;
};

// Function key codes run in blocks of ten: plain from 59, Shift from 84, Ctrl from 94, Alt from
// 104, so Ctrl+F10 is 94 + 9 = 103. Alt letters follow the key's place on the keyboard, Q to P
// being 16 to 25, while Ctrl letters follow the alphabet: Y is the 25th letter, 0x19.
TEST(KeyScript, EveryKeyToken) {
  const KeyCase cases[] = {
      {"plain characters", "aZ9 ,", {"a", "Z", "9", " ", ","}},
      {"LF is Enter", "a\nb", {"a", "\r", "b"}},
      {"CR LF is one Enter", "a\r\nb\r\n", {"a", "\r", "b", "\r"}},
      {"ordinary named keys", "<Enter><CtrlEnter><Esc><Bksp><Tab><Space><Lt>",
       {"\r", "\n", "\x1b", "\b", "\t", " ", "<"}},
      {"function keys", "<F1><F10><S-F1><S-F10><C-F1><C-F10><A-F1><A-F10>",
       {ext(59), ext(68), ext(84), ext(93), ext(94), ext(103), ext(104), ext(113)}},
      {"Alt letters", "<A-A><A-U><A-Q><A-P><A-L><A-Z><A-M><A-S>",
       {ext(30), ext(22), ext(16), ext(25), ext(38), ext(44), ext(50), ext(31)}},
      {"Ctrl letters", "<C-A><C-Y><C-Z>", {"\x01", "\x19", "\x1a"}},
      {"cursor keys", "<Home><Up><PgUp><Left><Right><End><Down><PgDn><Ins><Del>",
       {ext(71), ext(72), ext(73), ext(75), ext(77), ext(79), ext(80), ext(81), ext(82), ext(83)}},
      {"Ctrl cursor keys", "<C-Left><C-Right><C-End><C-PgDn><C-Home><C-PgUp>",
       {ext(115), ext(116), ext(117), ext(118), ext(119), ext(132)}},
      {"a literal > and text around a token", "x><Lt>y", {"x", ">", "<", "y"}},
      {"code page 437 character", "\xc3\xa9\xc2\xb0", {"\x82", "\xf8"}},  // é °
      {"byte-order mark at the start is no key", "\xef\xbb\xbfq", {"q"}},
  };
  for (const KeyCase& row : cases) {
    KeyScript script;
    std::string error;
    // A refused row ends the whole test here, because the checks below need a script that was
    // read.
    ASSERT_TRUE(parseKeyScript(row.script, script, error)) << row.name << ": " << error;
    EXPECT_EQ(keysOf(script), row.keys) << row.name;
    EXPECT_TRUE(script.loaded) << row.name;
    for (const ScriptStep& step : script.steps)
      EXPECT_EQ(step.kind, ScriptStep::Kind::key) << row.name;
  }
}

TEST(KeyScript, Directives) {
  KeyScript script;
  std::string error;
  ASSERT_TRUE(parseKeyScript("a<Shot:out/page.png><Text:screen.txt><Wait:250>b", script, error))
      << error;
  // Must hold before the indexing below: steps[4] exists only if the two keys and three directives
  // gave five steps.
  ASSERT_EQ(script.steps.size(), 5u);
  EXPECT_EQ(script.steps[1].kind, ScriptStep::Kind::shot);
  EXPECT_EQ(script.steps[1].argument, "out/page.png");
  EXPECT_EQ(script.steps[2].kind, ScriptStep::Kind::text);
  EXPECT_EQ(script.steps[2].argument, "screen.txt");
  EXPECT_EQ(script.steps[3].kind, ScriptStep::Kind::wait);
  // The time stays text in the step, just as a path does.
  EXPECT_EQ(script.steps[3].argument, "250");
  EXPECT_EQ(script.steps[4].key, "b");
}

TEST(KeyScript, InvalidScriptsAreRefusedAndNamed) {
  struct BadCase {
    const char* name;
    const char* script;
    const char* mentioned;  // the error message names this
  };
  const BadCase cases[] = {
      {"unknown token", "ab<Foo>c", "<Foo>"},
      {"wrong case", "<enter>", "<enter>"},
      {"function key out of range", "<F11>", "<F11>"},
      {"F0", "<F0>", "<F0>"},
      {"Alt with a digit", "<A-1>", "<A-1>"},
      {"empty token", "<>", "<>"},
      {"unclosed <", "abc<Enter", "\"<\""},
      {"< closed only on a later line", "<Shot:a\n>", "\"<\""},
      {"wait without digits", "<Wait:soon>", "<Wait:soon>"},
      {"wait without a time", "<Wait:>", "<Wait:>"},
      {"shot without a path", "<Shot:>", "<Shot:>"},
      {"no code page 437 character", "\xe2\x82\xac", "U+20AC"},  // €
      {"not UTF-8", "a\xff", "UTF-8"},
      {"line number given", "a\nb\n<Nope>", "line 3"},
  };
  for (const BadCase& row : cases) {
    KeyScript script;
    script.steps.push_back(ScriptStep{});  // an earlier script stays as it was
    std::string error;
    EXPECT_FALSE(parseKeyScript(row.script, script, error)) << row.name;
    EXPECT_THAT(error, HasSubstr(row.mentioned)) << row.name << ": " << error;
    // In "ab<Foo>c" two good keys come before the bad token; a count still at 1 shows that they
    // were not added to the caller's script.
    EXPECT_EQ(script.steps.size(), 1u) << row.name;
  }
}

TEST(KeyScript, ExtendedKeyHelpers) {
  // The length 2 is needed: built from the literal alone, the string would end at the NUL and be
  // empty.
  EXPECT_EQ(extendedKey(72), std::string("\0H", 2));
  EXPECT_TRUE(isExtendedKey(extendedKey(132), 132));
  // "H" has character code 72, but without the leading NUL it is the typed letter and not the
  // cursor key.
  EXPECT_FALSE(isExtendedKey("H", 72));
  EXPECT_FALSE(isExtendedKey(extendedKey(72), 80));
  EXPECT_EQ(altLetterCode('a'), 30);
  EXPECT_EQ(altLetterCode('U'), 22);
  EXPECT_EQ(altLetterCode('1'), -1);
}

// Random scripts from the characters that matter to the reader: each is read into well-formed
// steps or refused with a message (and, under the sanitizers, without a stray access).
TEST(KeyScript, RandomScriptsAreReadOrRefused) {
  // Single bytes are drawn, not characters, so multi-byte sequences turn up whole, cut short and
  // out of order.
  const std::string alphabet = "<>:-AaCSFHLWtw0159\r\n \xc3\xa9\xe2\x82\xac\xff";
  // A fixed seed, and a plain remainder instead of a library distribution, give the same scripts
  // on every run and with every standard library.
  std::mt19937 random(2026);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t length = random() % 24;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    KeyScript script;
    std::string error;
    if (!parseKeyScript(text, script, error)) {
      EXPECT_FALSE(error.empty()) << text;
      continue;
    }
    for (const ScriptStep& step : script.steps) {
      if (step.kind == ScriptStep::Kind::key) {
        EXPECT_TRUE(step.key.size() == 1 || (step.key.size() == 2 && step.key[0] == '\0')) << text;
      } else {
        EXPECT_FALSE(step.argument.empty()) << text;
      }
    }
  }
}

}  // namespace
