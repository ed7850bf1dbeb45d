// The line editor with scripted keys against a screen in memory: the answer,
// the cells and the cursor after each row of the key table, the modes, the
// length limit, wrapping, scrolling, groups of typed-ahead keys and the break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/console/console.h"
#include "services/console/screen.h"
#include "services/files/program_end.h"
#include "services/keyboard/keyboard_input.h"
#include "tests/harness/scripted_keys.h"

namespace dbfpeek::testing {
namespace {

const Key enter = ch(13);
const Key home = ext(71);
const Key up = ext(72);
const Key page_down = ext(81);
const Key left = ext(75);
const Key right = ext(77);
const Key end = ext(79);
const Key ins = ext(82);
const Key del = ext(83);
const Key ctrl_left = ext(115);
const Key ctrl_right = ext(116);
const Key ctrl_end = ext(117);
const Key f1 = ext(59);

struct Editing : ::testing::Test {
  Screen screen{80, 25};
  Console console{screen, nullptr, 1, 1};
  ScriptedKeys keys{&screen};
  KeyboardInput input{{}, console, keys};

  Text edit(const std::vector<Key>& typed) {
    keys.type_slowly(typed);
    return input.edit_line();
  }
};

struct EditCase {
  const char* what;
  std::vector<Key> keys;  // typed one at a time; Enter is added
  std::string answer;
  int bells;
};

TEST_F(Editing, KeyTable) {
  const EditCase cases[] = {
      {"typed bytes", chars("abc"), "abc", 0},
      {"typed control bytes", chars("a\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"),
       "a\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a", 0},
      {"bytes above 127", chars("\x80\xff"), "\x80\xff", 0},
      {"Backspace at position 0 of abc", chars("abc") + home + ch(8), "bc", 0},
      {"Backspace in the middle", chars("abc") + left + ch(8), "ac", 0},
      {"Backspace of an empty answer", {ch(8)}, "", 0},
      {"Del at the position", chars("abc") + home + del, "bc", 0},
      {"Del at the end", chars("abc") + del, "abc", 0},
      {"Left at 0 does nothing", chars("abc") + home + left + chars("x"), "xbc", 0},
      {"Ctrl+] is Left", chars("abc") + ch(29) + chars("x"), "abx", 0},
      {"Right at the end of ab types a blank", chars("ab") + right, "ab ", 0},
      {"Right inside moves", chars("ab") + home + right + chars("x"), "ax", 0},
      {"Ctrl+\\ is Right", chars("ab") + ch(28), "ab ", 0},
      {"Home", chars("abc") + home + chars("x"), "xbc", 0},
      {"Ctrl+K is Home", chars("abc") + ch(11) + chars("x"), "xbc", 0},
      {"End", chars("abc") + home + end + chars("d"), "abcd", 0},
      {"Ctrl+N is End", chars("abc") + home + ch(14) + chars("d"), "abcd", 0},
      {"Ctrl+Left in one two", chars("one two") + ctrl_left + chars("X"), "one Xwo", 0},
      {"Ctrl+B is Ctrl+Left", chars("one two") + ch(2) + chars("X"), "one Xwo", 0},
      {"Ctrl+Left over several blanks", chars("ab  cd  ") + ctrl_left + chars("X"), "ab  Xd  ", 0},
      {"Ctrl+Left stops at 0", chars("  ab") + ctrl_left + ctrl_left + chars("X"), "X ab", 0},
      {"Ctrl+Right in one two", chars("one two") + home + ctrl_right + chars("X"), "one Xwo", 0},
      {"Ctrl+F is Ctrl+Right", chars("one two") + home + ch(6) + chars("X"), "one Xwo", 0},
      {"Ctrl+Right stops at the end", chars("one") + home + ctrl_right + chars("X"), "oneX", 0},
      {"digits and capitals are word bytes for Ctrl+Left",
       chars("ab 1C2d") + ctrl_left + chars("X"), "ab XC2d", 0},
      {"digits and capitals are word bytes for Ctrl+Right",
       chars("1C2d ef") + home + ctrl_right + chars("X"), "1C2d Xf", 0},
      {"Ctrl+End at 2 of abcd", chars("abcd") + home + right + right + ctrl_end, "ab", 0},
      {"Ctrl+E is Ctrl+End", chars("abcd") + home + right + right + ch(5), "ab", 0},
      {"Esc", chars("abc") + ch(27), "", 0},
      {"Ctrl+U is Esc", chars("abc") + ch(21) + chars("x"), "x", 0},
      {"Tab at 3 types five blanks", chars("abc") + ch(9), "abc     ", 0},
      {"Tab at 8 types eight blanks", chars("abcdefgh") + ch(9), "abcdefgh        ", 0},
      {"Tab in overtype replaces", chars("abcdefghij") + home + ch(9), "        ij", 0},
      {"Ins inserts", chars("abc") + home + ins + chars("x"), "xabc", 0},
      {"Ctrl+R is Ins", chars("abc") + home + ch(18) + chars("x"), "xabc", 0},
      {"Ins twice is overtype", chars("abc") + home + ins + ins + chars("x"), "xbc", 0},
      {"after Ins, Home returns to overtype", chars("abc") + ins + home + chars("x"), "xbc", 0},
      {"after Ins, Left returns to overtype", chars("abc") + ins + left + chars("x"), "abx", 0},
      {"insert mode stays over Tab", chars("abc") + home + ins + ch(9) + chars("x"), "        xabc",
       0},
      {"insert mode stays over Backspace", chars("abc") + ins + left + ins + ch(8) + chars("x"),
       "axc", 0},
      {"insert mode stays over Del", chars("abc") + home + ins + del + chars("x"), "xbc", 0},
      {"Enter mid-answer returns the whole", chars("abc") + home + right, "abc", 0},
      {"Ctrl+J does nothing", chars("ab") + ch(10), "ab", 0},
      {"Up and PgDn only sound the bell", chars("ab") + up + page_down, "ab", 2},
      {"F1 does nothing", chars("ab") + f1, "ab", 0},
      {"F10, F11, F12 do nothing", chars("ab") + ext(68) + ext(133) + ext(134), "ab", 0},
      {"shifted and Alt keys sound the bell",
       chars("ab") + ext(84) + ext(104) + ext(135) + ext(140) + ext(45) + ext(120), "ab", 6},
      {"other known keys sound the bell",
       chars("ab") + ext(73) + ext(80) + ext(119) + ext(132) + ext(118) + ext(114) + ext(15) +
           ext(3),
       "ab", 8},
      {"Ctrl+G, Ctrl+L, Ctrl+^, Ctrl+_ sound the bell",
       chars("ab") + ch(7) + ch(12) + ch(30) + ch(31), "ab", 4},
      {"unknown extended keys do nothing", chars("ab") + ext(141) + ext(155) + ext(1) + ext(255),
       "ab", 0},
      {"Enter alone gives the empty answer", {}, "", 0},
  };
  for (const EditCase& c : cases) {
    Screen fresh(80, 25);
    Console cons(fresh, nullptr, 1, 1);
    ScriptedKeys script(&fresh);
    KeyboardInput in({}, cons, script);
    script.type_slowly(c.keys + enter);
    EXPECT_EQ(in.edit_line(), c.answer) << c.what;
    EXPECT_EQ(fresh.bell_count(), c.bells) << c.what;
    EXPECT_EQ(fresh.line_text(1).substr(0, c.answer.size()), c.answer) << c.what;
  }
}

TEST_F(Editing, LengthLimit) {
  const std::string full(255, 'a');
  const struct {
    const char* what;
    std::vector<Key> keys;
    std::string answer;
    int bells;
  } cases[] = {
      {"255 bytes accepted, the 256th refused", chars(full) + chars("b"), full, 1},
      {"overtype inside a full answer", chars(full) + home + chars("x"), "x" + full.substr(1), 0},
      {"insert into a full answer refused", chars(full) + home + ins + chars("x"), full, 1},
      {"Right at the end of a full answer", chars(full) + right, full, 1},
      {"Tab refused whole", chars(std::string(250, 'a')) + ch(9), std::string(250, 'a'), 1},
      {"Tab that just fits", chars(std::string(247, 'a')) + ch(9), std::string(247, 'a') + " ", 0},
  };
  for (const auto& c : cases) {
    Screen fresh(80, 25);
    Console cons(fresh, nullptr, 1, 1);
    ScriptedKeys script(&fresh);
    KeyboardInput in({}, cons, script);
    script.type_slowly(c.keys + enter);
    EXPECT_EQ(in.edit_line(), c.answer) << c.what;
    EXPECT_EQ(fresh.bell_count(), c.bells) << c.what;
  }
}

TEST_F(Editing, TypedAheadKeysAreTypedInGroupsRefusedWhole) {
  // 250 bytes typed slowly, then eight typed ahead: one group of eight,
  // refused whole with one bell.
  keys.type_slowly(chars(std::string(250, 'a')));
  keys.type_ahead(chars("bcdefghi"));
  keys.type_slowly({enter});
  EXPECT_EQ(input.edit_line(), std::string(250, 'a'));
  EXPECT_EQ(screen.bell_count(), 1);
}

TEST_F(Editing, GroupsHoldAtMostSixteenKeysAndStopAtOtherKeys) {
  // 236 typed slowly; of the keys typed ahead, sixteen form one group (252
  // bytes), the next four reach 256 and are refused together with one bell,
  // and the Backspace that ended their group acts after it.
  keys.type_slowly(chars(std::string(236, 'a')));
  keys.type_ahead(chars(std::string(16, 'b')) + chars("cccc") + ch(8) + chars("d") + enter);
  EXPECT_EQ(input.edit_line(), std::string(236, 'a') + std::string(15, 'b') + "d");
  EXPECT_EQ(screen.bell_count(), 1);
}

TEST_F(Editing, CursorMarkWhileWaiting) {
  console.set_cursor(3, 11);
  keys.type_slowly(chars("ab") + ins + left + enter);
  input.edit_line();
  ASSERT_EQ(keys.seen.size(), 5u);
  const struct {
    int column;
    CursorShape shape;
  } expected[] = {{11, CursorShape::underline},
                  {12, CursorShape::underline},
                  {13, CursorShape::underline},
                  {13, CursorShape::block},
                  {12, CursorShape::underline}};
  for (size_t i = 0; i < keys.seen.size(); ++i) {
    EXPECT_TRUE(keys.seen[i].visible) << i;
    EXPECT_EQ(keys.seen[i].line, 3) << i;
    EXPECT_EQ(keys.seen[i].column, expected[i].column) << i;
    EXPECT_EQ(keys.seen[i].shape, expected[i].shape) << i;
  }
  EXPECT_FALSE(screen.cursor_visible()) << "hidden once the answer is accepted";
  EXPECT_EQ(console.cursor_line(), 3);
  EXPECT_EQ(console.cursor_column(), 13);
}

TEST_F(Editing, RedrawBlanksCellsNoLongerCovered) {
  console.set_cursor(2, 5);
  screen.put(2, 12, 'z');  // beyond the answer: never touched
  EXPECT_EQ(edit(chars("abcdef") + home + ch(8) + del + end + ch(8) + enter), "cde");
  EXPECT_EQ(screen.line_text(2).substr(0, 12), "    cde    z");
}

TEST_F(Editing, AnswerWrapsPastColumn80AndScrolls) {
  for (int line = 1; line <= 25; ++line) screen.put(line, 1, static_cast<uint8_t>('A' + line - 1));
  console.set_cursor(24, 75);
  EXPECT_EQ(edit(chars("0123456789") + enter), "0123456789");
  EXPECT_EQ(screen.line_text(23).substr(74), "012345");
  EXPECT_EQ(screen.line_text(24).substr(0, 5), "6789 ");
  EXPECT_EQ(screen.cell(22, 1), 'W') << "the print area scrolled up once";
  EXPECT_EQ(screen.cell(25, 1), 'Y') << "line 25 never moves";
  EXPECT_EQ(console.cursor_line(), 24);
  EXPECT_EQ(console.cursor_column(), 5);
}

TEST_F(Editing, LastByteInColumn80PutsTheCursorOnTheNextLine) {
  console.set_cursor(3, 76);
  keys.type_slowly(chars("abcde") + enter);
  input.edit_line();
  ASSERT_FALSE(keys.seen.empty());
  EXPECT_EQ(keys.seen.back().line, 4);
  EXPECT_EQ(keys.seen.back().column, 1);
  EXPECT_EQ(console.cursor_line(), 4);
  EXPECT_EQ(console.cursor_column(), 1);
  EXPECT_EQ(screen.line_text(3).substr(75), "abcde");
}

TEST_F(Editing, CursorPastColumn80OnTheLastLineScrolls) {
  console.set_cursor(24, 76);
  EXPECT_EQ(edit(chars("abcde") + enter), "abcde");
  EXPECT_EQ(screen.line_text(23).substr(75), "abcde");
  EXPECT_EQ(console.cursor_line(), 24);
  EXPECT_EQ(console.cursor_column(), 1);
}

TEST_F(Editing, AnswerStartsOnTheNextLineAfterAPendingWrap) {
  console.set_cursor(5, 81);
  EXPECT_EQ(edit(chars("ab") + enter), "ab");
  EXPECT_EQ(screen.line_text(6).substr(0, 2), "ab");
  EXPECT_EQ(console.cursor_line(), 6);
  EXPECT_EQ(console.cursor_column(), 3);
}

TEST_F(Editing, ControlBytesInTheAnswerAreShownNotActedOn) {
  console.set_cursor(2, 1);
  EXPECT_EQ(edit(chars("a\x1a\x18") + enter), "a\x1a\x18");
  EXPECT_EQ(screen.line_text(2).substr(0, 3), "a\x1a\x18");
  EXPECT_EQ(console.cursor_line(), 2);
}

TEST_F(Editing, CtrlTSwitchesTheLabelLine) {
  EXPECT_EQ(edit(chars("a") + ch(20) + chars("b") + enter), "ab");
  EXPECT_TRUE(screen.label_line_on());
  EXPECT_EQ(edit({ch(20), enter}), "");
  EXPECT_FALSE(screen.label_line_on());
}

TEST_F(Editing, BreakWritesBreakAfterTheAnswerAndEnds) {
  for (const Key break_key : {ch(3), ctrl_break}) {
    Screen fresh(80, 25);
    Console cons(fresh, nullptr, 4, 1);
    ScriptedKeys script(&fresh);
    KeyboardInput in({}, cons, script);
    cons.write_text("Name? ");
    script.type_slowly(chars("abc") + home);
    script.type_ahead({break_key, ch('x'), ch('y')});
    script.type_ahead(chars("later"));
    try {
      in.edit_line();
      ADD_FAILURE() << "the break must end the program";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, exit_break);
      EXPECT_TRUE(end.pause_for_key);
    }
    EXPECT_EQ(fresh.line_text(4).substr(0, 17), "Name? abc*Break* ");
    EXPECT_EQ(script.discards, 1);
    EXPECT_FALSE(script.take_key()) << "every waiting key discarded";
    EXPECT_FALSE(fresh.cursor_visible());
    EXPECT_EQ(cons.cursor_column(), 17);
  }
}

}  // namespace
}  // namespace dbfpeek::testing
