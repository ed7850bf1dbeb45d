// The line editor with scripted keys against a screen in memory: the answer,
// the cells and the cursor after each row of the key table, the modes, the
// length limit, wrapping, scrolling, groups of typed-ahead keys and the break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "services/files/program_end.h"
#include "services/keyboard/keyboard_input.h"
#include "tests/harness/scripted_keys.h"

namespace dbfpeek::testing {
namespace {

namespace control = platform::control;
namespace scan_code = platform::scan_code;

// Enter, Backspace and Tab are character keys, known by their byte; the keys from Home on have no
// byte and are known by their scan code. The tests below build scripts by adding such keys to a
// vector of keys, so a chain starts with chars(...) or a braced list.
const Key enter = ch(control::carriage_return);
const Key backspace = ch(control::backspace);
const Key tab = ch(control::tab);
const Key home = ext(scan_code::home);
const Key up = ext(scan_code::up);
const Key page_down = ext(scan_code::page_down);
const Key left = ext(scan_code::left);
const Key right = ext(scan_code::right);
const Key end = ext(scan_code::end);
const Key ins = ext(scan_code::insert);
const Key del = ext(scan_code::delete_key);
const Key ctrl_left = ext(scan_code::ctrl_left);
const Key ctrl_right = ext(scan_code::ctrl_right);
const Key ctrl_end = ext(scan_code::ctrl_end);
const Key f1 = ext(scan_code::f1);

// A screen in memory, its console with the cursor at `line`, scripted keys
// and the keyboard.
struct Editor {
  // The order of the members below matters: C++ constructs them as declared, the console takes the
  // screen, the keys take its address and the input takes the console and the keys. Moving a
  // member above one it uses would hand it an object not yet constructed.
  explicit Editor(int line = 1) : console{screen, nullptr, line, 1} {}
  Screen screen{80, 25};
  Console console;
  // The scripted keys get the screen so that `seen` can record the cursor's place, shape and
  // visibility at the waits for a key.
  ScriptedKeys keys{&screen};
  KeyboardInput input{{}, console, keys};

  // The whole script is queued before the call, because edit_line comes back with an answer at
  // Enter. The caller therefore puts the Enter in.
  Text edit(const std::vector<Key>& typed) {
    keys.type_slowly(typed);
    return input.edit_line();
  }
};

struct Editing : ::testing::Test, Editor {};

struct EditCase {
  const char* what;
  std::vector<Key> keys;  // typed one at a time; Enter is added
  std::string answer;
  // The exact count for the whole edit, so a bell too many fails as surely as a missing one.
  int bells;
};

// Each case on an editor of its own: the answer, the bells, and the answer
// on line 1 where it fits there.
void expect_edits(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    // A new editor per case starts the bell count at zero and leaves no cells, insert mode or
    // waiting keys from the case before.
    Editor e;
    EXPECT_EQ(e.edit(c.keys + enter), c.answer) << c.what;
    EXPECT_EQ(e.screen.bell_count(), c.bells) << c.what;
    if (c.answer.size() < 80) {
      EXPECT_EQ(e.screen.line_text(1).substr(0, c.answer.size()), c.answer) << c.what;
    }
  }
}

TEST(LineEditor, KeyTable) {
  // Many cases type a marker letter after the moves to show where the position ended: Ctrl+Left in
  // "one two" goes to 4, and X replaces the t, giving "one Xwo". A Tab fills up to the next
  // multiple of 8, so at 3 it types 5 blanks. Insert mode over Backspace: Left from the end of abc
  // goes to 2 and drops insert mode, the second Ins turns it on again, Backspace removes b, and x
  // goes in before c, giving "axc". Overtype would have given "ax".
  expect_edits({
      {"typed bytes", chars("abc"), "abc", 0},
      {"typed control bytes", chars("a\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"),
       "a\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a", 0},
      {"bytes above 127", chars("\x80\xff"), "\x80\xff", 0},
      {"Backspace at position 0 of abc", chars("abc") + home + backspace, "bc", 0},
      {"Backspace in the middle", chars("abc") + left + backspace, "ac", 0},
      {"Backspace of an empty answer", {backspace}, "", 0},
      {"Del at the position", chars("abc") + home + del, "bc", 0},
      {"Del at the end", chars("abc") + del, "abc", 0},
      {"Left at 0 does nothing", chars("abc") + home + left + chars("x"), "xbc", 0},
      {"Ctrl+] is Left", chars("abc") + ch(control::ctrl_right_bracket) + chars("x"), "abx", 0},
      {"Right at the end of ab types a blank", chars("ab") + right, "ab ", 0},
      {"Right inside moves", chars("ab") + home + right + chars("x"), "ax", 0},
      {"Ctrl+\\ is Right", chars("ab") + ch(control::ctrl_backslash), "ab ", 0},
      {"Home", chars("abc") + home + chars("x"), "xbc", 0},
      {"Ctrl+K is Home", chars("abc") + ch(control::ctrl_k) + chars("x"), "xbc", 0},
      {"End", chars("abc") + home + end + chars("d"), "abcd", 0},
      {"Ctrl+N is End", chars("abc") + home + ch(control::ctrl_n) + chars("d"), "abcd", 0},
      {"Ctrl+Left in one two", chars("one two") + ctrl_left + chars("X"), "one Xwo", 0},
      {"Ctrl+B is Ctrl+Left", chars("one two") + ch(control::ctrl_b) + chars("X"), "one Xwo", 0},
      {"Ctrl+Left over several blanks", chars("ab  cd  ") + ctrl_left + chars("X"), "ab  Xd  ", 0},
      {"Ctrl+Left stops at 0", chars("  ab") + ctrl_left + ctrl_left + chars("X"), "X ab", 0},
      {"Ctrl+Right in one two", chars("one two") + home + ctrl_right + chars("X"), "one Xwo", 0},
      {"Ctrl+F is Ctrl+Right", chars("one two") + home + ch(control::ctrl_f) + chars("X"),
       "one Xwo", 0},
      {"Ctrl+Right stops at the end", chars("one") + home + ctrl_right + chars("X"), "oneX", 0},
      {"digits and capitals are word bytes for Ctrl+Left",
       chars("ab 1C2d") + ctrl_left + chars("X"), "ab XC2d", 0},
      {"digits and capitals are word bytes for Ctrl+Right",
       chars("1C2d ef") + home + ctrl_right + chars("X"), "1C2d Xf", 0},
      {"Ctrl+End at 2 of abcd", chars("abcd") + home + right + right + ctrl_end, "ab", 0},
      {"Ctrl+E is Ctrl+End", chars("abcd") + home + right + right + ch(control::ctrl_e), "ab", 0},
      {"Esc", chars("abc") + ch(control::esc), "", 0},
      {"Ctrl+U is Esc", chars("abc") + ch(control::ctrl_u) + chars("x"), "x", 0},
      {"Tab at 3 types five blanks", chars("abc") + tab, "abc     ", 0},
      {"Tab at 8 types eight blanks", chars("abcdefgh") + tab, "abcdefgh        ", 0},
      {"Tab in overtype replaces", chars("abcdefghij") + home + tab, "        ij", 0},
      {"Ins inserts", chars("abc") + home + ins + chars("x"), "xabc", 0},
      {"Ctrl+R is Ins", chars("abc") + home + ch(control::ctrl_r) + chars("x"), "xabc", 0},
      {"Ins twice is overtype", chars("abc") + home + ins + ins + chars("x"), "xbc", 0},
      {"after Ins, Home returns to overtype", chars("abc") + ins + home + chars("x"), "xbc", 0},
      {"after Ins, Left returns to overtype", chars("abc") + ins + left + chars("x"), "abx", 0},
      {"insert mode stays over Tab", chars("abc") + home + ins + tab + chars("x"), "        xabc",
       0},
      {"insert mode stays over Backspace", chars("abc") + ins + left + ins + backspace + chars("x"),
       "axc", 0},
      {"insert mode stays over Del", chars("abc") + home + ins + del + chars("x"), "xbc", 0},
      {"Enter mid-answer returns the whole", chars("abc") + home + right, "abc", 0},
      {"Ctrl+J does nothing", chars("ab") + ch(control::line_feed), "ab", 0},
      {"Up and PgDn only sound the bell", chars("ab") + up + page_down, "ab", 2},
      {"F1 does nothing", chars("ab") + f1, "ab", 0},
      {"F10, F11, F12 do nothing",
       chars("ab") + ext(scan_code::f10) + ext(scan_code::f11) + ext(scan_code::f12), "ab", 0},
      {"shifted and Alt keys sound the bell",
       chars("ab") + ext(scan_code::shift_f1) + ext(scan_code::alt_f1) + ext(scan_code::shift_f11) +
           ext(scan_code::alt_f12) + ext(scan_code::alt_z + 1) + ext(scan_code::alt_1),
       "ab", 6},
      {"other known keys sound the bell",
       chars("ab") + ext(scan_code::page_up) + ext(scan_code::down) + ext(scan_code::ctrl_home) +
           ext(scan_code::ctrl_page_up) + ext(scan_code::ctrl_page_down) +
           ext(scan_code::ctrl_prtsc) + ext(scan_code::shift_tab) + ext(scan_code::ctrl_2),
       "ab", 8},
      {"Ctrl+G, Ctrl+L, Ctrl+^, Ctrl+_ sound the bell",
       chars("ab") + ch(control::bel) + ch(control::ctrl_l) + ch(control::ctrl_caret) +
           ch(control::ctrl_underscore),
       "ab", 4},
      {"unknown extended keys do nothing",
       chars("ab") + ext(scan_code::ctrl_up) + ext(scan_code::alt_left) + ext(1) + ext(255), "ab",
       0},
      {"Enter alone gives the empty answer", {}, "", 0},
  });
}

TEST(LineEditor, LengthLimit) {
  // The longest answer the editor takes, 255 bytes; one more is refused with the bell.
  const std::string full(255, 'a');
  // What counts is the length the answer would reach. Overtyping inside a full answer doesn't
  // lengthen it and passes, while Right at its end would type a blank and is refused. Tab at 250
  // needs 6 blanks (250 is 2 past a multiple of 8) and would reach 256, so none is typed; Tab at
  // 247 needs a single blank and ends at 248.
  expect_edits({
      {"255 bytes accepted, the 256th refused", chars(full) + chars("b"), full, 1},
      {"overtype inside a full answer", chars(full) + home + chars("x"), "x" + full.substr(1), 0},
      {"insert into a full answer refused", chars(full) + home + ins + chars("x"), full, 1},
      {"Right at the end of a full answer", chars(full) + right, full, 1},
      {"Tab refused whole", chars(std::string(250, 'a')) + tab, std::string(250, 'a'), 1},
      {"Tab that just fits", chars(std::string(247, 'a')) + tab, std::string(247, 'a') + " ", 0},
  });
}

TEST_F(Editing, TypedAheadKeysAreTypedInGroupsRefusedWhole) {
  // 250 bytes typed slowly, then eight typed ahead: one group of eight,
  // refused whole with one bell.
  keys.type_slowly(chars(std::string(250, 'a')));
  // 250 + 8 is 258, over the limit. Typed one at a time, the first five would have fitted and the
  // other three would each have sounded the bell, so the unchanged answer and the single bell
  // together prove that the group is judged as one.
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
  // Without the cap of sixteen, the b's and c's would be one group of 20, reaching 256, and the
  // b's would be lost as well. Typed singly, three of the c's would have fitted.
  keys.type_ahead(chars(std::string(16, 'b')) + chars("cccc") + backspace + chars("d") + enter);
  // The Backspace takes the last of the sixteen b's, since the c's never got in, and d then takes
  // its place: 236 + 15 + 1 = 252 bytes.
  EXPECT_EQ(input.edit_line(), std::string(236, 'a') + std::string(15, 'b') + "d");
  EXPECT_EQ(screen.bell_count(), 1);
}

TEST_F(Editing, CursorMarkWhileWaiting) {
  // The answer starts at column 11, so position p of the answer stands at column 11 + p.
  console.set_cursor(3, 11);
  keys.type_slowly(chars("ab") + ins + left + enter);
  input.edit_line();
  // There is one wait for each of the five keys. This must be an ASSERT, because the loop below
  // indexes the five expected rows by the size of `seen`.
  ASSERT_EQ(keys.seen.size(), 5u);
  // Each row is the cursor before the key of the same index is taken: a at 11, b at 12, Ins at 13,
  // then Left still at 13 but as a block because Ins has turned insert mode on, and Enter at 12,
  // an underline again because Left ended insert mode.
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
  // Enter was pressed at column 12, before the b, yet the cursor ends after the whole answer: 11 +
  // 2 = 13. Text written next therefore doesn't overwrite the b.
  EXPECT_EQ(console.cursor_line(), 3);
  EXPECT_EQ(console.cursor_column(), 13);
}

TEST_F(Editing, RedrawBlanksCellsNoLongerCovered) {
  console.set_cursor(2, 5);
  // The six bytes typed below cover columns 5 to 10 and the cursor reaches 11, so column 12 is the
  // first cell the editor has no reason to write.
  screen.put(2, 12, 'z');  // beyond the answer: never touched
  // Home and Backspace remove the a, Del the b, and End and Backspace the f, so the answer shrinks
  // from both ends and the redraw has to shift cells as well as blank them.
  EXPECT_EQ(edit(chars("abcdef") + home + backspace + del + end + backspace + enter), "cde");
  // Columns 5 to 7 hold cde, columns 8 to 10, once d, e and f, are blank again, and the z still
  // stands in column 12.
  EXPECT_EQ(screen.line_text(2).substr(0, 12), "    cde    z");
}

// Answers that reach column 80: where the bytes stand, and where the cursor
// waits for Enter and stays after it. Column 1 of every line holds a letter
// first, so that a scroll shows.
TEST(LineEditor, AnswersPastColumn80WrapAndScroll) {
  // `line` counts from 1 like the console, but `from` is an index into the line's text and counts
  // from 0: column 75 is from = 74.
  struct Row {
    int line, from;
    std::string text;
  };
  struct WrapCase {
    const char* what;
    int line, column;  // where the answer starts
    std::string typed;
    std::vector<Row> rows;
    int end_line, end_column;
  } cases[] = {
      {"wraps past column 80 and scrolls",
       24,
       75,
       "0123456789",
       {{23, 74, "012345"}, {24, 0, "6789 "}, {22, 0, "W"}, {25, 0, "Y"}},
       24,
       5},
      {"the last byte in column 80 puts the cursor on the next line",
       3,
       76,
       "abcde",
       {{3, 75, "abcde"}},
       4,
       1},
      {"the cursor past column 80 on the last line scrolls",
       24,
       76,
       "abcde",
       {{23, 75, "abcde"}},
       24,
       1},
      {"a pending wrap starts the answer on the next line", 5, 81, "ab", {{6, 0, "ab"}}, 6, 3},
  };
  for (const WrapCase& c : cases) {
    Editor e;
    for (int line = 1; line <= 25; ++line) {
      e.screen.put(line, 1, static_cast<uint8_t>('A' + line - 1));
    }
    e.console.set_cursor(c.line, c.column);
    EXPECT_EQ(e.edit(chars(c.typed) + enter), c.typed) << c.what;
    for (const Row& r : c.rows) {
      EXPECT_EQ(e.screen.line_text(r.line).substr(static_cast<size_t>(r.from), r.text.size()),
                r.text)
          << c.what << ", line " << r.line;
    }
    // back() on an empty vector is undefined behaviour, so the test stops here if no wait was
    // recorded.
    ASSERT_FALSE(e.keys.seen.empty()) << c.what;
    // The last recorded wait is the one for Enter. Comparing both it and the console's final
    // cursor with the same place shows that any scroll happened before that wait and that Enter
    // moved nothing.
    EXPECT_EQ(e.keys.seen.back().line, c.end_line) << c.what;
    EXPECT_EQ(e.keys.seen.back().column, c.end_column) << c.what;
    EXPECT_EQ(e.console.cursor_line(), c.end_line) << c.what;
    EXPECT_EQ(e.console.cursor_column(), c.end_column) << c.what;
  }
}

TEST_F(Editing, ControlBytesInTheAnswerAreShownNotActedOn) {
  console.set_cursor(2, 1);
  EXPECT_EQ(edit(chars("a\x1a\x18") + enter), "a\x1a\x18");
  EXPECT_EQ(screen.line_text(2).substr(0, 3), "a\x1a\x18");
  // The cursor is still on the line where the answer started, so showing the two control bytes
  // didn't move it to another line.
  EXPECT_EQ(console.cursor_line(), 2);
}

TEST_F(Editing, CtrlTSwitchesTheLabelLine) {
  // Ctrl+T acts in the middle of the edit and adds no byte: a and b end up side by side.
  EXPECT_EQ(edit(chars("a") + ch(control::ctrl_t) + chars("b") + enter), "ab");
  EXPECT_TRUE(screen.label_line_on());
  // The same editor is used again, so this second Ctrl+T finds the label line on and switches it
  // off.
  EXPECT_EQ(edit({ch(control::ctrl_t), enter}), "");
  EXPECT_FALSE(screen.label_line_on());
}

TEST_F(Editing, BreakWritesBreakAfterTheAnswerAndEnds) {
  for (const Key break_key : {ch(control::ctrl_c), ctrl_break}) {
    Editor e(4);
    Screen& fresh = e.screen;
    Console& cons = e.console;
    ScriptedKeys& script = e.keys;
    KeyboardInput& in = e.input;
    // The prompt takes columns 1 to 6, so the answer starts in column 7.
    cons.write_text("Name? ");
    // Home puts the position back to 0 before the break comes, which shows that *Break* goes after
    // the end of the answer and not at the cursor, where it would overwrite abc.
    script.type_slowly(chars("abc") + home);
    // The break has keys waiting behind it in its own group and in the one queued next; neither
    // may reach the answer or remain for a later read.
    script.type_ahead({break_key, ch('x'), ch('y')});
    script.type_ahead(chars("later"));
    try {
      in.edit_line();
      // Reached only if edit_line returns normally; a ProgramEnd goes straight to the handler,
      // where `end` names the exception and hides the End key of the same name.
      ADD_FAILURE() << "the break must end the program";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, exit_break);
      EXPECT_TRUE(end.pause_for_key);
    }
    // Six cells of prompt, three of answer and seven of *Break* make 16; the blank in the 17th is
    // where the cursor is left.
    EXPECT_EQ(fresh.line_text(4).substr(0, 17), "Name? abc*Break* ");
    EXPECT_EQ(script.discards, 1);
    EXPECT_FALSE(script.take_key()) << "every waiting key discarded";
    EXPECT_FALSE(fresh.cursor_visible());
    EXPECT_EQ(cons.cursor_column(), 17);
  }
}

}  // namespace
}  // namespace dbfpeek::testing
